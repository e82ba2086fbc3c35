#pragma once

// The time one entry into Lua may take. An entry begins when C++ calls into
// Lua while none runs (the outermost call, or a call made while the running
// entry is held) and ends when that call returns.
//
// Within its limit the main thread has no hook at all, so Lua runs at full
// speed: the script thread only publishes which entry runs (entry_watch.h),
// and a watcher thread measures it (budget_watcher.h). Past the limit the
// watcher interrupts the script thread (thread_interrupt.h), whose handler
// sets a count hook on the main thread that fires at every instruction: the
// running code gets an error it cannot hold off, and a pcall that catches it
// only gets as far as its next instruction.
//
// Coroutines carry a count hook that looks every kHookEvery instructions
// whether the entry is past its limit, and so pay what a count hook costs:
// the handler may only reach the main thread, which lives as long as the
// state, while knowing which coroutine runs would cost every resume.
//
// On a clock of its own (tests) the budget has no watcher thread: the script
// thread looks at that clock itself, at the count hook that every thread
// then carries and in the long library functions, so a test steps a runaway
// to its end with no real time.

#include <atomic>
#include <cstdint>
#include <memory>

#include "base/value.h"
#include "script/entry_watch.h"

struct lua_State;
struct lua_Debug;

namespace felt {
class Clock;
}

namespace felt::script {

class BudgetWatcher;
class ThreadInterrupt;

class TimeBudget {
 public:
  // A heavy legitimate entry (a scene built, a big module loaded on a slow
  // phone) stays well inside it; a loop that never returns freezes no more.
  static constexpr double kDefaultSeconds = 0.5;
  // Instructions between two looks of a coroutine's hook.
  static constexpr int kHookEvery = 10000;
  static constexpr const char* kSettingKey = "scriptTimeBudgetMs";

  // Made and destroyed on the script thread, which it interrupts.
  TimeBudget();
  ~TimeBudget();
  TimeBudget(const TimeBudget&) = delete;
  TimeBudget& operator=(const TimeBudget&) = delete;

  // The limit in a settings table (whole milliseconds, 0 for none); the
  // default when absent or not a whole number of zero or more.
  static double secondsFromSettings(const Value& settings);

  // Keeps a module's xpcall handler from running past the budget, gives
  // every coroutine the hook and makes the pattern functions end with the
  // budget (lua_patterns.h). The sandbox's debug library has no sethook or
  // gethook, so the hook is out of modules' reach.
  static void guardLibraries(lua_State* L);
  // The state's one hook lives here, and whatever else needs a hook joins
  // it here (the debugger through Runtime::debugger). L is the state's main
  // thread. Seconds 0 leaves only what the debugger asks for.
  void install(lua_State* L, double seconds);
  // Sets the hook of L again after the debugger's wants changed; other
  // threads follow at their next hook event.
  void refreshHook(lua_State* L);
  // A thread made outside the coroutine library gets the coroutines' hook.
  void adoptThread(lua_State* L);
  double seconds() const { return seconds_; }
  // Tests step a clock of their own; nullptr is the steady clock.
  void setClock(const Clock* clock);

  // Begins an entry unless one runs: true when it did, and the caller ends it.
  bool begin() {
    if (watch_.running()) return false;
    reported_ = false;
    watch_.begin();
    return true;
  }
  void end() {
    watch_.end();
    if (expired()) disarm();
  }
  // The entry ran past its limit; the errors it raises are all this one.
  bool expired() const { return armed_.load(std::memory_order_relaxed); }
  // True once per expired entry: the one report of it.
  bool takeReport() {
    const bool first = !reported_;
    reported_ = true;
    return first;
  }

  // For library functions that run long without an instruction: raises the
  // budget's error when the entry is past its limit.
  void check(lua_State* L);
  // On a clock of its own: the watcher's look, made on the script thread.
  void look();

  // Stopped at a breakpoint or blocked in the shell (BudgetPause): the
  // entry's clock stands still until release, and what runs meanwhile begins
  // entries of its own.
  struct Held {
    std::uint64_t entry = 0;
    bool expired = false;
    bool reported = false;
  };
  Held hold();
  void release(const Held& held);

 private:
  struct Setting {
    int mask;
    int count;
  };

  static void hook(lua_State* L, lua_Debug* ar);
  static void setHook(lua_State* L, Setting setting);
  static void onInterrupt(void* self);
  [[noreturn]] void raise(lua_State* L, int level);
  Setting settingFor(lua_State* L, bool armed) const;
  void follow(lua_State* L);
  void apply(lua_State* L);
  void disarm();
  void restartWatcher();

  lua_State* main_ = nullptr;
  const Clock* clock_ = nullptr;
  double seconds_ = 0;
  bool reported_ = false;
  // Set by the interrupt's handler, cleared by the script thread.
  std::atomic<bool> armed_{false};
  // The debugger's share of the hook, where the handler can read it.
  std::atomic<int> debuggerMask_{0};
  EntryWatch watch_;
  // Destroyed before the state above that its handler reads, and after the
  // watcher thread that sends it.
  std::unique_ptr<ThreadInterrupt> interrupt_;
  std::unique_ptr<BudgetWatcher> watcher_;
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
