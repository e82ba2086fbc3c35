#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "core/global_state.h"
#include "engine/geometry.h"
#include "platform/native_bridge.h"

namespace felt {

// The window frame and design resolution that an orientation change adapts;
// the app wires them to its view.
struct ViewFrame {
  std::function<Size()> getFrameSize;
  std::function<void(Size)> setFrameSize;
  // Exact fit: the design size is stretched over the whole frame.
  std::function<void(Size)> setDesignResolutionSize;
};

// The design size after turning to `orientation` (1 landscape, 2 portrait):
// the short side keeps `startDesignHeight`, the long side follows the turned
// frame's aspect. `frame` is the size before the turn. Nothing for other
// orientations or an empty frame.
std::optional<Size> designSizeForOrientation(int orientation, Size frame, float startDesignHeight);

// Web pages, browser links, the clipboard, the orientation and the app's
// life. Host calls go to the host activity (the clipboard to ClipboardUtil)
// on Android only; the browser links work everywhere.
class AppControl {
 public:
  struct Ui {
    std::function<void(const std::string& text)> Messageage;
    std::function<std::string(std::string_view name)> tip;
    // Opens an address in the system browser.
    std::function<void(const std::string& url)> openURL;
  };

  AppControl(GlobalState& gt, NativeBridge& bridge, LineSink& log, std::string sharePageUrl, Ui ui,
             ViewFrame frame);

  void openWebView(const std::string& url, const std::string& title, bool landscape);
  void openDownLoadURL();
  // Without a number, the customer-service number of gt.
  void openSevicesURL(const std::optional<std::string>& phone = std::nullopt);
  // Toasts CopyTextAlready when the host took the text.
  void setClipText(const std::string& text);
  void exitApp();
  void restartApp();
  void changedActivityOrientation(int orientation);

 private:
  bool call(const char* className, const char* method, std::vector<NativeArg> args);
  void open(const std::string& url);

  GlobalState& gt_;
  NativeBridge& bridge_;
  LineSink& log_;
  std::string sharePageUrl_;
  Ui ui_;
  ViewFrame frame_;
};

}  // namespace felt
