#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "base/value.h"
#include "core/global_state.h"
#include "platform/native_bridge.h"

namespace felt {

// The forced client-package update: whether the installed package is too
// old, where each channel's package lies, and its download through the host.
//
// Build settings (gt's extra): "apkPath", an object from channel id (text)
// to the base name of the channel's package; "apkDownloadHost" and
// "apkDownloadTestHost", scheme and host of the published and the test
// download server.
class ClientPackage {
 public:
  static constexpr const char* kApkPathKey = "apkPath";
  static constexpr const char* kHostKey = "apkDownloadHost";
  static constexpr const char* kTestHostKey = "apkDownloadTestHost";

  ClientPackage(GlobalState& gt, NativeBridge& bridge, LineSink& log,
                std::function<std::string()> clientVersion);

  bool hasNewClient() const;
  std::optional<std::string> getDownloadApkName() const;
  std::optional<std::string> getNewApkUrl() const;
  std::string getForceUpdateApkName() const { return gt_.clientTempApkName; }
  // True when the host took the download; progress arrives as 0..100 with
  // one decimal. Off Android nothing is asked and false comes back.
  bool downloadApk(const std::string& url, const std::string& name,
                   std::function<void(double)> progressCallback);

  // The host's "received,total,other" as a percentage cut to one decimal;
  // nothing for a text of another form. A total of 0 or less shows 0.
  static std::optional<double> progressPercent(const std::string& text);

 private:
  GlobalState& gt_;
  NativeBridge& bridge_;
  LineSink& log_;
  std::function<std::string()> clientVersion_;
  std::map<int, std::string> apkPath_;
  std::string host_;
  std::string testHost_;
};

}  // namespace felt
