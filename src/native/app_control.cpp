/*
 * Opens web pages and links, and passes clipboard, exit, restart and orientation requests to the
 * Android host. Host requests run through one helper that tests the platform and logs failures,
 * while browser links use the `openURL` hook instead. An orientation change goes to the host first
 * and then adapts the view's frame and design size.
 */
#include "native/app_control.h"

#include "platform/host_classes.h"

namespace felt {

namespace {

constexpr const char* kWhatsAppChat = "https://api.whatsapp.com/send?phone=";

}  // namespace

// With a start height of 360 and a 1280x720 frame, turning to portrait gives 360 x (360 * 1280 /
// 720) = 360 x 640. The size test also keeps the divisions away from zero.
std::optional<Size> designSizeForOrientation(int orientation, Size frame, float startDesignHeight) {
  if ((orientation != 1 && orientation != 2) || frame.width <= 0 || frame.height <= 0) return std::nullopt;
  const float h = startDesignHeight;
  if (orientation == 2) return Size{h, h * frame.width / frame.height};
  return Size{h * frame.height / frame.width, h};
}

AppControl::AppControl(GlobalState& gt, NativeBridge& bridge, LineSink& log, std::string sharePageUrl, Ui ui,
                       ViewFrame frame)
    : gt_(gt),
      bridge_(bridge),
      log_(log),
      sharePageUrl_(std::move(sharePageUrl)),
      ui_(std::move(ui)),
      frame_(std::move(frame)) {}

// False means either off Android, which is not logged, or a failed call, which is.
bool AppControl::call(const char* className, const char* method, std::vector<NativeArg> args) {
  if (!gt_.isAndroidPlatform()) return false;
  NativeResult answer = bridge_.callStaticMethod(className, method, args);
  if (!answer.ok) log_.line(std::string(method) + ": host call failed");
  return answer.ok;
}

void AppControl::open(const std::string& url) {
  if (ui_.openURL) {
    ui_.openURL(url);
  } else {
    log_.line("openURL: no system browser");
  }
}

void AppControl::openWebView(const std::string& url, const std::string& title, bool landscape) {
  call(host::kActivity, "openWebView", {url, title, landscape ? 1 : 0});
}

void AppControl::openDownLoadURL() {
  // Takes the id as gt holds it, without asking the host; Identity::getChannelId is what fills it
  // in.
  open(sharePageUrl_ + "?channel=" + std::to_string(gt_.channelId));
}

void AppControl::openSevicesURL(const std::optional<std::string>& phone) {
  open(kWhatsAppChat + phone.value_or(gt_.customer));
}

void AppControl::setClipText(const std::string& text) {
  if (!call(host::kClipboardUtil, "setClipText", {text})) return;
  if (ui_.Messageage && ui_.tip) ui_.Messageage(ui_.tip("CopyTextAlready"));
}

void AppControl::exitApp() {
  call(host::kActivity, "exitApp", {});
}

void AppControl::restartApp() {
  call(host::kActivity, "reStartApp", {});
}

void AppControl::changedActivityOrientation(int orientation) {
  if (!gt_.isAndroidPlatform()) return;
  call(host::kActivity, "changedActivityOrientation", {orientation});
  // Other values have still been passed to the host, but they leave the view as it is.
  if (orientation != 1 && orientation != 2) return;
  if (!frame_.getFrameSize || !frame_.setFrameSize || !frame_.setDesignResolutionSize) {
    log_.line("changedActivityOrientation: no view frame, size unchanged");
    return;
  }
  // Read before setFrameSize swaps the sides, because designSizeForOrientation expects the frame
  // from before the turn.
  const Size frame = frame_.getFrameSize();
  std::optional<Size> design = designSizeForOrientation(orientation, frame, gt_.winSize.height);
  if (!design) {
    log_.line("changedActivityOrientation: empty frame, size unchanged");
    return;
  }
  frame_.setFrameSize(Size{frame.height, frame.width});
  frame_.setDesignResolutionSize(*design);
}

}  // namespace felt
