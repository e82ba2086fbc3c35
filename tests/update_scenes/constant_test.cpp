/*
 * Checks the package, version and configuration addresses that Constant builds from two base URLs
 * and a channel number. Channels 2 and 1 use OSS_URL with the folders release and debug; the other
 * channels tried use OSS_AWS_URL with the number itself as the folder.
 */
#include "update/constant.h"

#include <gtest/gtest.h>

namespace felt {
namespace {

TEST(Constant, LaysOutTheServerByChannel) {
  struct Case {
    int channel;
    const char* package;
    const char* version;
    const char* config;
  } cases[] = {
      {10049, "https://cdn.test/f/10049/login/login.zip", "https://cdn.test/f/10049/login/login.version",
       "https://cdn.test/f/10049/config"},
      {2, "https://oss.test/f/release/login/login.zip", "https://oss.test/f/release/login/login.version",
       "https://oss.test/f/release/config"},
      {1, "https://oss.test/f/debug/login/login.zip", "https://oss.test/f/debug/login/login.version",
       "https://oss.test/f/debug/config"},
      {0, "https://cdn.test/f/0/login/login.zip", "https://cdn.test/f/0/login/login.version",
       "https://cdn.test/f/0/config"},
  };
  Value settings = Value::table();
  settings.set("OSS_URL", "https://oss.test/f");
  settings.set("OSS_AWS_URL", "https://cdn.test/f");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    // Channel 0 gets no special treatment and yields the folder "0". The callback refers to the
    // loop's case, so the object must not outlive this iteration.
    Constant constant = Constant::fromSettings(settings, [&] { return c.channel; });
    EXPECT_EQ(constant.getPackageUrl("login"), c.package);
    EXPECT_EQ(constant.getVersionUrl("login"), c.version);
    EXPECT_EQ(constant.getConfigUrl(), c.config);
  }
}

}  // namespace
}  // namespace felt
