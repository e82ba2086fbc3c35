/*
 * Checks how the path of a Lua file becomes the name it is required by, and that polling a modules
 * folder reports a change once and then falls silent.
 */
#include "app/module_watcher.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/temp_dir.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

// The first folder is dropped and the rest joined with dots. An empty name marks a path that
// yields no module: no folder above the file, another extension, a space or extra dot in a part,
// or a parent step.
TEST(ModuleWatcher, RequireNamesOfModuleFiles) {
  struct Case {
    const char* path;
    const char* name;
  } cases[] = {
      {"main/lmain/CCMainScene.lua", "lmain.CCMainScene"},
      {"util/util.lua", "util"},
      {"hall/app/views/PlayScene/CreatePlayScene.lua", "app.views.PlayScene.CreatePlayScene"},
      {"util.lua", ""},
      {"main/lmain/img/hall_bg.png", ""},
      {"main/lmain/bad name.lua", ""},
      {"main/lmain/a.b.lua", ""},
      {"main/../x.lua", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ModuleWatcher::moduleName(c.path), c.name) << c.path;
}

TEST(ModuleWatcher, ReportsEachChangedOrNewModuleOnce) {
  test::TempDir dir;
  dir.write("mods/main/lmain/CCMainScene.lua", "return 1");
  dir.write("mods/login/llogin/CCLoginScene.lua", "return 1");
  ModuleWatcher watcher(dir.file("mods"));
  EXPECT_TRUE(watcher.poll().empty());

  const fs::path scene = dir.file("mods/main/lmain/CCMainScene.lua");
  dir.write("mods/main/lmain/CCMainScene.lua", "return 2");
  // A rewrite within the file system's time resolution could keep the old stamp, so it is pushed
  // two seconds on.
  fs::last_write_time(scene, fs::last_write_time(scene) + std::chrono::seconds(2));
  dir.write("mods/main/lmain/SettingsView.lua", "return {}");
  dir.write("mods/main/lmain/notes.txt", "not a module");
  std::vector<std::string> changed = watcher.poll();
  std::sort(changed.begin(), changed.end());
  EXPECT_EQ(changed, (std::vector<std::string>{"lmain.CCMainScene", "lmain.SettingsView"}));
  EXPECT_TRUE(watcher.poll().empty());
}

}  // namespace
}  // namespace felt
