/*
 * Checks how CCPackageDefine turns the current channel and an address book into login addresses
 * and backend URLs. The book maps "c" plus the channel number to a row with an address list and a
 * base URL, and c10000 serves channels that have no row. Fixture supplies the channel, a
 * predictable draw in place of a random one, the log and the global state. The book has to be set
 * before addresses or URLs can be found, and the first base URL found is kept from then on.
 */
#include "net/cc_package_define.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/json.h"

namespace felt {
namespace {

// Copies each line, because a string_view may point at text that is gone by the time the test
// reads it.
class RecordingSink final : public LineSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

const char* kBook = R"({
  "c10049": {"ip": [{"ip": "a.example", "port": "1"}, {"ip": "b.example", "port": "2"},
                    {"ip": "c.example", "port": "3"}],
             "url": "https://b10049.example"},
  "c10000": {"ip": [{"ip": "fallback.example", "port": "30202"}], "url": "https://fallback.example"}
})";

// The object from make() calls back into this Fixture for the channel and for draws, so the
// Fixture must outlive it and stay at the same address.
struct Fixture {
  explicit Fixture(int channel) : channel(channel) { book = *parseJson(kBook); }
  CCPackageDefine make() {
    return CCPackageDefine(
        gt, log, PackageHosts{"publish.example", "test.example", "https://pay.example"},
        [this] { return channel; },
        [this](std::int64_t lo, std::int64_t hi) {
          // Cycles through the inclusive range instead of drawing at random. For a range of 1 to
          // 3, successive draws give 1, 2, 3, 1 and so on, so a few picks cover the whole list.
          std::int64_t v = lo + (draws++ % (hi - lo + 1));
          return v;
        });
  }
  int channel;
  std::int64_t draws = 0;
  GlobalState gt{{1334, 750}, TargetPlatform::Linux};
  RecordingSink log;
  Value book = Value::table();
};

TEST(AddressBook, PicksAmongTheChannelsOwnAddresses) {
  Fixture f(10049);
  auto pkg = f.make();
  pkg.setIpConfigList(f.book);
  std::map<std::string, int> seen;
  for (int i = 0; i < 6; ++i) {
    auto picked = pkg.getLoginServerEx();
    ASSERT_TRUE(picked);
    // The second half of the result is the position in the channel's list. Using it to index the
    // book must lead back to the same address, so callers can rely on it as an index.
    EXPECT_EQ(f.book["c10049"]["ip"][picked->second]["ip"].asText(), picked->first.ip);
    ++seen[picked->first.ip];
  }
  // Six picks over three addresses with the cycling draw reach each address, and none from the
  // fallback row.
  EXPECT_EQ(3u, seen.size());
  EXPECT_EQ("https://b10049.example", pkg.getChannelUrl());
}

TEST(AddressBook, ChannelsWithoutARowUseTheFallbackRow) {
  // Neither c0 nor c12345 is in the book, so both the address and the base URL come from c10000.
  for (int channel : {0, 12345}) {
    Fixture f(channel);
    auto pkg = f.make();
    pkg.setIpConfigList(f.book);
    AddressRecord picked = pkg.getLoginServerExt();
    EXPECT_EQ((AddressRecord{"fallback.example", "30202"}), picked) << channel;
    EXPECT_EQ("https://fallback.example", pkg.getChannelUrl()) << channel;
  }
}

TEST(AddressBook, BaseUrlStaysFixedAfterANewBookWhileAddressesFollowIt) {
  Fixture f(10049);
  auto pkg = f.make();
  pkg.setIpConfigList(f.book);
  // This call does more than check: it is the first successful lookup, and so fixes the base URL
  // that the last line expects to find unchanged.
  ASSERT_EQ("https://b10049.example", pkg.getChannelUrl());
  Value other = *parseJson(R"({"c10049": {"ip": [{"ip": "new.example", "port": "9"}],
                                          "url": "https://new.example"}})");
  // Addresses are looked up in the current book on each call, so they change here although the
  // base URL does not.
  pkg.setIpConfigList(other);
  EXPECT_EQ("new.example", pkg.getLoginServerExt().ip);
  EXPECT_EQ("https://b10049.example", pkg.getChannelUrl());
}

TEST(AddressBook, TheBookIsSharedNotCopied) {
  Fixture f(10049);
  auto pkg = f.make();
  pkg.setIpConfigList(f.book);
  Value onlyOne = Value::table();
  Value entry = Value::table();
  entry.set("ip", "edited.example");
  entry.set("port", "5");
  onlyOne.asTable()->append(entry);
  // Edits the table after it was handed over. A deep copy inside setIpConfigList would still give
  // one of the three old addresses.
  f.book["c10049"].set("ip", onlyOne);
  EXPECT_EQ("edited.example", pkg.getLoginServerExt().ip);
}

TEST(AddressBook, MissingRowsGiveEmptyResultsAndOneLogLine) {
  Fixture f(10049);
  auto pkg = f.make();
  // No book has been set yet, so both lookups fail: one returns an empty optional, the other an
  // empty string, and neither throws.
  EXPECT_FALSE(pkg.getLoginServerEx());
  EXPECT_EQ("", pkg.getChannelUrl());
  pkg.setIpConfigList(f.book);
  // Nothing was cached by the failed look-up.
  EXPECT_EQ("https://b10049.example", pkg.getChannelUrl());
  // At least one line for each of the two failed lookups above.
  EXPECT_GE(f.log.lines.size(), 2u);
}

TEST(AddressBook, SingleProxyAddressFollowsUsePublish) {
  Fixture f(10049);
  auto pkg = f.make();
  // Works without a book: the host comes from PackageHosts, chosen by gt.usePublish, and both
  // hosts share the same port.
  EXPECT_EQ((AddressRecord{"publish.example", "30202"}), pkg.getLoginServer());
  f.gt.usePublish = false;
  EXPECT_EQ((AddressRecord{"test.example", "30202"}), pkg.getLoginServer());
}

TEST(Endpoints, EveryGetterAppendsItsPathToTheChannelBase) {
  Fixture f(10049);
  auto pkg = f.make();
  pkg.setIpConfigList(f.book);
  const std::string b = "https://b10049.example";
  EXPECT_EQ(b + "/adminBackend/v1/upload/img", pkg.getHeadUploadUrl());
  EXPECT_EQ(b + "/adminBackend/v2/upload/kyc", pkg.getCredentialsUploadUrl());
  // The channel number is part of the query, so this address depends on the channel even where two
  // channels share a base URL.
  EXPECT_EQ(b + "/adminBackend/v1/customer/list?channel=10049", pkg.getServiceDataUrl());
  // The exception among these getters: it returns an empty string even though the base URL is
  // known.
  EXPECT_EQ("", pkg.getShopBuyUrl());
  EXPECT_EQ(b + "/adminBackend/v2/mpurse/pay", pkg.getShopBuzzyUrlForUPI());
  EXPECT_EQ(b + "/adminBackend/v1/game/click", pkg.getPushClicksUrl());
  EXPECT_EQ(b + "/adminBackend/v1/game/configTop", pkg.getShopViewConfigUrl());
  EXPECT_EQ(b + "/adminBackend/v2/channel/config", pkg.getBankConfigUrl());
  EXPECT_EQ(b + "/adminBackend/v2/kyc/info", pkg.getKYCCardInfoUrl());
  EXPECT_EQ(b + "/adminBackend/v2/kyc/detail", pkg.getKYCDetailUrl());
}

TEST(Endpoints, PaymentPageByPayId) {
  Fixture f(10049);
  auto pkg = f.make();
  pkg.setIpConfigList(f.book);
  const std::string b = "https://b10049.example";
  // The %s marks are returned unfilled, in the order user id, amount, token, and the caller has to
  // put the values in. Only razorpay uses the external pay host instead of the channel's base URL.
  // The last four ids give an empty string, so a caller must be ready for a payment without a
  // page.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"dockapy", b + "/adminBackend/v1/pay/order"},
      {"wintecpay", b + "/adminBackend/v2/wintec/pay"},
      {"razor", b + "/adminBackend/v2/razorpayOne/pay?uid=%s&amount=%s&top_id=0&token=%s"},
      {"razorpay", "https://pay.example/SKY_PAY/?uid=%s&amount=%s&top_id=0&token=%s"},
      {"onionPay", b + "/adminBackend/v2/onionPay/pay?uid=%s&amount=%s&top_id=0&token=%s"},
      {"teffmedia", b + "/adminBackend/v2/teffMedia/pay"},
      {"upipay", ""},
      {"grePay", ""},
      {"sdk-mpurse", ""},
      {"razorpaySdk", ""},
  };
  for (const auto& [payId, url] : cases) EXPECT_EQ(url, pkg.getShopBuyUrlNew(payId)) << payId;
}

TEST(Endpoints, HostsComeFromTheSettingsTable) {
  // The settings keys differ from the field names: proxyPublishHost fills publishProxyHost, and
  // proxyTestHost fills testProxyHost.
  Value settings = *parseJson(R"({"proxyPublishHost": "p.example", "proxyTestHost": "t.example",
                                  "externalPayHost": "https://x.example"})");
  PackageHosts hosts = PackageHosts::fromSettings(settings);
  EXPECT_EQ("p.example", hosts.publishProxyHost);
  EXPECT_EQ("t.example", hosts.testProxyHost);
  EXPECT_EQ("https://x.example", hosts.externalPayHost);
}

}  // namespace
}  // namespace felt
