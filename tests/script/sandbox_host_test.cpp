/*
 * Runs small Lua chunks on a script host to check its time budget, the values load returns on
 * failure, the warn switches and the reporting of finalizer errors. The outcome is read from the
 * return value of run(), the captured console or the host's error count.
 */
#include <gtest/gtest.h>

#include <string>

#include "script_shell.h"
#include "stepping_clock.h"

namespace felt {
namespace {

using test::ScriptShell;

// Searching resumes one character after a match, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t countOf(const std::string& text, const std::string& piece) {
  std::size_t count = 0;
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

TEST(SandboxHost, TheShellsOwnHookStopsARunawayLoopThoughModulesHaveNoSethook) {
  ScriptShell s(true);
  test::SteppingClock clock;
  // The clock moves 1 ms per reading, so the 0.05 s budget is used up after about fifty readings,
  // however fast the machine is.
  s.host().setBudgetClock(&clock);
  s.host().setTimeBudget(0.05);
  EXPECT_FALSE(s.run("assert(debug.sethook == nil and debug.gethook == nil)\nwhile true do end"));
  // A failed assert in the chunk would also make run() false, so the message is what proves that
  // the budget ended the loop.
  EXPECT_NE(s.console().find("time budget exceeded"), std::string::npos) << s.console();
  EXPECT_TRUE(s.run("x = 1"));
}

// Inside the host's protected call a message handler is active; load's
// failures still come back as the plain error value.
TEST(SandboxHost, LoadReturnsPlainErrorValuesUnderTheHostsMessageHandler) {
  ScriptShell s;
  // The table {code = 7} must come back as the very same value without a metatable, which shows
  // that no handler wrapped it. The expected "test.lua:9" counts lines from the start of this
  // string, so a line added above that load changes it.
  EXPECT_TRUE(s.run(R"lua(
    local fn, why = load(("("):rep(1000) .. "1" .. (")"):rep(1000))
    assert(fn == nil and type(why) == "string" and why:find("C stack overflow"), tostring(why))
    fn, why = load(function() error("reader failed") end)
    assert(fn == nil and type(why) == "string" and why:find("reader failed"), tostring(why))
    local value = {code = 7}
    fn, why = load(function() error(value) end)
    assert(fn == nil and why == value and getmetatable(why) == nil, tostring(why))
    fn, why = load(function() return {} end)
    assert(fn == nil and why == "test.lua:9: reader function must return a string", why)
    fn, why = load("return +", "=name")
    assert(fn == nil and why == "name:1: unexpected symbol near '+'", why)
    assert(load("return ...")(1, 2) == 1)
  )lua"))
      << s.console();
  EXPECT_EQ(s.host().errorCount(), 0u);
}

TEST(SandboxHost, WarningsStartOffAndFollowOnAndOff) {
  ScriptShell s;
  // Only the middle warning falls between @on and @off. Its pieces are joined without a separator,
  // giving "one two".
  EXPECT_TRUE(s.run("warn('before') warn('@on') warn('one ', 'two') warn('@off') warn('after')"));
  EXPECT_EQ(countOf(s.console(), "warning: "), 1u) << s.console();
  EXPECT_NE(s.console().find("warning: one two"), std::string::npos) << s.console();
}

// A module that switched warnings off still has its finalizer errors reported.
TEST(SandboxHost, ErrorsInFinalizersReachTheTrapWhileWarningsAreOff) {
  ScriptShell s;
  // The table is unreachable at once, so collectgarbage() runs its finalizer inside the chunk. Lua
  // does not raise such an error to the caller, hence run() is still true.
  EXPECT_TRUE(s.run(
      "warn('@off') setmetatable({}, {__gc = function() error('finalizer failed') end}) collectgarbage()"));
  s.host().frameEnd();
  EXPECT_NE(s.console().find("finalizer failed"), std::string::npos) << s.console();
}

}  // namespace
}  // namespace felt
