/*
 * Decides whether a newer package exists for this channel, builds its download address and hands
 * the download to the Android host. The constructor reads the channel rows and both hosts from
 * gt's extra once, while version, channel and publish flag are read at each call, so later changes
 * to them count. Progress comes back as text and becomes a percentage before the caller sees it.
 */
#include "update/client_package.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/host_classes.h"

namespace felt {

namespace {

// The whole text must be one finite number: 12 passes, while 12a, inf and an empty text give
// nothing.
std::optional<double> number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace

ClientPackage::ClientPackage(GlobalState& gt, NativeBridge& bridge, LineSink& log,
                             std::function<std::string()> clientVersion)
    : gt_(gt), bridge_(bridge), log_(log), clientVersion_(std::move(clientVersion)) {
  if (const Table* rows = gt.extra.get(kApkPathKey).asTable()) {
    for (const auto& [key, value] : *rows) {
      const std::optional<double> id = number(key.toText());
      if (!id || *id != std::floor(*id) || !value.isText()) {
        log_.line("apkPath: a row that is not channel id to package name is left out");
        continue;
      }
      // A key written 7.0 lands on the same channel as 7, and the row read last replaces the
      // other.
      apkPath_[static_cast<int>(*id)] = value.asText();
    }
  }
  host_ = gt.extra.get(kHostKey).asText();
  testHost_ = gt.extra.get(kTestHostKey).asText();
}

bool ClientPackage::hasNewClient() const {
  if (gt_.googlePlayApk) return false;
  const std::string installed = clientVersion_ ? clientVersion_() : std::string();
  // Plain text order, as every installed client compares versions.
  if (!(installed < gt_.clientNewVerion)) return false;
  // A newer version alone is not enough: without a package row for the channel there is no address
  // to download from.
  return getDownloadApkName().has_value();
}

std::optional<std::string> ClientPackage::getDownloadApkName() const {
  auto row = apkPath_.find(gt_.channelId);
  if (row == apkPath_.end()) return std::nullopt;
  return row->second;
}

std::optional<std::string> ClientPackage::getNewApkUrl() const {
  std::optional<std::string> name = getDownloadApkName();
  if (!name) return std::nullopt;
  const std::string url =
      fmt::format("{}/download/{}/{}.apk", gt_.usePublish ? host_ : testHost_, gt_.channelId, *name);
  log_.line("getNewApkUrl " + url);
  return url;
}

std::optional<double> ClientPackage::progressPercent(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Splitting keeps empty fields, so a trailing comma adds one. The third field must be present,
  // but its content is not read.
  if (parts.size() != 3) return std::nullopt;
  const std::optional<double> received = number(parts[0]);
  const std::optional<double> total = number(parts[1]);
  if (!received || !total) return std::nullopt;
  if (*total <= 0) return 0.0;
  // Cut down to a tenth, not rounded: 2 of 3 is 666.67 per thousand, floored to 666, which gives
  // 66.6. Negative results become 0, but nothing caps the value at 100.
  const double percent = std::floor(*received / *total * 1000) / 10;
  return percent > 0 ? percent : 0.0;
}

bool ClientPackage::downloadApk(const std::string& url, const std::string& name,
                                std::function<void(double)> progressCallback) {
  if (!gt_.isAndroidPlatform()) return false;
  // The callback captures the log instead of this object, so it does not need the ClientPackage to
  // stay alive, only the log.
  LineSink& log = log_;
  NativeCallback onProgress = [&log,
                               progressCallback = std::move(progressCallback)](const std::string& text) {
    log.line("downloadApk progress " + text);
    const std::optional<double> percent = progressPercent(text);
    if (percent && progressCallback) progressCallback(*percent);
  };
  return bridge_.callStaticMethod(host::kActivity, "downloadKZApk", {url, name, std::move(onProgress)}).ok;
}

}  // namespace felt
