/*
 * Picks proxy addresses and builds back-end URLs for the current channel. The address book is
 * either a table held here or one fetched through a function, and channelRecord() picks the
 * channel's row from it. That row supplies both the random proxy pick and the base URL, which
 * getChannelUrl() caches for the endpoint builders. The single-proxy address comes from the
 * configured hosts instead and needs no book.
 */
#include "net/cc_package_define.h"

namespace felt {

PackageHosts PackageHosts::fromSettings(const Value& settings) {
  return {settings["proxyPublishHost"].asText(), settings["proxyTestHost"].asText(),
          settings["externalPayHost"].asText()};
}

CCPackageDefine::CCPackageDefine(GlobalState& gt, LineSink& log, PackageHosts hosts,
                                 std::function<int()> channelId,
                                 std::function<std::int64_t(std::int64_t, std::int64_t)> random)
    : gt_(gt),
      log_(log),
      hosts_(std::move(hosts)),
      channelId_(std::move(channelId)),
      random_(std::move(random)) {}

// Clearing book_ is needed because ipConfigList() prefers it whenever it is set, so a leftover
// function would hide the new table.
void CCPackageDefine::setIpConfigList(Value ipConfigListTmp) {
  ipConfigList_ = std::move(ipConfigListTmp);
  book_ = nullptr;
}

void CCPackageDefine::shareIpConfigList(std::function<Value()> book) {
  ipConfigList_ = Value();
  book_ = std::move(book);
}

// Channel 7 reads row "c7"; when that is not a table, the row named by kFallbackRow is used. That
// row is not checked here, so callers test the field they take from the result.
Value CCPackageDefine::channelRecord() const {
  const Value book = ipConfigList();
  Value row = book["c" + std::to_string(channelId_())];
  if (!row.isTable()) row = book[kFallbackRow];
  return row;
}

AddressRecord CCPackageDefine::getLoginServer() const {
  return {gt_.usePublish ? hosts_.publishProxyHost : hosts_.testProxyHost, kLoginServerPort};
}

std::optional<std::pair<AddressRecord, std::int64_t>> CCPackageDefine::getLoginServerEx() {
  Value list = channelRecord()["ip"];
  std::int64_t count = list.isTable() ? static_cast<std::int64_t>(list.asTable()->length()) : 0;
  if (count == 0) {
    log_.line("address book has no proxy address for channel " + std::to_string(channelId_()));
    return std::nullopt;
  }
  // Positions in the book's list count from 1, so both bounds are valid entries; the check above
  // ensures count is at least 1.
  std::int64_t pick = random_(1, count);
  Value entry = list[pick];
  // Ports arrive as text; a number in a hand-written book reads the same.
  return std::pair{AddressRecord{entry["ip"].toText(), entry["port"].toText()}, pick};
}

AddressRecord CCPackageDefine::getLoginServerExt(const std::optional<AddressRecord>&) {
  log_.line("------------->>> 当前是自动切换ip模式...");
  auto picked = getLoginServerEx();
  // An empty record, with neither ip nor port, tells the caller that nothing was picked;
  // getLoginServerEx has already logged why.
  if (!picked) return {};
  log_.line("ip: " + picked->first.ip);
  log_.line("port: " + picked->first.port);
  return picked->first;
}

std::string CCPackageDefine::getChannelUrl() {
  // Only a non-empty URL ends the lookup, so a failed one is tried again at the next call. Once it
  // is filled, later book or channel changes do not alter the base URL.
  if (!channelUrl_.empty()) return channelUrl_;
  Value url = channelRecord()["url"];
  if (!url.isText()) {
    log_.line("address book has no back-end url for channel " + std::to_string(channelId_()));
    return "";
  }
  channelUrl_ = url.asText();
  return channelUrl_;
}

std::string CCPackageDefine::getHeadUploadUrl() {
  return getChannelUrl() + "/adminBackend/v1/upload/img";
}
std::string CCPackageDefine::getCredentialsUploadUrl() {
  return getChannelUrl() + "/adminBackend/v2/upload/kyc";
}
std::string CCPackageDefine::getServiceDataUrl() {
  return getChannelUrl() + "/adminBackend/v1/customer/list?channel=" + std::to_string(channelId_());
}
std::string CCPackageDefine::getShopBuzzyUrlForUPI() {
  return getChannelUrl() + "/adminBackend/v2/mpurse/pay";
}
std::string CCPackageDefine::getPushClicksUrl() {
  return getChannelUrl() + "/adminBackend/v1/game/click";
}
std::string CCPackageDefine::getShopViewConfigUrl() {
  return getChannelUrl() + "/adminBackend/v1/game/configTop";
}
std::string CCPackageDefine::getBankConfigUrl() {
  return getChannelUrl() + "/adminBackend/v2/channel/config";
}
std::string CCPackageDefine::getKYCCardInfoUrl() {
  return getChannelUrl() + "/adminBackend/v2/kyc/info";
}
std::string CCPackageDefine::getKYCDetailUrl() {
  return getChannelUrl() + "/adminBackend/v2/kyc/detail";
}

std::string CCPackageDefine::getShopBuyUrlNew(std::string_view payId) {
  // The %s places are returned unfilled, in the order uid, amount, token. An id that matches no
  // entry gives "".
  const NewPayIdList& ids = gt_.newPayIdList;
  if (payId == ids.dockpay) return getChannelUrl() + "/adminBackend/v1/pay/order";
  if (payId == ids.wintecpay) return getChannelUrl() + "/adminBackend/v2/wintec/pay";
  if (payId == ids.razor)
    return getChannelUrl() + "/adminBackend/v2/razorpayOne/pay?uid=%s&amount=%s&top_id=0&token=%s";
  // The one branch built on the external host, so it works without an address book.
  if (payId == ids.razorpay) return hosts_.externalPayHost + "/SKY_PAY/?uid=%s&amount=%s&top_id=0&token=%s";
  if (payId == ids.onionPay)
    return getChannelUrl() + "/adminBackend/v2/onionPay/pay?uid=%s&amount=%s&top_id=0&token=%s";
  if (payId == ids.teffmedia) return getChannelUrl() + "/adminBackend/v2/teffMedia/pay";
  return "";
}

}  // namespace felt
