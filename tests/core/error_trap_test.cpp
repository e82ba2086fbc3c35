#include "core/error_trap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <tuple>

#include "engine/cache/assets.h"
#include "engine/director.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

using Click = std::tuple<int, int, std::string>;

// Members are built in declaration order and many take references to earlier ones, down to the
// trap, which needs the state, log, director and assets. Reordering them would hand out objects
// not yet built. The constructor's body runs after all of them exist.
struct TrapRig {
  TrapRig(TargetPlatform platform, bool debugMode) : gt({1334, 750}, platform) {
    gt.debugMode = debugMode;
    // The host answers with a directory of its own, apart from the writable one, so the tests can
    // tell what was written to Android storage.
    host.answerText(std::string(host::kActivity) + ".getStoragePath", storage.dir());
    // The encoder only wraps its text, so a recorded click shows that the message went through it.
    trap.setClickReporting(
        [this](int id, int count, const std::string& data) { clicks.emplace_back(id, count, data); },
        [](const std::string& text) { return "enc(" + text + ")"; });
    // A scene must be running before any trap, since the panel is attached to the running scene.
    director.runWithScene(Scene::create("FirstScene"));
    director.step(0);
  }

  Scene& scene() { return *director.getRunningScene(); }
  // Panels are recognised by their z-order alone and returned in the scene's child order, so other
  // nodes must not use that value.
  std::vector<Node::Ptr> panels() {
    std::vector<Node::Ptr> found;
    for (const auto& child : scene().getChildren()) {
      if (child->getLocalZOrder() == ErrorTrap::kPanelZOrder) found.push_back(child);
    }
    return found;
  }
  // The point lies inside the 1334 x 750 window, which a panel covers whole, so it hits whichever
  // panel is on top.
  void touch() {
    director.getTouchDispatcher().touchBegan(600, 300);
    director.getTouchDispatcher().touchEnded(600, 300);
  }

  test::TempDir writable;
  test::TempDir storage;
  FileUtils files{writable.dir(), writable.dir()};
  test::RecordingSink sink;
  Assets assets{files, sink};
  ScriptedHost host;
  ManualClock clock;
  std::ostringstream console;
  GlobalState gt;
  Log log{gt, files, host, clock, console};
  Director director{clock};
  std::ostringstream trapConsole;
  ErrorTrap trap{gt, log, director, assets, trapConsole};
  std::vector<Click> clicks;
};

const std::string kTrace = "stack traceback:\n\tLoginScene.lua:12: in function 'onEnter'";

TEST(ErrorTrap, ConsoleGetsTheFramedReportOnEveryPlatform) {
  TrapRig rig(TargetPlatform::IPhone, false);
  rig.trap.trap("attempt to index a nil value", kTrace);
  std::string dashes(40, '-');
  EXPECT_EQ(rig.trapConsole.str(), dashes + "\n" + ErrorTrap::kPrefix + "attempt to index a nil value\n\n" +
                                       kTrace + "\ndiagnostics level 0\n" + dashes + "\n");
  // No click is reported on this platform, though click reporting was set up.
  EXPECT_TRUE(rig.clicks.empty());
}

TEST(ErrorTrap, AndroidReleaseReportsTheClickButWritesNoFileAndShowsNoPanel) {
  TrapRig rig(TargetPlatform::Android, false);
  // The log itself decides from platform and mode whether file logging is on, so the test does not
  // force the switch.
  rig.gt.writeLog = rig.log.canWriteLog();
  rig.trap.trap("boom", kTrace);
  // Gives a panel its chance to appear; without this step the check for no panels would pass in
  // any case.
  rig.director.step(1.0f / 60);
  // The click carries the message alone, without the trace.
  EXPECT_EQ(rig.clicks, (std::vector<Click>{{-1, 0, "enc(boom)"}}));
  EXPECT_TRUE(fs::is_empty(rig.storage.path()));
  EXPECT_TRUE(rig.panels().empty());
}

TEST(ErrorTrap, AndroidDebugWithFileLoggingWritesBothEntriesReportsAndShowsThePanel) {
  TrapRig rig(TargetPlatform::Android, true);
  rig.gt.writeLog = rig.log.canWriteLog();
  ASSERT_TRUE(rig.gt.writeLog);
  // An error value need not be text: the number 42 is reported as "42" in the file and in the
  // click.
  rig.trap.trap(42, kTrace);
  rig.director.step(1.0f / 60);

  std::string file = rig.storage.read(rig.gt.logFileName);
  EXPECT_NE(file.find(std::string("  ") + ErrorTrap::kPrefix + "42\n\n"), std::string::npos) << file;
  EXPECT_NE(file.find("  " + kTrace + "\n"), std::string::npos) << file;
  // Two separate entries are written, the message first.
  EXPECT_LT(file.find(ErrorTrap::kPrefix), file.find(kTrace));
  EXPECT_EQ(rig.clicks, (std::vector<Click>{{-1, 0, "enc(42)"}}));
  EXPECT_EQ(rig.panels().size(), 1u);
}

TEST(ErrorTrap, PanelCoversTheWindowWithTheMessageAndTraceCentred) {
  TrapRig rig(TargetPlatform::Linux, true);
  rig.trap.trap("bad", kTrace);
  EXPECT_TRUE(rig.panels().empty()) << "built one frame later, never inside the trap";
  rig.director.step(1.0f / 60);

  ASSERT_EQ(rig.panels().size(), 1u);
  auto* layer = dynamic_cast<LayerColor*>(rig.panels()[0].get());
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->getColor(), Color3B(1, 1, 1));
  EXPECT_EQ(layer->getOpacity(), 133);
  EXPECT_EQ(layer->getContentSize(), Size(1334, 750));
  EXPECT_EQ(layer->getAnchorPoint(), Vec2(0, 0));
  ASSERT_EQ(layer->getChildrenCount(), 1u);
  auto* label = dynamic_cast<Label*>(layer->getChildren()[0].get());
  ASSERT_NE(label, nullptr);
  // The panel's font draws no tab.
  EXPECT_EQ(label->getString(), "bad\nstack traceback:\n    LoginScene.lua:12: in function 'onEnter'");
  EXPECT_EQ(label->getSystemFontSize(), 25);
  EXPECT_EQ(label->getDimensions(), Size(1000, 600));
  EXPECT_EQ(label->getPosition(), Vec2(667, 375));
  EXPECT_TRUE(rig.clicks.empty());
}

TEST(ErrorTrap, TheShellsOwnLuaFramesAreLeftOutOfTheReport) {
  TrapRig rig(TargetPlatform::Linux, true);
  rig.trap.trap("bad",
                "stack traceback:\n\t[C]: in function 'error'\n\tlhd/View.lua:9: in function 'bet'\n"
                "\tprelude/10_class.lua:70: in function 'new'\n\tfelt/modules.lua:8: in function <x>\n"
                "\tlmain/CCMainScene.lua:3: in main chunk");
  const std::string kept =
      "stack traceback:\n\t[C]: in function 'error'\n\tlhd/View.lua:9: in function 'bet'\n"
      "\tlmain/CCMainScene.lua:3: in main chunk";
  EXPECT_NE(rig.trapConsole.str().find(kept + "\ndiagnostics"), std::string::npos) << rig.trapConsole.str();
  rig.director.step(1.0f / 60);
  ASSERT_EQ(rig.panels().size(), 1u);
  const auto* label = dynamic_cast<Label*>(rig.panels()[0]->getChildren()[0].get());
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString().find("prelude/"), std::string::npos) << label->getString();
  EXPECT_EQ(label->getString().find('\t'), std::string::npos) << label->getString();
}

TEST(ErrorTrap, PanelLandsOnTheSceneRunningOneFrameLater) {
  TrapRig rig(TargetPlatform::Linux, true);
  // Kept for its address only. The scene may be gone after the switch, so the pointer must not be
  // followed.
  Scene* before = rig.director.getRunningScene();
  rig.trap.trap("during switch", kTrace);
  rig.director.replaceScene(Scene::create("UpdateScene"));
  // This one step both switches the scene and builds the panel, which has to land on the new
  // scene.
  rig.director.step(1.0f / 60);
  EXPECT_NE(rig.director.getRunningScene(), before);
  EXPECT_EQ(rig.panels().size(), 1u);
}

TEST(ErrorTrap, TwoErrorsStackTwoPanelsEachRemovedByItsOwnTouch) {
  TrapRig rig(TargetPlatform::Linux, true);
  rig.trap.trap("first", kTrace);
  rig.trap.trap("second", kTrace);
  rig.director.step(1.0f / 60);
  ASSERT_EQ(rig.panels().size(), 2u);
  // The first panel in child order belongs to the first error and lies beneath the second.
  Node* bottom = rig.panels()[0].get();
  // One touch must remove only the top panel. If it also reached the lower one, both would vanish
  // and the second error would hide the first.
  rig.touch();
  ASSERT_EQ(rig.panels().size(), 1u);
  EXPECT_EQ(rig.panels()[0].get(), bottom);
  rig.touch();
  EXPECT_TRUE(rig.panels().empty());
}

}  // namespace
}  // namespace felt
