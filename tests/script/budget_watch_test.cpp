// The time budget watched from outside: the watcher's looks credit an entry
// only with time it saw the entry run, its interrupt ends only the entry it
// named, and on the steady clock a real watcher thread ends a runaway while
// calls within the budget run with no hook on the main thread.

#include <gtest/gtest.h>
#include <pthread.h>

#include <csignal>
#include <lua.hpp>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "script/entry_watch.h"
#include "script/lua_budget.h"
#include "script/lua_runtime.h"
#include "script_shell.h"

namespace felt::test {
namespace {

// One step of the script thread or the watcher: begin, end, pause, resume;
// a look at `at` that names the entry overdue or not; whether the named
// stretch still runs.
struct Step {
  enum Kind { Begin, End, Pause, Resume, Look, StillRuns } kind;
  double at = 0;
  bool expected = false;
};

Step look(double at, bool named) {
  return {Step::Look, at, named};
}

TEST(BudgetWatch, ALookCreditsOnlyTheTimeItSawTheEntryRun) {
  constexpr double kLimit = 0.5;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Step begin{Step::Begin}, end{Step::End}, pause{Step::Pause}, resume{Step::Resume};
  // Times a double holds exactly, so the sums are too.
  const std::vector<Case> cases = {
      {"the first look that sees an entry starts its clock",
       {look(0, false), begin, look(0.25, false), look(0.5, false), look(0.75, true)}},
      {"each entry has a limit of its own",
       {begin, look(0, false), look(0.25, false), end, begin, look(0.375, false), look(0.75, false),
        look(0.875, true)}},
      {"a paused stretch is not counted and the time before it carries over",
       {begin, look(0, false), look(0.25, false), pause, look(1, false), look(9, false), resume,
        look(9.125, false), look(9.375, true)}},
      {"an entry going on is named again after each further limit",
       {begin, look(0, false), look(0.5, true), look(0.625, false), look(0.875, false), look(1, true)}},
      {"an overdue entry back from a pause is named at the first look",
       {begin, look(0, false), look(0.5, true), pause, look(0.625, false), resume, look(0.75, true)}},
      {"the named stretch runs until the entry ends or pauses",
       {begin,
        look(0, false),
        {Step::StillRuns, 0, false},
        look(0.5, true),
        {Step::StillRuns, 0, true},
        pause,
        {Step::StillRuns, 0, false},
        resume,
        {Step::StillRuns, 0, false},
        look(0.625, true),
        {Step::StillRuns, 0, true},
        end,
        {Step::StillRuns, 0, false},
        begin,
        {Step::StillRuns, 0, false}}},
      {"nothing running is never named", {look(0, false), look(100, false), begin, end, look(200, false)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script::EntryWatch watch;
    std::uint64_t paused = 0;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      switch (step.kind) {
        case Step::Begin:
          watch.begin();
          break;
        case Step::End:
          watch.end();
          break;
        case Step::Pause:
          paused = watch.pause();
          break;
        case Step::Resume:
          watch.resume(paused);
          break;
        case Step::Look:
          EXPECT_EQ(watch.look(step.at, kLimit), step.expected) << "step " << i << " at " << step.at;
          break;
        case Step::StillRuns:
          EXPECT_EQ(watch.namedStillRuns(), step.expected) << "step " << i;
          break;
      }
    }
  }
}

// The watcher names an entry and sends its interrupt; the signal waits
// (blocked) while the entry ends or goes on, then arrives.
TEST(BudgetWatch, AnInterruptEndsOnlyTheEntryItWasSentFor) {
  for (const bool endsFirst : {true, false}) {
    SCOPED_TRACE(endsFirst ? "the entry ended before the signal came" : "the entry still ran");
    ManualClock clock;
    ScriptShell s;
    s.host().setBudgetClock(&clock);
    s.host().setTimeBudget(0.05);
    script::TimeBudget& budget = s.host().runtime().budget;
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &all, &before), 0);
    ASSERT_TRUE(budget.begin());
    budget.look();
    clock.advance(0.06);
    budget.look();
    EXPECT_FALSE(budget.expired());
    if (endsFirst) budget.end();
    ASSERT_EQ(pthread_sigmask(SIG_SETMASK, &before, nullptr), 0);  // delivered here
    EXPECT_EQ(budget.expired(), !endsFirst);
    // Armed, the main thread's hook fires at every instruction.
    EXPECT_EQ(lua_gethookcount(s.L()), endsFirst ? script::TimeBudget::kHookEvery : 1);
    if (!endsFirst) budget.end();
    EXPECT_FALSE(budget.expired());
    EXPECT_EQ(lua_gethookcount(s.L()), script::TimeBudget::kHookEvery);
    EXPECT_TRUE(s.run("local n = 0 for i = 1, 1000 do n = n + i end")) << s.console();
    EXPECT_EQ(s.host().errorCount(), 0u) << s.console();
  }
}

int hookNow(lua_State* L) {
  lua_pushinteger(L, lua_gethookmask(L));
  return 1;
}

TEST(BudgetWatch, ARealWatcherEndsARunawayAndCallsWithinTheBudgetRunWithNoHook) {
  ScriptShell s;
  lua_register(s.L(), "hookNow", hookNow);
  const auto expectNoHookOnTheMainThread = [&s] {
    EXPECT_EQ(s.eval("hookNow()").asInteger(), 0);
    EXPECT_EQ(s.eval("coroutine.wrap(hookNow)()").asInteger(), LUA_MASKCOUNT);
  };
  expectNoHookOnTheMainThread();
  struct Runaway {
    const char* kind;
    const char* source;
  };
  const Runaway runaways[] = {
      {"a loop on the main thread", "local n = 0 while true do n = n + 1 end"},
      {"a loop in a coroutine", "coroutine.wrap(function() while true do end end)()"},
      {"a pattern search inside the library", "string.find(('a'):rep(300), ('a*'):rep(6) .. 'b')"},
  };
  // Short, for the test's sake; the watcher looks every 3 ms.
  s.host().setTimeBudget(0.03);
  for (const Runaway& runaway : runaways) {
    SCOPED_TRACE(runaway.kind);
    const std::size_t before = s.host().errorCount();
    EXPECT_FALSE(s.run(runaway.source));
    EXPECT_EQ(s.host().errorCount(), before + 1) << s.console();
  }
  const std::string console = s.console();
  std::size_t reports = 0;
  for (std::size_t at = 0; (at = console.find("ran longer than 30 ms", at)) != std::string::npos; ++at)
    ++reports;
  EXPECT_EQ(reports, 3u) << console;
  s.host().setTimeBudget(5);
  expectNoHookOnTheMainThread();
}

}  // namespace
}  // namespace felt::test
