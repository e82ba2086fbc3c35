#pragma once

// Owned references to Lua values held by C++ slots (timers, actions,
// listeners, widget events, bus entries, HTTP completions, native callbacks).

#include <memory>

#include "base/value.h"

struct lua_State;

namespace felt::script {

class ScriptHost;

// A registry reference that frees itself with its last copy, and is harmless
// (does nothing) once the host has closed its state. Copies share one
// reference, so a std::function holding one stays copyable.
class LuaRef {
 public:
  LuaRef() = default;
  // Takes the value at the top of the stack (pops it).
  static LuaRef fromTop(lua_State* L);

  // Every callback asks these first, so they stay inline.
  bool valid() const { return box_ && !box_->life.expired(); }
  // Pushes the value; pushes nil when invalid or after the state closed.
  void push(lua_State* L) const;
  // The host while its state lives; null after.
  ScriptHost* host() const { return valid() ? box_->host : nullptr; }

 private:
  struct Box {
    std::weak_ptr<const char> life;
    ScriptHost* host;
    lua_State* L;
    int ref;

    Box(std::weak_ptr<const char> hostLife, ScriptHost* owner, lua_State* state, int registryRef)
        : life(std::move(hostLife)), host(owner), L(state), ref(registryRef) {}
    Box(const Box&) = delete;
    Box& operator=(const Box&) = delete;
    ~Box();
  };
  std::shared_ptr<Box> box_;
};

// A Lua function held by C++. Calling it is a protected call: an error goes
// to the error trap with its traceback, the call returns false (or nil) and
// the program goes on. The reference is kept alive for the duration of the
// call, so a callback that drops its own slot is safe.
class LuaFunction {
 public:
  LuaFunction() = default;
  explicit LuaFunction(LuaRef ref) : ref_(std::move(ref)) {}

  bool valid() const { return ref_.valid(); }
  const LuaRef& ref() const { return ref_; }

  // Arguments are pushed with pushArg (below): Value, bool, integers,
  // floating point, text, and handles via std::shared_ptr<T>.
  template <class... Args>
  bool operator()(const Args&... args) const;
  // The first result as a Value (nil on error).
  template <class... Args>
  Value call(const Args&... args) const;

 private:
  LuaRef ref_;
};

}  // namespace felt::script
