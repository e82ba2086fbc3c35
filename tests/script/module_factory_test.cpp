/*
 * Runs Lua modules from files through a real shell: shows a module's scene, reads a member of a
 * module's table and reloads changed source in place. A test first writes its Lua text into the
 * shell's directory, then calls the factory or script::hotReload, and reads the outcome from C++
 * or by evaluating Lua. Factory, reload and evaluated chunks work on the same script host, so a
 * table held by Lua shows what a reload did to it.
 */
#include <gtest/gtest.h>

#include <lua.hpp>

#include "script/lua_module_factory.h"
#include "script/script_shell.h"

namespace felt {
namespace {

// Module files live in the shell's resource root, which the searcher reads.
struct FactoryFixture {
  test::ScriptShell s;
  // Members are built in declaration order, so s has to stay above factory, which takes its host.
  ModuleFactory factory = script::moduleFactory(s.host());
  void module(const std::string& file, const std::string& source) { s.dir().write(file, source); }
};

TEST(ModuleFactory, ShowsAModuleSceneAndReadsMembers) {
  FactoryFixture f;
  f.module("lmain/CCMainScene.lua", R"(
    local M = class("CCMainScene", felt.Scene)
    function M:ctor(arg) self.arg = arg end
    return M)");
  f.module("util.lua", "return {configJson = {apkVersion = '1.2.3'}}");
  EXPECT_TRUE(f.factory.showScene("lmain/CCMainScene", Value()));
  f.s.frames(1);
  ASSERT_NE(f.s.shell().director.getRunningScene(), nullptr);
  EXPECT_EQ(f.s.shell().director.getRunningScene()->getClassName(), "CCMainScene");
  EXPECT_EQ(f.factory.moduleMember("util", "configJson").get("apkVersion").asText(), "1.2.3");
  EXPECT_TRUE(f.factory.moduleMember("util", "missing").isNil());
}

TEST(ModuleFactory, AMissingOrBrokenModuleIsFalseAndReachesTheTrap) {
  FactoryFixture f;
  f.module("broken.lua", "return {create = function() error('boom') end}");
  f.module("nocreate.lua", "return {}");
  // Start-up may already have counted something, so the check is relative. The absent file, the
  // create that raises and the table without create each add one.
  const std::size_t before = f.s.shell().errorTrap.trapCount();
  for (const char* module : {"absent/Scene", "broken", "nocreate"}) {
    EXPECT_FALSE(f.factory.showScene(module, Value())) << module;
  }
  EXPECT_EQ(f.s.shell().errorTrap.trapCount(), before + 3);
  EXPECT_TRUE(f.factory.moduleMember("absent", "x").isNil());
}

TEST(ModuleFactory, HotReloadPatchesTheOldTableAndKeepsItOnALoadError) {
  FactoryFixture f;
  f.module("hall/Games.lua", "local M = {} function M.count() return 1 end return M");
  // The global held keeps the first table. Reading through it later shows whether a reload wrote
  // into that table or merely put a new one in its place.
  ASSERT_TRUE(f.s.run("held = require('hall.Games')"));
  EXPECT_EQ(f.s.eval("held.count()").asInteger(), 1);

  f.module("hall/Games.lua",
           "local M = {} function M.count() return 2 end function M.onReload() reloaded = true end return M");
  EXPECT_TRUE(script::hotReload(f.s.host(), "hall.Games"));
  EXPECT_EQ(f.s.eval("held.count()").asInteger(), 2);
  EXPECT_TRUE(f.s.eval("reloaded").asBool());
  EXPECT_TRUE(f.s.eval("require('hall.Games') == held").asBool());

  // The parameter list never closes, so the source does not compile and the count stays at 2.
  f.module("hall/Games.lua", "local M = {} function M.count( return M");
  EXPECT_FALSE(script::hotReload(f.s.host(), "hall.Games"));
  EXPECT_EQ(f.s.eval("held.count()").asInteger(), 2);
}

// A table keeps its round across a save: the old code hands its state over,
// live objects take the new methods, and only a module that asks gets its
// scene rebuilt.
TEST(ModuleFactory, HotReloadHandsTheOldStateToTheNewCodeAndRebuildsOnlyWhenAsked) {
  FactoryFixture f;
  f.module("gametable/View.lua", R"(
    local V = {} V.__index = V
    V.state = {round = 0}
    function V.new() return setmetatable({}, V) end
    function V:label() return "round " .. V.state.round end
    function V.keepState() return V.state end
    return V)");
  ASSERT_TRUE(f.s.run("View = require('gametable.View'); view = View.new(); View.state.round = 7"));

  struct Case {
    const char* onReload;
    bool rebuild;
  } cases[] = {
      {"function V.onReload(s) V.state = s; return false end", false},
      {"function V.onReload(s) V.state = s; return true end", true},
      // No hook: built again as before, the module's state fresh.
      {"", true},
  };
  for (const Case& c : cases) {
    f.module("gametable/View.lua", std::string(R"(
      local V = {} V.__index = V
      V.state = {round = 0}
      function V.new() return setmetatable({}, V) end
      function V:label() return "table, round " .. V.state.round end
      function V.keepState() return V.state end
      )") + c.onReload + "\nreturn V");
    // Starts as the opposite of the expected answer, so the check passes only if hotReload writes
    // the flag.
    bool rebuild = !c.rebuild;
    ASSERT_TRUE(script::hotReload(f.s.host(), "gametable.View", &rebuild)) << c.onReload;
    EXPECT_EQ(rebuild, c.rebuild) << c.onReload;
    // The word "table," proves that the old object reached the new method. Round 7 came through
    // keepState and the hook; without a hook the fresh state shows 0.
    EXPECT_EQ(f.s.eval("view:label()").asText(), *c.onReload ? "table, round 7" : "table, round 0")
        << c.onReload;
    // Puts round 7 back so that the next case starts alike, whatever this one left.
    ASSERT_TRUE(f.s.run("View.state = {round = 7}"));
  }
}

}  // namespace
}  // namespace felt
