#pragma once

// What the debugger asks of the state's one hook (lua_budget.h keeps it) and
// of the message handler: the budget's count events stay the budget's, line
// and return events go here, and so does every error on its way to the trap
// while the stack is still there to look at.

struct lua_State;
struct lua_Debug;

namespace felt::script {

class DebuggerHook {
 public:
  virtual ~DebuggerHook() = default;
  // The events wanted now beyond the budget's count: 0 when nothing is
  // watched, so an attached debugger without breakpoints costs nothing.
  virtual int mask() const = 0;
  virtual void onEvent(lua_State* L, lua_Debug* ar) = 0;
  // The error value is on top of the stack of L; the call must leave the
  // stack as it found it.
  virtual void onError(lua_State* L) = 0;
};

}  // namespace felt::script
