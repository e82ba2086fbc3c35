#pragma once

// The Lua state's allocator, with a cap on what the state holds. Past the cap
// a growing allocation fails: Lua collects everything it can and tries once
// more, and when that does not free enough the running code gets "not enough
// memory", which reaches the error trap like any error. Freeing and
// shrinking never fail.

#include <cstddef>

#include "base/value.h"

struct lua_State;

namespace felt::script {

class MemoryCap {
 public:
  // A lobby and a table scene hold a few tens of MiB; a phone keeps the rest.
  static constexpr std::size_t kDefaultBytes = std::size_t{256} << 20;
  static constexpr const char* kSettingKey = "scriptMemoryLimitMiB";

  // The cap in a settings table (whole MiB, at least 1); the default when
  // absent or not such a number.
  static std::size_t bytesFromSettings(const Value& settings);

  // lua_Alloc; `ud` is the MemoryCap.
  static void* allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize);

  void setLimit(std::size_t bytes) { limit_ = bytes; }
  std::size_t limit() const { return limit_; }
  std::size_t used() const { return used_; }

  // collectgarbage without the modes that would let garbage pile up to the
  // cap: "stop" and "restart" do nothing ("isrunning" stays true), every
  // other option works as in Lua.
  static void guardCollector(lua_State* L);

 private:
  std::size_t limit_ = kDefaultBytes;
  std::size_t used_ = 0;
};

}  // namespace felt::script
