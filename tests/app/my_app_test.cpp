/*
 * Checks what the app does to its shell: the search paths, the lifecycle relays and the first
 * scene. Constructing MyApp is enough for the paths and relays, while run needs a following
 * director step before its scene shows. Each test gets a fresh shell over two temporary
 * directories, one for shipped resources and one for writable files.
 */
#include "app/my_app.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/shell.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

struct AppFixture : ::testing::Test {
  test::TempDir resources;
  test::TempDir writable;
  std::ostringstream console;
  // Declared last, so it is destroyed before the console stream it points to and the directories
  // it reads.
  std::unique_ptr<Shell> shell;

  void SetUp() override {
    ShellConfig config;
    config.resourceRoot = resources.dir();
    config.writablePath = writable.dir();
    config.manualClock = true;
    config.console = &console;
    shell = std::make_unique<Shell>(config);
  }
  static Scene::Ptr firstScene() { return Scene::create("FirstScene"); }
};

TEST_F(AppFixture, AppendsTheNineSearchPathsWritableFirst) {
  MyApp app(*shell, firstScene);
  const std::string w = writable.dir();
  const std::vector<std::string> expected = {w,         w + "src_et/", w + "src/", w + "res/sd/", w + "res/",
                                             "src_et/", "src/",        "res/sd/",  "res/"};
  const auto& paths = shell->files.getSearchPaths();
  // Guards the indexing below and lets a wrong entry be named by its position. The exact count
  // follows: the nine paths plus the resource root, which stays last.
  ASSERT_GE(paths.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(paths[i].find(expected[i]), std::string::npos) << i << ": " << paths[i];
  }
  ASSERT_EQ(paths.size(), expected.size() + 1);
  EXPECT_EQ(paths.back(), resources.dir());
}

// The file is asked for by its bare name, so it is found through the src/ search paths, and the
// writable one is tried before the shipped one.
TEST_F(AppFixture, DownloadedFileShadowsTheShippedOne) {
  resources.write("src/main.lua", "shipped");
  writable.write("src/main.lua", "downloaded");
  MyApp app(*shell, firstScene);
  EXPECT_EQ(shell->files.getStringFromFile("main.lua").value_or(""), "downloaded");
}

TEST_F(AppFixture, RelaysHostLifecycleAsBusEventsWithAnEmptyTable) {
  MyApp app(*shell, firstScene);
  std::vector<std::string> heard;
  // Only its address is used, paired with the event name in each entry; the value does not matter.
  int target = 0;
  for (const char* name : {"onEnterBackground", "onEnterForeground"}) {
    shell->bus.registerEventListener(
        Value(name), ListenerEntry{{&target, name}, {}, [&](const Value& event, std::span<const Value> args) {
                                     // A failed ASSERT leaves only this lambda, before args[0] is
                                     // touched; the event is then missing from heard and the final
                                     // comparison fails too.
                                     ASSERT_EQ(args.size(), 1u);
                                     EXPECT_TRUE(args[0].isTable());
                                     EXPECT_TRUE(args[0].asTable()->empty());
                                     heard.push_back(event.asText());
                                   }});
  }
  shell->notifications.notify(HostNotifications::Kind::EnterBackground);
  shell->notifications.notify(HostNotifications::Kind::EnterForeground);
  EXPECT_EQ(heard, (std::vector<std::string>{"onEnterBackground", "onEnterForeground"}));
}

// Both applications are alive at once; with two relays of a kind, one host event would reach the
// bus twice.
TEST_F(AppFixture, ASecondApplicationLeavesOneRelayOfEachKind) {
  MyApp first(*shell, firstScene);
  MyApp second(*shell, firstScene);
  EXPECT_EQ(shell->notifications.listenerCount(HostNotifications::Kind::EnterBackground), 1u);
  EXPECT_EQ(shell->notifications.listenerCount(HostNotifications::Kind::EnterForeground), 1u);
}

// Another scene is already running, so run has to replace it, not merely start the first one.
TEST_F(AppFixture, RunShowsTheFirstSceneOnTheNextFrame) {
  MyApp app(*shell, firstScene);
  shell->director.runWithScene(Scene::create("Other"));
  shell->director.step(1.0f / 60);
  app.run();
  shell->director.step(1.0f / 60);
  ASSERT_NE(shell->director.getRunningScene(), nullptr);
  EXPECT_EQ(shell->director.getRunningScene()->getClassName(), "FirstScene");
}

}  // namespace
}  // namespace felt
