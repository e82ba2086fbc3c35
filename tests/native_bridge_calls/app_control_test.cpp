#include "native/app_control.h"

#include <gtest/gtest.h>

#include "native_bridge_calls/phone.h"

namespace felt {
namespace {

using test::activity;
using test::Phone;

struct Controlled : Phone {
  explicit Controlled(TargetPlatform platform = TargetPlatform::Android, Size win = {1334, 750})
      : Phone(platform, win) {
    // These calls succeed without a value. A host method with no scripted answer fails instead,
    // which the clipboard test uses on purpose.
    for (const char* method : {"openWebView", "exitApp", "reStartApp", "changedActivityOrientation"}) {
      host.answer(activity(method), NativeResult{true, {}});
    }
    host.answer(std::string(host::kClipboardUtil) + ".setClipText", NativeResult{true, {}});
    gt.channelId = 10049;
    gt.customer = "+919800000000";
  }

  // The control reads and writes this through ViewFrame, so it must be declared before control. It
  // starts at 1280 by 720 whatever window size the constructor was given.
  Size frameSize{1280, 720};
  // Stays empty until a design size is set, which lets a test tell "never set" from any real size.
  std::optional<Size> design;
  std::vector<std::string> opened;
  AppControl control{
      gt,
      host,
      log,
      "https://felt.invalid/share.php",
      AppControl::Ui{toast(), &Phone::tip, [this](const std::string& url) { opened.push_back(url); }},
      ViewFrame{[this] { return frameSize; }, [this](Size s) { frameSize = s; },
                [this](Size s) { design = s; }}};
};

// The start height of 720 stays the short side both ways. Portrait gives 720 by 720 * 1280 / 720,
// that is 720 by 1280, and landscape swaps the two back.
TEST(Orientation, PortraitTurnsTheFrameAndKeepsTheStartHeightAsTheShortSide) {
  Controlled c(TargetPlatform::Android, {1280, 720});
  c.control.changedActivityOrientation(2);
  ASSERT_EQ(c.host.callsTo(activity("changedActivityOrientation")).size(), 1u);
  EXPECT_EQ(c.host.callsTo(activity("changedActivityOrientation"))[0].args[0].asInteger(), 2);
  EXPECT_EQ(c.frameSize, (Size{720, 1280}));
  EXPECT_EQ(c.design, (Size{720, 1280}));

  c.control.changedActivityOrientation(1);
  EXPECT_EQ(c.frameSize, (Size{1280, 720}));
  EXPECT_EQ(c.design, (Size{1280, 720}));
}

// The long side is the short side times the frame's longer edge over its shorter one, however the
// frame is turned at that moment. With 750 and 2400 by 1080 that is about 1666.7. An unknown
// orientation, or a frame of size zero with no aspect to divide by, gives no size.
TEST(Orientation, TheDesignSizeFollowsTheFramesAspect) {
  EXPECT_EQ(designSizeForOrientation(2, {2400, 1080}, 750), (Size{750, 750.0f * 2400 / 1080}));
  EXPECT_EQ(designSizeForOrientation(1, {1080, 2400}, 750), (Size{750.0f * 2400 / 1080, 750}));
  EXPECT_EQ(designSizeForOrientation(3, {1280, 720}, 750), std::nullopt);
  EXPECT_EQ(designSizeForOrientation(2, {0, 0}, 750), std::nullopt);
}

TEST(Orientation, OtherValuesOnlyReachTheHostAndNothingHappensOffAndroid) {
  Controlled c;
  c.control.changedActivityOrientation(3);
  EXPECT_EQ(c.asked(activity("changedActivityOrientation")), 1u);
  EXPECT_EQ(c.frameSize, (Size{1280, 720}));
  EXPECT_EQ(c.design, std::nullopt);

  Controlled desktop(TargetPlatform::Linux);
  desktop.control.changedActivityOrientation(2);
  EXPECT_TRUE(desktop.host.calls().empty());
  EXPECT_EQ(desktop.frameSize, (Size{1280, 720}));
}

TEST(BrowserLinks, ServiceChatUsesTheGivenNumberOrTheCustomerNumberOnEveryPlatform) {
  for (TargetPlatform platform : {TargetPlatform::Android, TargetPlatform::Linux}) {
    Controlled c(platform);
    c.control.openSevicesURL();
    c.control.openSevicesURL("+911234");
    c.control.openDownLoadURL();
    // The links go through the open callback on both platforms, and the last one carries the
    // channel id set in Controlled.
    EXPECT_EQ(c.opened, (std::vector<std::string>{"https://api.whatsapp.com/send?phone=+919800000000",
                                                  "https://api.whatsapp.com/send?phone=+911234",
                                                  "https://felt.invalid/share.php?channel=10049"}));
  }
}

TEST(Clipboard, ACopyToastsOnlyWhenTheHostTookIt) {
  Controlled c;
  c.control.setClipText("INVITE42");
  EXPECT_EQ(c.host.callsTo(std::string(host::kClipboardUtil) + ".setClipText")[0].args[0].asText(),
            "INVITE42");
  EXPECT_EQ(c.toasts, std::vector<std::string>{"tip:CopyTextAlready"});
  // Forgetting the answer makes the second copy fail, so the toast count has to stay at one.
  c.host.forget(std::string(host::kClipboardUtil) + ".setClipText");
  c.control.setClipText("INVITE42");
  EXPECT_EQ(c.toasts.size(), 1u);
}

TEST(AppLife, WebViewExitAndRestartCallTheirHostMethods) {
  Controlled c;
  c.control.openWebView("https://felt.invalid/help", "Help", true);
  c.control.exitApp();
  c.control.restartApp();
  const auto web = c.host.callsTo(activity("openWebView"));
  ASSERT_EQ(web.size(), 1u);
  // The boolean argument crosses to the host as an integer, true as 1.
  EXPECT_EQ(web[0].args[2].kind(), NativeArg::Kind::Integer);
  EXPECT_EQ(web[0].args[2].asInteger(), 1);
  EXPECT_EQ(c.asked(activity("exitApp")), 1u);
  EXPECT_EQ(c.asked(activity("reStartApp")), 1u);
}

}  // namespace
}  // namespace felt
