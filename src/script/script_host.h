#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/value.h"
#include "script/script_context.h"

struct lua_State;

namespace felt {
class Clock;
}

namespace felt::script {

namespace detail {
struct Runtime;
}

// The one Lua 5.4 state of a Shell, on the script thread. It opens the
// sandboxed libraries (see lua_sandbox.h), installs the module searcher over the file search paths,
// publishes every binding, and routes every Lua error to the error trap.
// Every outermost call into Lua has a time budget and the state a memory
// cap (lua_budget.h, lua_memory_cap.h).
class ScriptHost {
 public:
  explicit ScriptHost(ScriptContext& context);
  ~ScriptHost();
  ScriptHost(const ScriptHost&) = delete;
  ScriptHost& operator=(const ScriptHost&) = delete;

  lua_State* state() const { return L_; }
  ScriptContext& context() { return context_; }

  // Runs a Lua file (a path on disk, read as loadfile reads it) as the
  // standalone interpreter runs its script: `arg` holds the path at 0 and
  // `args` from 1, and the chunk gets `args` as `...`. Or runs a chunk.
  // Errors reach the trap and false is returned.
  bool runFile(const std::string& path, const std::vector<std::string>& args = {});
  bool runChunk(std::string_view source, const std::string& chunkName);

  // require(name) under a protected call; nil when the module failed.
  Value require(const std::string& name);
  // Drops a module from package.loaded and requires it again.
  bool reloadModule(const std::string& name);

  // Calls the function at stack index -(nargs+1) with nargs arguments as a
  // protected call with a traceback; on error the trap gets the message and
  // traceback, nothing is left on the stack and false is returned.
  bool protectedCall(int nargs, int nresults);
  // The same call for hot callers (callbacks, listeners, message handlers),
  // without moving values on the stack: push the message handler first, then
  // the function and its arguments, then call above the handler, which the
  // call removes.
  void pushMessageHandler();
  bool callAboveHandler(int nargs, int nresults);
  // Pops the value on top of the stack as a Value (functions and other Lua
  // objects read as nil).
  Value popResult();

  // Counts of errors that reached the trap from Lua (for `felt --script`).
  std::size_t errorCount() const { return errorCount_; }
  // Registry references owned by C++ slots right now.
  std::size_t liveRefs() const { return liveRefs_; }

  // Releases handles collected during the frame and anchors of destroyed
  // nodes; the app calls it once per frame.
  void frameEnd();

  // Hands an error raised outside any protected call (a C++ callback, a
  // warning) to the trap and counts it.
  void report(const std::string& message, std::string_view traceback);

  // The time an outermost call into Lua may take (0: no limit); the
  // settings give it at start-up.
  void setTimeBudget(double seconds);
  // The budget's clock; nullptr is the steady clock.
  void setBudgetClock(const Clock* clock);
  // The most the state may hold, and what it holds now.
  void setMemoryLimit(std::size_t bytes);
  std::size_t memoryInUse() const;

  detail::Runtime& runtime() { return *runtime_; }

 private:
  friend class LuaRef;
  void reportTop(int status);
  void flushWarnings();

  ScriptContext& context_;
  std::unique_ptr<detail::Runtime> runtime_;
  lua_State* L_ = nullptr;
  std::size_t errorCount_ = 0;
  std::size_t liveRefs_ = 0;
};

}  // namespace felt::script
