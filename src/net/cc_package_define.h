#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/line_sink.h"
#include "base/value.h"
#include "core/global_state.h"

namespace felt {

// Per-build hosts; read from the build settings, never written in code.
struct PackageHosts {
  std::string publishProxyHost;  // single-proxy address when `usePublish`
  std::string testProxyHost;     // single-proxy address otherwise
  std::string externalPayHost;   // scheme and host of the external payment page

  // Reads the keys "proxyPublishHost", "proxyTestHost" and "externalPayHost"
  // of a settings table (gt's `extra`).
  static PackageHosts fromSettings(const Value& settings);
};

// The proxy address book by channel and the back-end endpoints under the
// channel's base URL.
class CCPackageDefine {
 public:
  static constexpr const char* kLoginServerPort = "30202";
  static constexpr const char* kFallbackRow = "c10000";

  // `channelId` is gt's getChannelId; `random(lo, hi)` draws uniformly from
  // lo..hi with the shared generator.
  CCPackageDefine(GlobalState& gt, LineSink& log, PackageHosts hosts, std::function<int()> channelId,
                  std::function<std::int64_t(std::int64_t, std::int64_t)> random);

  // Keeps the table itself, not a copy; the cached base URL stays.
  void setIpConfigList(Value ipConfigListTmp);
  // The same for a book that lives elsewhere (a script's table): `book` is
  // asked for it at every use, so edits made after handing it over count.
  void shareIpConfigList(std::function<Value()> book);
  Value ipConfigList() const { return book_ ? book_() : ipConfigList_; }

  AddressRecord getLoginServer() const;
  // The argument of the multi-proxy pick is the address in use; it is not
  // consulted, so the pick may repeat it.
  AddressRecord getLoginServerExt(const std::optional<AddressRecord>& current = std::nullopt);
  // A random address of the channel and its 1-based position; nullopt (with
  // one log line) when the book has no usable row.
  std::optional<std::pair<AddressRecord, std::int64_t>> getLoginServerEx();

  std::string getChannelUrl();
  std::string getHeadUploadUrl();
  std::string getCredentialsUploadUrl();
  std::string getServiceDataUrl();
  std::string getShopBuyUrl() const { return ""; }
  std::string getShopBuyUrlNew(std::string_view payId);
  std::string getShopBuzzyUrlForUPI();
  std::string getPushClicksUrl();
  std::string getShopViewConfigUrl();
  std::string getBankConfigUrl();
  std::string getKYCCardInfoUrl();
  std::string getKYCDetailUrl();

 private:
  Value channelRecord() const;

  GlobalState& gt_;
  LineSink& log_;
  PackageHosts hosts_;
  std::function<int()> channelId_;
  std::function<std::int64_t(std::int64_t, std::int64_t)> random_;
  Value ipConfigList_;
  std::function<Value()> book_;
  std::string channelUrl_;
};

}  // namespace felt
