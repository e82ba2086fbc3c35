/*
 * Checks the click record kept as JSON in the user defaults, and the tracking events handed to the
 * native host. The record tests call dealClicksData on a ClickStore and read the stored text back.
 * The event tests build an Analytics on a ScriptedHost and compare the calls the host recorded.
 * The channel index ties in with the events: it decides which token of a configured list is sent.
 * Each test builds its own store or rig, so counts and calls start from nothing.
 */
#include "native/analytics.h"

#include <gtest/gtest.h>

#include "base/json.h"
#include "core/global_state.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/scripted_host.h"
#include "platform/user_default.h"
#include "session/session_rig.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// The division drops the remainder: 19999 still gives 1 and 20000 is the first to give 2. Channel
// 0 would give 0 and is raised to 1.
TEST(ChannelIndex, DividesByTenThousandWithZeroCountedAsOne) {
  struct Case {
    std::int64_t channelId;
    std::int64_t index;
  } cases[] = {{0, 1}, {10049, 1}, {19999, 1}, {20000, 2}, {29999, 2}, {30001, 3}};
  for (const Case& c : cases) EXPECT_EQ(getChannelIndex(c.channelId), c.index) << c.channelId;
}

// The order of the fields matters: files needs the directory, and store needs files and log, so
// each is built after what it uses.
struct ClickStore {
  test::TempDir dir;
  test::KeptLines log;
  FileUtils files{dir.dir(), dir.dir()};
  UserDefault store{files, log};
  ManualClock clock;

  // Missing or malformed text gives an empty Value, so a test fails on its expectation and not on
  // the parsing.
  Value record() const { return parseJson(store.getStringForKey(kClicksDataKey)).value_or(Value()); }
};

TEST(ClickRecord, CountsGamesAndProductsAcrossCalls) {
  ClickStore s;
  dealClicksData(s.store, s.clock, s.log, 77, 1004, 3);
  dealClicksData(s.store, s.clock, s.log, 77, 1004, 3);
  s.clock.advance(10.6);
  // No product is given here, so the game's count rises to 3 while product 3 stays at 2, and no
  // "-1" entry may appear for the absent product.
  dealClicksData(s.store, s.clock, s.log, 78, 1004);
  Value r = s.record();
  EXPECT_EQ(r.get("1004").get("number").asInteger(), 3);
  EXPECT_EQ(r.get("1004").get("3").get("number").asInteger(), 2);
  EXPECT_FALSE(r.get("1004").get("-1").isTable());
  EXPECT_EQ(r.get("uid").asInteger(), 78);
  // The clock moved 10.6 seconds but the date holds whole seconds, so only 10 are added. The date
  // and uid are those of the last call.
  EXPECT_EQ(r.get("date").asInteger(), static_cast<std::int64_t>(ManualClock::kDefaultStart) + 10);
}

TEST(ClickRecord, NilGameCountsNothing) {
  ClickStore s;
  dealClicksData(s.store, s.clock, s.log, 77, Value(), 3);
  // Not even an empty record may be written.
  EXPECT_FALSE(s.store.hasKey(kClicksDataKey));
}

TEST(ClickRecord, AStoredRecordThatIsNotJsonIsReplacedWithOneLogLine) {
  ClickStore s;
  s.store.setStringForKey(kClicksDataKey, "{not json");
  dealClicksData(s.store, s.clock, s.log, 77, 1005);
  EXPECT_EQ(s.record().get("1005").get("number").asInteger(), 1);
  EXPECT_TRUE(s.log.contains("not a JSON object"));
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// Analytics reads the channel through a lambda that holds this, so a rig must stay where it was
// built.
struct AnalyticsRig {
  explicit AnalyticsRig(TargetPlatform platform, std::int64_t channel = 10049)
      : gt(Size{1334, 750}, platform), channelId(channel) {
    host.answerBool("org/felt/app/AppActivity.doAppsFlyerTrackEvent", true);
    host.answerBool("org/felt/app/AppActivity.adEvent", true);
    host.answerBool("org/felt/app/AppActivity.adEventRevenue", true);
    Value settings = Value::table();
    // Two tokens in each list serve the channel indexes 1 and 2; index 3 finds none.
    settings.set("adEventUpdateTokens", Value::list({"aaa111", "bbb222"}));
    settings.set("adEventUpdateFailNetworkTokens", Value::list({"ccc333", "ddd444"}));
    settings.set("adEventUpdateFailDownloadTokens", Value::list({"eee555", "fff666"}));
    analytics = std::make_unique<Analytics>(
        gt, host, log, [this] { return channelId; }, [](const Value&) { return Value("google"); },
        UpdateEventTokens::fromSettings(settings));
  }
  // Flattens each host call to its method and arguments joined by colons, such as
  // "adEvent:aaa111", leaving the class name out.
  std::vector<std::string> sent() const {
    std::vector<std::string> out;
    for (const auto& call : host.calls()) {
      std::string line = call.methodName;
      for (const NativeArg& a : call.args) line += ":" + a.asText();
      out.push_back(line);
    }
    return out;
  }

  GlobalState gt;
  ScriptedHost host;
  test::KeptLines log;
  std::int64_t channelId;
  // Declared last so that it is destroyed before the state, host and log it was given.
  std::unique_ptr<Analytics> analytics;
};

// Channel 20001 has index 2 and takes the second token of each list. Channel 30001 has index 3,
// beyond both tokens, so nothing is sent and the log says why.
TEST(UpdateEvents, PickTheTokenOfTheChannelIndex) {
  struct Case {
    std::int64_t channel;
    std::vector<std::string> sent;
  } cases[] = {
      {10049, {"adEvent:aaa111", "adEvent:ccc333", "adEvent:eee555"}},
      {0, {"adEvent:aaa111", "adEvent:ccc333", "adEvent:eee555"}},
      {20001, {"adEvent:bbb222", "adEvent:ddd444", "adEvent:fff666"}},
      {30001, {}},
  };
  for (const Case& c : cases) {
    AnalyticsRig rig(TargetPlatform::Android, c.channel);
    rig.analytics->adEventUpdate();
    rig.analytics->adEventUpdateFailNetwork();
    rig.analytics->adEventUpdateFailDownload();
    EXPECT_EQ(rig.sent(), c.sent) << c.channel;
    EXPECT_EQ(rig.log.contains("the event token is empty"), c.sent.empty()) << c.channel;
  }
}

TEST(TrackingEvents, GoToTheHostOnAndroidOnly) {
  AnalyticsRig android(TargetPlatform::Android);
  EXPECT_TRUE(android.analytics->doAppsFlyerTrackEvent("FirstPay_10049", "userPay:1"));
  android.analytics->adEventRevenue(Value(), 99.5);
  ASSERT_EQ(android.sent().size(), 2u);
  EXPECT_EQ(android.host.calls()[0].args[1].asText(), "userPay:1");
  // A nil token does not stop a revenue event: it reaches the host as empty text.
  EXPECT_EQ(android.host.calls()[1].args[0].asText(), "");
  EXPECT_FLOAT_EQ(android.host.calls()[1].args[1].asFloat(), 99.5f);

  AnalyticsRig desktop(TargetPlatform::Linux);
  EXPECT_FALSE(desktop.analytics->doAppsFlyerTrackEvent("FirstPay_10049", "userPay:1"));
  desktop.analytics->adEvent(Value(""));
  desktop.analytics->adEventRevenue(Value("tok"), 1);
  EXPECT_TRUE(desktop.sent().empty());
  // The complaint about an empty token is logged even on a platform where no event is sent. It
  // comes from the adEvent call, as the revenue call has a token.
  EXPECT_TRUE(desktop.log.contains("the event token is empty"));
}

}  // namespace
}  // namespace felt
