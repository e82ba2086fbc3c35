#include "app/screenshots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/shell.h"
#include "support/temp_dir.h"
#include "ui/common_popup.h"
#include "ui/toast.h"

namespace felt {
namespace {

// The shell on a manual clock with the repository's resources: the scenes,
// popups and toasts of a run, and the files the screenshots leave.
struct ScreenshotsFixture : ::testing::Test {
  test::TempDir writable;
  test::TempDir shotsDir;
  std::ostringstream console;
  std::unique_ptr<Shell> shell;
  std::unique_ptr<Screenshots> shots;

  void SetUp() override {
    ShellConfig config;
    config.resourceRoot = std::string(FELT_SOURCE_DIR) + "/res/";
    config.writablePath = writable.dir();
    config.manualClock = true;
    config.console = &console;
    shell = std::make_unique<Shell>(config);
    shots = std::make_unique<Screenshots>(*shell, shotsDir.dir() + "shots");
    ASSERT_TRUE(shots->writable());
  }
  void show(const std::string& sceneName) { shell->director.replaceScene(Scene::create(sceneName)); }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5); ++i) {
      shell->director.step(1.0f / 60);
      shots->afterFrame();
    }
  }
  std::vector<std::string> files() const {
    shots->flushWrites();
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(shotsDir.path() / "shots")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  Scene& scene() { return *shell->director.getRunningScene(); }
};

TEST_F(ScreenshotsFixture, TheSceneIsTakenOnceItSettledOrWhenItIsReplacedSooner) {
  show("Lobby");
  run(Screenshots::kSceneSettleSeconds - 0.1);
  EXPECT_TRUE(files().empty()) << "its entry animations still run";
  run(2);
  EXPECT_EQ(files(), std::vector<std::string>{"001-Lobby-scene.png"}) << "once";

  show("Update");
  // Replaced from a timer, as modules do: the switch waits for the next
  // frame, so Update's last frame is the one taken.
  shell->director.getScheduler().scheduleOnce([this](float) { show("Login"); }, 0.2f);
  run(1.2);
  shots->finish();
  EXPECT_EQ(files(), (std::vector<std::string>{"001-Lobby-scene.png", "002-Update-scene.png",
                                               "003-Login-scene.png", "004-Login-end.png"}));
}

TEST_F(ScreenshotsFixture, EachPopupOrPanelThatStoodItsSettleTimeIsTakenOnceByWhatItShows) {
  show("Lobby");
  run(1);
  CommonPopupArgs ask;
  ask.textStr = "Do you want to log out?";
  CommonPopup::create(shell->ui, ask);
  Messageage(shell->ui, "Coming soon");
  // A module's panel in the popup band; a named node below it and an unnamed
  // one in it are the scene's own.
  Node::Ptr settings = Node::create();
  settings->setName("SettingsView");
  scene().addChild(settings, CommonZOrder::TIPS_VIEW - 1);
  Node::Ptr bar = Node::create();
  bar->setName("topBar");
  scene().addChild(bar, 3);
  scene().addChild(Node::create(), CommonZOrder::TIPS_VIEW);
  // Gone before it settled.
  Node::Ptr brief = Node::create();
  brief->setName("ShopView");
  scene().addChild(brief, CommonZOrder::TIPS_VIEW - 1);
  run(Screenshots::kOverlaySettleSeconds / 2);
  brief->removeFromParent();
  run(1);
  // In draw order when they settle together.
  EXPECT_EQ(files(), (std::vector<std::string>{"001-Lobby-scene.png", "002-Lobby-Message-coming-soon.png",
                                               "003-Lobby-SettingsView.png",
                                               "004-Lobby-CommonPopup-do-you-want-to.png"}));

  // Shown again, it is a new panel.
  settings->removeFromParent();
  run(0.1);
  scene().addChild(settings, CommonZOrder::TIPS_VIEW - 1);
  run(1);
  EXPECT_EQ(files().size(), 5u);
  EXPECT_EQ(files().back(), "005-Lobby-SettingsView.png");
}

TEST_F(ScreenshotsFixture, OverlayNamesKeepPlainWordsOnly) {
  show("Lobby");
  run(0.1);
  struct Case {
    const char* text;
    const char* name;
  } cases[] = {
      {"By signing up,you agree to VE Roror T&C", "CommonPopup-by-signing-up-you"},
      {"कृपया पहले Login 2 (now)!", "CommonPopup-login-2-now"},
      {"...", "CommonPopup"},
  };
  for (const Case& c : cases) {
    CommonPopupArgs args;
    args.textStr = c.text;
    CommonPopup::Ptr popup = CommonPopup::create(shell->ui, args);
    EXPECT_EQ(describeOverlay(*popup), c.name) << c.text;
    popup->removeFromParent();
  }
}

}  // namespace
}  // namespace felt
