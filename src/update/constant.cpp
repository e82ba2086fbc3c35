/*
 * Builds the update server addresses of a module from the current channel id. The id is asked for
 * again on each call, so a changed channel shows in the next address built. The channel picks both
 * the base and the folder under it.
 */
#include "update/constant.h"

namespace felt {

Constant::Constant(std::string ossUrl, std::string ossAwsUrl, std::function<int()> channelId)
    : OSS_URL(std::move(ossUrl)), OSS_AWS_URL(std::move(ossAwsUrl)), channelId_(std::move(channelId)) {}

Constant Constant::fromSettings(const Value& settings, std::function<int()> channelId) {
  return Constant(settings.get(kOssUrlKey).asText(), settings.get(kOssAwsUrlKey).asText(),
                  std::move(channelId));
}

std::string Constant::getFolder() const {
  const int channel = channelId_();
  if (channel == 1) return "debug";
  if (channel == 2) return "release";
  return std::to_string(channel);
}

std::string Constant::getOss() const {
  const int channel = channelId_();
  return channel == 1 || channel == 2 ? OSS_URL : OSS_AWS_URL;
}

std::string Constant::getConfigUrl() const {
  return getOss() + "/" + getFolder() + "/config";
}

std::string Constant::moduleBase(const std::string& module) const {
  // For channel 7 and module login this is OSS_AWS_URL + "/7/login/login"; the callers add only
  // the ending, so package and version file lie side by side.
  return getOss() + "/" + getFolder() + "/" + module + "/" + module;
}

std::string Constant::getPackageUrl(const std::string& module) const {
  return moduleBase(module) + ".zip";
}

std::string Constant::getVersionUrl(const std::string& module) const {
  return moduleBase(module) + ".version";
}

}  // namespace felt
