/*
 * Loads the two settings files kept in the source tree and passes them through the same readers
 * the program uses, so an empty or malformed value fails here and not at run time. Both files must
 * satisfy the form checks; the development file must also point its addresses at loopback.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sstream>

#include "app/settings_file.h"
#include "native/analytics.h"
#include "native/social.h"
#include "net/cc_package_define.h"
#include "web/location_by_google_api.h"

namespace felt {
namespace {

// A file that fails to load records a failure and yields a nil value, so the caller goes on and
// the remaining checks still run without touching an empty optional.
Value shipped(const char* file) {
  const auto path = std::filesystem::path(FELT_SOURCE_DIR) / "settings" / file;
  std::string error;
  std::optional<Value> settings = loadSettingsFile(path.string(), error);
  EXPECT_TRUE(settings) << error;
  return settings.value_or(Value());
}

// Empty text gives false, since a loop over no characters would otherwise accept a missing value.
bool allOf(const std::string& text, bool (*allowed)(char)) {
  for (char c : text) {
    if (!allowed(c)) return false;
  }
  return !text.empty();
}

TEST(ShippedSettings, EveryLayerSettingHasAValueOfItsForm) {
  for (const char* file : {"felt.json", "dev.json"}) {
    SCOPED_TRACE(file);
    const Value settings = shipped(file);
    const PackageHosts hosts = PackageHosts::fromSettings(settings);
    EXPECT_FALSE(hosts.publishProxyHost.empty());
    EXPECT_FALSE(hosts.testProxyHost.empty());
    EXPECT_FALSE(hosts.externalPayHost.empty());
    EXPECT_FALSE(SocialSettings::fromSettings(settings).sharePageUrl.empty());

    const GeolocationSettings geolocation = GeolocationSettings::fromSettings(settings);
    // Length and alphabet are checked apart, because allOf accepts any length above zero.
    EXPECT_EQ(geolocation.apiKey.size(), 39u);
    EXPECT_TRUE(allOf(geolocation.apiKey,
                      [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }));

    const UpdateEventTokens tokens = UpdateEventTokens::fromSettings(settings);
    // Pointers are listed so that the tables are visited in place and not copied.
    for (const auto* table : {&tokens.started, &tokens.failNetwork, &tokens.failDownload}) {
      for (const std::string& token : *table) {
        EXPECT_EQ(token.size(), 6u) << token;
        EXPECT_TRUE(allOf(token, [](char c) {
          // The cast is needed: the character functions are undefined for negative values, which a
          // plain char can hold.
          return std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c));
        })) << token;
      }
    }
    // The payment sheet refuses values that would add or change options.
    for (const char* key : {"razorpayMerchantName", "razorpayLogoUrl"}) {
      const std::string value = settings.get(key).asText();
      EXPECT_FALSE(value.empty()) << key;
      // The argument is a set of characters, so either one at any position fails the value: "a,b"
      // and "a=b" are both refused.
      EXPECT_EQ(value.find_first_of(",="), std::string::npos) << key;
    }
  }
}

TEST(ShippedSettings, DevelopmentAddressesAreTheDevServerOnLoopback) {
  const Value settings = shipped("dev.json");
  for (const char* key : {"geolocationServiceBase", "externalPayHost", "sharePageUrl", "razorpayLogoUrl",
                          "OSS_URL", "OSS_AWS_URL", "apkDownloadHost", "apkDownloadTestHost"}) {
    // With a start position of 0 the search can match only at index 0, which makes it a prefix
    // test. An address holding the same text further on gives npos and fails.
    EXPECT_EQ(settings.get(key).asText().rfind("http://127.0.0.1:8765", 0), 0u) << key;
  }
}

}  // namespace
}  // namespace felt
