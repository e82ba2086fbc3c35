// Every entry into Lua has a time budget and the state a memory cap: past
// either, the running code gets an error that reaches the trap once and the
// shell goes on.

#include <gtest/gtest.h>

#include <functional>
#include <lua.hpp>
#include <string>
#include <vector>

#include "script/lua_budget.h"
#include "script/lua_memory_cap.h"
#include "script/lua_runtime.h"
#include "script_shell.h"
#include "stepping_clock.h"

namespace felt::test {
namespace {

// In seconds. expectOneBudgetReport looks for the same limit spelled as 50 ms, so the two must
// change together.
constexpr double kBudget = 0.05;

// A shell whose budget runs on the stepping clock, with a scene to hang nodes
// and timers on and a timer that proves the loop goes on after a runaway.
class BudgetShell {
 public:
  // The clock is installed before the first chunk, so this setup already runs under the given
  // budget. scene and after are globals because later chunks and eval reach them by name.
  explicit BudgetShell(double budget = kBudget) {
    s.host().setBudgetClock(&clock);
    s.host().setTimeBudget(budget);
    EXPECT_TRUE(s.run(R"lua(
      scene = felt.Scene.create("BudgetScene")
      felt.Director.getInstance():replaceScene(scene)
      after = 0
      scene:schedule(function() after = after + 1 end, 0, "after")
    )lua"));
    s.frames(2);
  }

  // Counts run from the shell's creation, so this holds only for a shell that has had exactly one
  // error. The text names 50 ms, so the shell must use kBudget. The search covers the whole
  // console, so where may match the message or the traceback.
  void expectOneBudgetReport(const std::string& where) {
    EXPECT_EQ(s.host().errorCount(), 1u) << s.console();
    EXPECT_EQ(s.shell().errorTrap.trapCount(), 1u) << s.console();
    const std::string console = s.console();
    EXPECT_NE(console.find("time budget exceeded: the call into Lua ran longer than 50 ms"),
              std::string::npos)
        << console;
    EXPECT_NE(console.find("stack traceback:"), std::string::npos) << console;
    EXPECT_NE(console.find(where), std::string::npos) << console;
  }

  // Compares with a count taken on entry, since earlier frames have already moved after: if it
  // stands at 7, three frames must bring it to 10 or more. The last chunk shows that a new entry
  // still runs.
  void expectTheLoopGoesOn() {
    const std::int64_t before = s.eval("after").asInteger();
    s.frames(3);
    EXPECT_GE(s.eval("after").asInteger(), before + 3);
    EXPECT_TRUE(s.run("local t = {} for i = 1, 1000 do t[i] = tostring(i) end"));
  }

  // Declared before the shell so that it is destroyed after it: the host was given its address.
  SteppingClock clock;
  ScriptShell s;
};

struct Runaway {
  const char* kind;
  const char* setup;                          // run as a chunk, within budget
  std::function<void(ScriptShell&)> trigger;  // the outermost entry that runs away
  // The line counts from the start of the chunk or file that loops; where the stop may fall on
  // more than one line, only the file is given.
  const char* where;                          // in the message or the traceback
};

// Timers armed with delay 0 have to fire within these frames; the frames left over would show a
// second report if the error came back.
void stepFrames(ScriptShell& s) {
  s.frames(3);
}

TEST(Budget, EveryKindOfEntryThatRunsAwayEndsWithOneReportAndTheLoopGoesOn) {
  // The searches spend their time in a single C call, where Lua's count hook does not fire by
  // itself. Six a* and a b are tried against 300 letters in a vast number of splits before
  // failing; the plain search compares up to 2,000,000 letters at each of about 2,000,000 starts.
  // The catching cases show that swallowing the error cannot keep an entry alive.
  const std::vector<Runaway> cases = {
      {"scheduler timer",
       "felt.Director.getInstance():getScheduler():scheduleOnce(function() while true do end end, 0)",
       stepFrames, "test.lua:1"},
      {"node timer", "scene:scheduleOnce(function()\n while true do end\nend, 0)", stepFrames, "test.lua:2"},
      {"bus listener",
       "gt.registerEventListener('Spin', {}, function()\n local n = 0\n while true do n = n + 1 end\nend)",
       [](ScriptShell& s) { s.shell().bus.dispatchEvent(Value("Spin")); }, "test.lua:3"},
      {"node event",
       "local Spinner = class('Spinner', felt.Node)\nfunction Spinner:onEnter() while true do end end\n"
       "local next = felt.Scene.create('Next')\nnext:addChild(Spinner.create())\n"
       "next:schedule(function() after = after + 1 end, 0, 'after')\n"
       "felt.Director.getInstance():replaceScene(next)",
       stepFrames, "test.lua:2"},
      {"require", "", [](ScriptShell& s) { EXPECT_TRUE(s.host().require("spin").isNil()); }, "spin.lua:2"},
      {"load", "",
       [](ScriptShell& s) {
         EXPECT_FALSE(s.host().runChunk("local x = 0\nwhile true do x = x + 1 end", "@load.lua"));
       },
       "load.lua:2"},
      {"coroutine resumed from a timer",
       "scene:scheduleOnce(function()\n local co = coroutine.wrap(function()\n  while true do end\n end)\n "
       "co()\nend, 0)",
       stepFrames, "test.lua:3"},
      {"coroutine that yields and is resumed for ever",
       "scene:scheduleOnce(function()\n local co = coroutine.wrap(function()\n  while true do "
       "coroutine.yield() end\n "
       "end)\n while true do co() end\nend, 0)",
       stepFrames, "test.lua:"},
      {"pattern search inside the library",
       "scene:scheduleOnce(function()\n return string.find(('a'):rep(300), ('a*'):rep(6) .. 'b')\nend, 0)",
       stepFrames, "test.lua:2"},
      {"replacement inside the library",
       "scene:scheduleOnce(function()\n return (('a'):rep(300)):gsub(('a-'):rep(6) .. 'b', '')\nend, 0)",
       stepFrames, "test.lua:2"},
      {"plain search inside the library",
       "scene:scheduleOnce(function()\n local s = ('a'):rep(4000000)\n local p = ('a'):rep(2000000) .. 'b'\n"
       " return s:find(p, 1, true)\nend, 0)",
       stepFrames, "test.lua:4"},
      {"pcall that catches the budget's error",
       "scene:scheduleOnce(function()\n while true do pcall(function() while true do end end) end\nend, 0)",
       stepFrames, "test.lua:2"},
      {"xpcall whose handler runs away too",
       "scene:scheduleOnce(function()\n while true do\n  xpcall(function() while true do end end, function() "
       "while true "
       "do end end)\n end\nend, 0)",
       stepFrames, "test.lua:"},
      {"coroutines that each catch it",
       "scene:scheduleOnce(function()\n while true do\n  coroutine.resume(coroutine.create(function() while "
       "true do "
       "end end))\n end\nend, 0)",
       stepFrames, "test.lua:"},
  };
  for (const Runaway& c : cases) {
    SCOPED_TRACE(c.kind);
    // A new shell for each case starts both error counts at zero and leaves no earlier timer
    // behind.
    BudgetShell b;
    b.s.dir().write("spin.lua", "local x = 0\nwhile true do x = x + 1 end\n");
    ASSERT_TRUE(b.s.run(c.setup)) << b.s.console();
    c.trigger(b.s);
    b.expectOneBudgetReport(c.where);
    b.expectTheLoopGoesOn();
  }
}

TEST(Budget, EachOutermostEntryHasAFreshBudgetAndWorkWithinItIsNotCut) {
  BudgetShell b;
  // About 20 looks at the clock each: three in a row would be past one budget of 50.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(b.s.run("local n = 0 for i = 1, 200000 do n = n + i end"));
  // Sharing one budget, the three callbacks would take about 60 looks where 50 use it up, so done
  // reaches 3 only when each callback counts as an entry of its own.
  ASSERT_TRUE(b.s.run(R"lua(
    for i = 1, 3 do
      scene:scheduleOnce(function() local n = 0 for i = 1, 200000 do n = n + i end done = (done or 0) + 1 end, 0)
    end
  )lua"));
  b.s.frames(2);
  EXPECT_EQ(b.s.eval("done").asInteger(), 3);
  EXPECT_EQ(b.s.host().errorCount(), 0u) << b.s.console();
}

// Moves the budget's clock on by ten seconds, as a blocking connect on a slow
// network would, paused (upvalue 2 true) the way the shell's blocking calls are.
int tenSecondsInTheShell(lua_State* L) {
  auto* clock = static_cast<ManualClock*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_toboolean(L, lua_upvalueindex(2))) {
    // A named guard lasts to the end of the block; an unnamed temporary would end the pause before
    // the clock moved.
    const script::BudgetPause waiting(script::detail::runtimeOf(L).budget);
    clock->advance(10);
  } else {
    clock->advance(10);
  }
  return 0;
}

// Ten seconds is 200 times the budget, so the outcome hangs on the pause alone. The loop after the
// call is needed too: it gives the budget a chance to see the jump before the chunk ends.
TEST(Budget, TimeTheShellBlocksForAModuleIsNotTheModules) {
  for (const bool paused : {true, false}) {
    ManualClock clock;
    ScriptShell s;
    s.host().setBudgetClock(&clock);
    s.host().setTimeBudget(kBudget);
    lua_State* L = s.host().state();
    lua_pushlightuserdata(L, &clock);
    lua_pushboolean(L, paused);
    lua_pushcclosure(L, tenSecondsInTheShell, 2);
    lua_setglobal(L, "connectSlowly");
    // Enough work before the call that the budget's clock has started.
    const bool ok = s.run(
        "local n = 0 for i = 1, 100000 do n = n + i end connectSlowly() "
        "for i = 1, 100000 do n = n + i end");
    EXPECT_EQ(ok, paused) << s.console();
    // Looks for the message too, so a chunk that failed for another reason would not pass as cut.
    EXPECT_EQ(s.console().find("time budget exceeded") != std::string::npos, !paused) << s.console();
  }
}

TEST(Budget, AModuleCanNeitherSeeNorRemoveTheHook) {
  BudgetShell b;
  ASSERT_TRUE(b.s.run(R"lua(
    assert(debug.sethook == nil and debug.gethook == nil)
    for _, name in ipairs({"sethook", "gethook"}) do
      assert(not pcall(function() return debug[name]() end))
    end
    -- A coroutine made now runs under the same hook: its loop ends, and the
    -- error meets the timer's function at its next line.
    scene:scheduleOnce(function()
      local co = coroutine.create(function() while true do end end)
      coroutine.resume(co)
      spun = true
    end, 0)
  )lua"));
  b.s.frames(3);
  b.expectOneBudgetReport("test.lua:11:");
  EXPECT_TRUE(b.s.eval("spun").isNil());
  b.expectTheLoopGoesOn();
}

TEST(Budget, SettingsGiveTheLimitsAndBadValuesKeepTheDefaults) {
  struct Case {
    Value value;
    double seconds;
    std::size_t bytes;
  };
  // Both settings get the same value: 250 means 250 ms for the budget and 250 MiB, 262,144,000
  // bytes, for the cap. Zero is kept as a budget but not as a cap. 1 << 40 is still taken as
  // milliseconds, yet as MiB it would mean 2^60 bytes, and the cap falls back to its default.
  const std::vector<Case> cases = {
      {Value(), script::TimeBudget::kDefaultSeconds, script::MemoryCap::kDefaultBytes},
      {Value(250), 0.25, std::size_t{250} << 20},
      {Value(0), 0, script::MemoryCap::kDefaultBytes},
      {Value(-5), script::TimeBudget::kDefaultSeconds, script::MemoryCap::kDefaultBytes},
      {Value(2.5), script::TimeBudget::kDefaultSeconds, script::MemoryCap::kDefaultBytes},
      {Value("300"), script::TimeBudget::kDefaultSeconds, script::MemoryCap::kDefaultBytes},
      {Value(std::int64_t{1} << 40), 1099511627.776, script::MemoryCap::kDefaultBytes},
  };
  for (const Case& c : cases) {
    Value settings = Value::table();
    settings.set(script::TimeBudget::kSettingKey, c.value);
    settings.set(script::MemoryCap::kSettingKey, c.value);
    EXPECT_DOUBLE_EQ(script::TimeBudget::secondsFromSettings(settings), c.seconds);
    EXPECT_EQ(script::MemoryCap::bytesFromSettings(settings), c.bytes);
  }
}

// The memory tests keep the time budget out of the way: they are about the cap.
class Capped {
 public:
  static constexpr std::size_t kLimit = std::size_t{24} << 20;
  // The cap is set after BudgetShell has built its scene, and the 1000 s budget leaves the bombs
  // to the cap.
  Capped() : b(1000) { b.s.host().setMemoryLimit(kLimit); }
  BudgetShell b;
};

TEST(MemoryCap, ABombEndsWithNotEnoughMemoryAndTheShellKeepsWorking) {
  struct Bomb {
    const char* kind;
    const char* source;
  };
  // The bombs reach the cap by many small blocks, by ever larger ones, and by one request of
  // 1,073,741,824 bytes, over forty times the cap.
  const std::vector<Bomb> bombs = {
      {"a table that grows for ever",
       "local t = {} local i = 0 while true do i = i + 1 t[i] = {i, tostring(i)} end"},
      {"a string that doubles", "local s = 'x' while true do s = s .. s end"},
      {"one huge string", "return ('x'):rep(1 << 30)"},
  };
  for (const Bomb& bomb : bombs) {
    SCOPED_TRACE(bomb.kind);
    Capped c;
    ScriptShell& s = c.b.s;
    ASSERT_TRUE(s.run(std::string("scene:scheduleOnce(function() ") + bomb.source + " end, 0)"));
    s.frames(3);
    EXPECT_EQ(s.host().errorCount(), 1u) << s.console();
    EXPECT_NE(s.console().find("[LUA ERROR] not enough memory"), std::string::npos) << s.console();
    EXPECT_LE(s.host().memoryInUse(), Capped::kLimit);
    c.b.expectTheLoopGoesOn();
    EXPECT_TRUE(
        s.run("local ok, message = pcall(string.rep, 'x', 1 << 30)\n"
              "assert(not ok and message == 'not enough memory', message)"))
        << s.console();
    EXPECT_TRUE(s.run(
        "collectgarbage() local node = felt.Node.create() scene:addChild(node) node:removeFromParent()"));
  }
}

TEST(MemoryCap, StoppingTheCollectorIsHarmless) {
  Capped c;
  ScriptShell& s = c.b.s;
  // stop answers 0, yet isrunning stays true. The joined strings alone come to over 40 million
  // bytes against a cap of 25,165,824, so the loop can finish only if they are collected on the
  // way. Each mode switch answers the previous mode, so the last call proves the one before it
  // took effect.
  ASSERT_TRUE(s.run(R"lua(
    assert(collectgarbage("stop") == 0)
    assert(collectgarbage("isrunning"))
    -- Twice the cap in garbage: the collector keeps up as if never stopped.
    for i = 1, 200000 do local garbage = ("y"):rep(200) .. i end
    assert(collectgarbage("isrunning"))
    assert(collectgarbage("restart") == 0)
    assert(collectgarbage("generational") and collectgarbage("incremental") == "generational")
  )lua"))
      << s.console();
  EXPECT_LT(s.host().memoryInUse(), Capped::kLimit / 2);
  EXPECT_EQ(s.host().errorCount(), 0u) << s.console();
}

}  // namespace
}  // namespace felt::test
