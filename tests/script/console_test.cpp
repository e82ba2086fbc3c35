/*
 * Feeds lines to consoleEval and compares how each answer begins, then builds a small scene in Lua
 * and reads it back through inspectScene as text and as JSON. Each test makes its own shell, but
 * the lines of the first test share one, so their order counts: a global set by one line is read
 * by the next.
 */
#include "script/console.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "script/script_shell.h"

namespace felt {
namespace {

TEST(Console, RunsALineAndPrintsWhatItGaveOrItsError) {
  test::ScriptShell s;
  // Taken once the shell is up, so only the console lines below could change it.
  const std::size_t trapped = s.shell().errorTrap.trapCount();
  struct Case {
    const char* line;
    const char* starts;
  } cases[] = {
      {"1 + 1", "= 2\n"},
      {"answer = 42", "ok\n"},
      {"answer", "= 42\n"},
      {"'a', nil, true", "= \"a\", nil, true\n"},
      {"{seat = 3}", "= {seat = 3}\n"},
      {"setmetatable({}, {__tostring = function() error('no') end})", "= {}"},
      {"error('broken')", "error: console:1: broken\nstack traceback:"},
      {"local x = ", "error: console:1: unexpected symbol"},
      {"load(string.dump(function() end))", "= nil, \"binary chunks are refused"},
  };
  for (const Case& c : cases) {
    const std::string answer = script::consoleEval(s.host(), c.line);
    // rfind from position 0 can match only at the start, which leaves the rest of a traceback
    // open.
    EXPECT_EQ(answer.rfind(c.starts, 0), 0u) << c.line << " gave " << answer;
    EXPECT_EQ(answer.back(), '\n') << c.line;
  }
  // A typo at the console is the author's, not the module's.
  EXPECT_EQ(s.shell().errorTrap.trapCount(), trapped);
}

TEST(Console, InspectDumpsTheRunningSceneTreeAsTextAndJson) {
  test::ScriptShell s;
  ASSERT_TRUE(s.run(R"(
    local Table = class("DragonTable", felt.Scene)
    function Table:ctor()
      local chip = felt.Sprite.create()
      chip:setName("chip")
      chip:setTag(7)
      chip:setPosition(100, 50)
      chip:setVisible(false)
      self:addChild(chip, 3)
    end
    felt.Director.getInstance():runWithScene(Table.create()))"));
  s.frames(1);
  const std::string text = script::inspectScene(s.host(), false);
  EXPECT_NE(text.find("lua=DragonTable"), std::string::npos) << text;
  EXPECT_NE(text.find("\n  Sprite \"chip\" tag=7 pos=(100, 50) size=0x0 z=3 hidden\n"), std::string::npos)
      << text;

  const std::optional<Value> json = parseJson(script::inspectScene(s.host(), true));
  ASSERT_TRUE(json && json->isTable());
  EXPECT_EQ(json->get("luaClass").asText(), "DragonTable");
  const Value chip = json->get("children").get(1);
  EXPECT_EQ(chip.get("class").asText(), "Sprite");
  EXPECT_EQ(chip.get("tag").asInteger(), 7);
  // The default is true, so an entry without the field would fail here rather than pass as hidden.
  EXPECT_FALSE(chip.get("visible").asBool(true));
  EXPECT_EQ(s.eval("felt.inspect('json')").asText(), script::inspectScene(s.host(), true));
}

}  // namespace
}  // namespace felt
