/*
 * Checks the shared state object in two steps: window facts and platform predicates follow from
 * the constructor arguments, and a parsed JSON table of build settings is then copied onto its
 * fields. The settings cases share a fixture with one Android state and a recording sink. One
 * apply call can therefore be judged by its returned flag, the fields it changed and the lines it
 * logged.
 */
#include "core/global_state.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "support/recording_sink.h"

namespace felt {
namespace {

TEST(GlobalState, WindowFactsAreFixedAtConstruction) {
  GlobalState gt({1334, 750}, TargetPlatform::Linux);
  EXPECT_EQ(gt.winSize, Size(1334, 750));
  // Half of each side: 1334 / 2 = 667 and 750 / 2 = 375.
  EXPECT_EQ(gt.winCenter, Vec2(667, 375));
}

TEST(GlobalState, PlatformTests) {
  struct Case {
    TargetPlatform platform;
    bool android;
    bool ios;
  } cases[] = {
      {TargetPlatform::Android, true, false}, {TargetPlatform::IPhone, false, true},
      {TargetPlatform::IPad, false, true},    {TargetPlatform::Windows, false, false},
      {TargetPlatform::Mac, false, false},    {TargetPlatform::Linux, false, false},
  };
  for (const auto& c : cases) {
    GlobalState gt({1334, 750}, c.platform);
    EXPECT_EQ(gt.isAndroidPlatform(), c.android) << static_cast<int>(c.platform);
    EXPECT_EQ(gt.isIOSPlatform(), c.ios) << static_cast<int>(c.platform);
  }
}

class BuildSettings : public ::testing::Test {
 public:
  // The text must be valid JSON, since the parse result is dereferenced directly; a wrong shape,
  // such as a bare string, is fine.
  bool apply(const std::string& json) { return applyBuildSettings(gt, *parseJson(json), log); }

  GlobalState gt{{1334, 750}, TargetPlatform::Android};
  test::RecordingSink log;
};

TEST_F(BuildSettings, KnownKeysFillTheirFieldsAndOthersGoToExtra) {
  EXPECT_TRUE(apply(R"({"debugMode": true, "customer": "+10000000000", "maxLogNum": 7,
      "debugChannelApk": {"useDebug": true, "channelId": 42, "appName": "Edition"},
      "updateHost": "http://127.0.0.1:9000/", "facebookKey": "s3cret"})"));
  EXPECT_TRUE(gt.debugMode);
  EXPECT_EQ(gt.customer, "+10000000000");
  EXPECT_EQ(gt.maxLogNum, 7);
  EXPECT_TRUE(gt.debugChannelApk.useDebug);
  EXPECT_EQ(gt.debugChannelApk.channelId, 42);
  EXPECT_EQ(gt.debugChannelApk.appName, "Edition");
  EXPECT_EQ(gt.facebookKey, "s3cret");
  // An unknown key is no error: it lands in extra under its own name, and apply still returns true
  // without logging.
  EXPECT_EQ(gt.extra.get("updateHost"), Value("http://127.0.0.1:9000/"));
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(BuildSettings, WrongKindsKeepTheDefaultWithALineThatHidesTheValue) {
  EXPECT_FALSE(apply(R"({"debugMode": "yes", "maxLogNum": 2.5, "facebookKey": 12345,
      "MASK_LAYER_OPACITY": 99999999999, "debugChannelApk": {"channelId": "x"}})"));
  EXPECT_FALSE(gt.debugMode);
  EXPECT_EQ(gt.maxLogNum, 5);
  EXPECT_EQ(gt.facebookKey, "");
  EXPECT_EQ(gt.MASK_LAYER_OPACITY, 160);
  EXPECT_EQ(gt.debugChannelApk.channelId, 10049);
  // One line for each refused setting, the nested channelId included; a bad entry does not stop
  // the ones after it.
  ASSERT_EQ(log.lines.size(), 5u);
  for (const auto& line : log.lines) EXPECT_EQ(line.find("12345"), std::string::npos) << line;
}

TEST_F(BuildSettings, NonTableSettingsChangeNothing) {
  // The raw string holds a JSON string, not an object, so the whole input is refused with a single
  // line.
  EXPECT_FALSE(apply(R"("debugMode")"));
  EXPECT_FALSE(gt.debugMode);
  EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace felt
