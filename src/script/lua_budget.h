#pragma once

// The time one entry into Lua may take. The host calls enter() when an
// outermost call into Lua begins and leave() when it ends; the state's count
// hook and the long library functions look at the clock, and past the limit
// the running code gets an error it cannot hold off: from then on the hook
// fires at every instruction, so a pcall that catches the error only gets as
// far as its next instruction. The clock starts at the first look, a few
// thousand instructions in, so entering costs a few stores and no clock read.

#include <cstdint>

#include "base/value.h"

struct lua_State;
struct lua_Debug;

namespace felt {
class Clock;
}

namespace felt::script {

class TimeBudget {
 public:
  // A heavy legitimate entry (a scene built, a big module loaded on a slow
  // phone) stays well inside it; a loop that never returns freezes no more.
  static constexpr double kDefaultSeconds = 0.5;
  // Instructions between two looks at the clock.
  static constexpr int kHookEvery = 10000;
  static constexpr const char* kSettingKey = "scriptTimeBudgetMs";

  // The limit in a settings table (whole milliseconds, 0 for none); the
  // default when absent or not a whole number of zero or more.
  static double secondsFromSettings(const Value& settings);

  // Keeps a module's xpcall handler from running past the budget and makes
  // the pattern functions end with it (lua_patterns.h). The sandbox's debug
  // library has no sethook or gethook, so the hook is out of modules' reach.
  static void guardLibraries(lua_State* L);
  // The state's one hook: it lives here, and whatever else needs a hook
  // joins it here (the debugger through Runtime::debugger). Seconds 0
  // leaves only what the debugger asks for.
  void install(lua_State* L, double seconds);
  // Sets the hook of L again after the debugger's wants changed; other
  // threads follow at their next count event.
  void refreshHook(lua_State* L);
  double seconds() const { return seconds_; }
  // Tests step a clock of their own; nullptr is the steady clock.
  void setClock(const Clock* clock) { clock_ = clock; }

  void enter() {
    started_ = false;
    expired_ = false;
    reported_ = false;
  }
  void leave(lua_State* L) {
    if (expired_) rearm(L);
  }
  // The entry ran past its limit; the errors it raises are all this one.
  bool expired() const { return expired_; }
  // True once per expired entry: the one report of it.
  bool takeReport() {
    const bool first = !reported_;
    reported_ = true;
    return first;
  }

  // For library functions that run long without an instruction: raises the
  // budget's error when the entry is past its limit.
  void check(lua_State* L);

  // Stopped at a breakpoint or blocked in the shell (BudgetPause): the
  // entry's clock stands still until release, and what runs meanwhile starts
  // entries of its own (enter).
  struct Held {
    bool started = false;
    double left = 0;
    bool expired = false;
    bool reported = false;
  };
  Held hold();
  void release(const Held& held);

 private:
  static void hook(lua_State* L, lua_Debug* ar);
  double now() const;
  bool overdue();
  [[noreturn]] void raise(lua_State* L, int level);
  void rearm(lua_State* L);
  void setHook(lua_State* L, int count);

  const Clock* clock_ = nullptr;
  double seconds_ = 0;
  double deadline_ = 0;
  bool started_ = false;
  bool expired_ = false;
  bool reported_ = false;
};

// A call the shell blocks in for a module (a connect that waits for the
// network, up to 7 s) spends the network's time, not the module's: the
// entry's clock stands still across it.
class BudgetPause {
 public:
  explicit BudgetPause(TimeBudget& budget) : budget_(budget), held_(budget.hold()) {}
  ~BudgetPause() { budget_.release(held_); }
  BudgetPause(const BudgetPause&) = delete;
  BudgetPause& operator=(const BudgetPause&) = delete;

 private:
  TimeBudget& budget_;
  TimeBudget::Held held_;
};

}  // namespace felt::script
