#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/my_app.h"
#include "app/screenshots.h"
#include "app/shell.h"
#include "support/temp_dir.h"
#include "ui/common_popup.h"
#include "ui/keyboard.h"
#include "ui/loading_tips_view.h"
#include "ui/mask_layer.h"
#include "ui/reachable.h"
#include "ui/toast.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

// A PNG's width and height, from its header.
std::pair<int, int> pngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char head[24] = {};
  in.read(reinterpret_cast<char*>(head), sizeof head);
  auto be = [&head](int at) {
    return (head[at] << 24) | (head[at + 1] << 16) | (head[at + 2] << 8) | head[at + 3];
  };
  return {be(16), be(20)};
}

// An Android shell on a 20:9 phone of 2400 x 1080 pixels, with the shipped
// resources and the app's search paths, taking screenshots into a temp dir.
struct Phone : ::testing::Test {
  test::TempDir writable;
  test::TempDir pictures;
  std::ostringstream console;
  std::unique_ptr<Shell> shell;
  std::unique_ptr<MyApp> app;
  std::unique_ptr<Screenshots> shots;

  void SetUp() override {
    ShellConfig config;
    config.platform = TargetPlatform::Android;
    config.resourceRoot = std::string(FELT_SOURCE_DIR) + "/";
    config.writablePath = writable.dir();
    config.manualClock = true;
    config.console = &console;
    shell = std::make_unique<Shell>(config);
    shell->ui.frameSize = Size(2400, 1080);
    app = std::make_unique<MyApp>(*shell, [] { return Scene::create("CCMainScene"); });
    app->run();
    shell->director.step(0);
    shots = std::make_unique<Screenshots>(*shell, pictures.dir());
  }
  void TearDown() override { shell->director.end(); }

  Scene& scene() { return *shell->director.getRunningScene(); }
  void run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      shell->director.step(1.0f / 60);
      shots->afterFrame();
    }
  }
  // The touchable nodes of the running scene that the design area does not show whole.
  std::vector<std::string> offScreen() {
    const Size design = shell->director.getWinSize();
    std::vector<std::string> names;
    for (const OffScreenTouchable& t : touchablesOffScreen(scene(), Rect(0, 0, design.width, design.height)))
      names.push_back(t.name);
    return names;
  }
};

// Each of the kit's views, opened on the running scene; its node is removed
// after it has been pictured.
struct View {
  const char* what;
  std::function<Node*(UiContext&)> open;
};

const View kViews[] = {
    {"notice popup",
     [](UiContext& ui) -> Node* {
       CommonPopupArgs args;
       args.textStr = "Your connection to the table was lost. Try again?";
       args.btnLeftConfig = PopupButtonConfig{"yellow", "Later", {}, {}};
       args.btnRightConfig = PopupButtonConfig{"green", "Retry", {}, {}};
       return CommonPopup::create(ui, args).get();
     }},
    {"small table popup",
     [](UiContext& ui) -> Node* {
       CommonPopupArgs args;
       args.textStr = "Leave the table?";
       args.isLittlePop = true;
       args.btnMiddleConfig = PopupButtonConfig{"purple", "OK", {}, {}};
       return GameCommonPopup::create(ui, args).get();
     }},
    {"keypad",
     [](UiContext& ui) -> Node* { return showKeyboard(ui, 6, [](const std::string&, bool) {}).get(); }},
    {"toast",
     [](UiContext& ui) -> Node* {
       Messageage(ui,
                  "A long notice that has to wrap on the narrow side of a phone held upright, twice over.");
       return ui.director.getRunningScene()->getChildByName("Message");
     }},
    {"loading tips",
     [](UiContext& ui) -> Node* {
       showLoadingTips(ui, "Connecting");
       return ui.director.getRunningScene()->getChildByName("CCLoadingTipsView");
     }},
    {"mask layer",
     [](UiContext& ui) -> Node* {
       LayerColor::Ptr mask = createMaskLayer(ui);
       mask->setName("MaskLayer");
       ui.director.getRunningScene()->addChild(mask, CommonZOrder::TIPS_VIEW);
       return mask.get();
     }},
};

TEST_F(Phone, TurningUprightTurnsTheFrameAndDesignAndTheKitsViewsStayOnScreen) {
  shell->appControl.changedActivityOrientation(2);
  EXPECT_EQ(shell->ui.frameSize, (Size{1080, 2400}));
  // The short side keeps the design height; the long side follows the frame.
  EXPECT_EQ(shell->director.getWinSize(), (Size{750, 750.0f * 2400 / 1080}));
  EXPECT_EQ(shell->gt.winSize, (Size{1334, 750})) << "gt keeps the landscape size";
  shell->gt.screen_portrait = true;

  for (const View& view : kViews) {
    SCOPED_TRACE(view.what);
    Node* node = view.open(shell->ui);
    ASSERT_NE(node, nullptr);
    run(0.5);
    EXPECT_EQ(offScreen(), std::vector<std::string>{});
    node->removeFromParent();
    if (std::string(view.what) == "loading tips") removeLoadingTips(shell->ui);
    run(0.1);
  }
  shots->flushWrites();

  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(pictures.dir())) files.push_back(entry.path());
  // The scene, then one picture of each view.
  EXPECT_EQ(files.size(), 1 + std::size(kViews));
  for (const fs::path& file : files) EXPECT_EQ(pngSize(file), (std::pair{1080, 2400})) << file;

  shell->appControl.changedActivityOrientation(1);
  shell->gt.screen_portrait = false;
  EXPECT_EQ(shell->ui.frameSize, (Size{2400, 1080}));
  EXPECT_EQ(shell->director.getWinSize().height, 750);
  kViews[0].open(shell->ui);
  run(0.5);
  EXPECT_EQ(offScreen(), std::vector<std::string>{});
}

}  // namespace
}  // namespace felt
