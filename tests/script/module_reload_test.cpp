/*
 * Checks that ModuleReloads picks up a changed module file while frames run. sceneSource writes a
 * version number into the Lua scene, which tells the text a scene was built from: a good save
 * takes it from 1 to 2, and one that does not parse leaves it at 2.
 */
#include "app/module_reload.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <lua.hpp>

#include "script/lua_module_factory.h"
#include "script/script_shell.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

std::string sceneSource(int version) {
  return "local M = class('CCMainScene', felt.Scene)\n"
         "function M:ctor() self.version = " +
         std::to_string(version) + " end\nreturn M\n";
}

TEST(ModuleReloads, ASavedModuleRebuildsTheRunningSceneAndABrokenOneKeepsTheOld) {
  test::ScriptShell s(true);
  const std::string dir = s.dir().file("mods") + "/";
  s.dir().write("mods/main/lmain/CCMainScene.lua", sceneSource(1));
  s.shell().files.addSearchPath(dir + "main/", true);
  ModuleFactory modules = script::moduleFactory(s.host());
  ModuleReloads reloads(s.shell(), modules, dir);
  ASSERT_TRUE(modules.showScene(kMainSceneModule, Value()));
  s.frames(1);
  EXPECT_EQ(s.eval("felt.Director.getInstance():getRunningScene().version").asInteger(), 1);

  const fs::path file = dir + "main/lmain/CCMainScene.lua";
  auto touch = [&](const std::string& source) {
    const auto before = fs::last_write_time(file);
    s.dir().write("mods/main/lmain/CCMainScene.lua", source);
    // Two saves in quick succession may get times too close to tell apart, so the new time is set
    // two seconds past the old one.
    fs::last_write_time(file, before + std::chrono::seconds(2));
  };
  touch(sceneSource(2));
  // Within a second of loop time the timer has looked.
  s.frames(40);
  EXPECT_EQ(s.eval("felt.Director.getInstance():getRunningScene().version").asInteger(), 2);

  const std::size_t traps = s.shell().errorTrap.trapCount();
  touch("local M = class('CCMainScene', felt.Scene\nreturn M\n");
  s.frames(40);
  // One trap over all 40 frames: the broken file is reported once, not again on later looks.
  EXPECT_EQ(s.shell().errorTrap.trapCount(), traps + 1);
  EXPECT_EQ(s.eval("felt.Director.getInstance():getRunningScene().version").asInteger(), 2);
  // A newly made scene must also come from the last good text.
  EXPECT_EQ(s.eval("require('lmain.CCMainScene').new().version").asInteger(), 2);
}

}  // namespace
}  // namespace felt
