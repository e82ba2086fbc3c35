/*
 * Exercises the module factory built over a Lua host, and hot reload beside it. Each test writes
 * Lua source to files, has it loaded through showScene, moduleMember or require, and judges the
 * outcome by the running scene, the error trap or more Lua.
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
  // Built from the host of s, so s has to stay declared first.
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
  const std::size_t before = f.s.shell().errorTrap.trapCount();
  // Three ways to fail: no such file, a create that raises, and a module table without create.
  // Each must trap exactly once, hence before + 3.
  for (const char* module : {"absent/Scene", "broken", "nocreate"}) {
    EXPECT_FALSE(f.factory.showScene(module, Value())) << module;
  }
  EXPECT_EQ(f.s.shell().errorTrap.trapCount(), before + 3);
  EXPECT_TRUE(f.factory.moduleMember("absent", "x").isNil());
}

TEST(ModuleFactory, HotReloadPatchesTheOldTableAndKeepsItOnALoadError) {
  FactoryFixture f;
  f.module("hall/Games.lua", "local M = {} function M.count() return 1 end return M");
  ASSERT_TRUE(f.s.run("held = require('hall.Games')"));
  EXPECT_EQ(f.s.eval("held.count()").asInteger(), 1);

  // held still points at the table from the first require, so count can go from 1 to 2 only if the
  // reload changes that table in place. onReload sets a global to show that it ran.
  f.module("hall/Games.lua",
           "local M = {} function M.count() return 2 end function M.onReload() reloaded = true end return M");
  EXPECT_TRUE(script::hotReload(f.s.host(), "hall.Games"));
  EXPECT_EQ(f.s.eval("held.count()").asInteger(), 2);
  EXPECT_TRUE(f.s.eval("reloaded").asBool());
  EXPECT_TRUE(f.s.eval("require('hall.Games') == held").asBool());

  // The unfinished parameter list is a syntax error, so nothing of this text runs and count stays
  // at 2.
  f.module("hall/Games.lua", "local M = {} function M.count( return M");
  EXPECT_FALSE(script::hotReload(f.s.host(), "hall.Games"));
  EXPECT_EQ(f.s.eval("held.count()").asInteger(), 2);
}

}  // namespace
}  // namespace felt
