#pragma once

#include <functional>
#include <string>

#include "base/value.h"

namespace felt {

// Where a channel's modules lie on the update server. Channels 1 and 2 are
// the studio's own debug and release builds on the primary object storage;
// every other channel reads its own folder from the CDN.
class Constant {
 public:
  // Build-setting keys of the two bases (scheme, host and a path prefix).
  static constexpr const char* kOssUrlKey = "OSS_URL";
  static constexpr const char* kOssAwsUrlKey = "OSS_AWS_URL";

  Constant(std::string ossUrl, std::string ossAwsUrl, std::function<int()> channelId);
  // Reads both bases from the build settings (gt's extra); a missing one is "".
  static Constant fromSettings(const Value& settings, std::function<int()> channelId);

  std::string getFolder() const;
  std::string getOss() const;
  std::string getConfigUrl() const;
  std::string getPackageUrl(const std::string& module) const;
  std::string getVersionUrl(const std::string& module) const;

  const std::string OSS_URL;
  const std::string OSS_AWS_URL;

 private:
  std::string moduleBase(const std::string& module) const;

  std::function<int()> channelId_;
};

}  // namespace felt
