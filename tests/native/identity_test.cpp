/*
 * Checks the app and device facts that Identity reads from a scripted host: which are cached,
 * which fall back, and which are saved. Each case builds a fresh Device, so no cached answer leaks
 * into the next one. A test scripts answers by host method name, queries the identity, and then
 * compares the returned value, the GlobalState field and the number of recorded host calls. The
 * client mark goes one step further, since it must also be readable through a second UserDefault
 * opened on the same files.
 */
#include "native/identity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

std::string hostMethod(const std::string& method) {
  return std::string(host::kActivity) + "." + method;
}

class RecordingSink final : public LineSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

// Wires an Identity to a scripted host, a hand-driven clock and a fixed random seed, so that runs
// repeat exactly. Members are built in the order they are declared: identity takes references to
// the ones above it and therefore has to stay last.
struct Device {
  explicit Device(TargetPlatform platform) : gt({1334, 750}, platform) {
    gt.defaultPackageName = "org.felt.cards";
  }

  std::size_t asked(const std::string& method) const { return host.callsTo(hostMethod(method)).size(); }

  test::TempDir dir;
  FileUtils files{dir.dir(), dir.dir()};
  RecordingSink log;
  UserDefault store{files, log};
  ScriptedHost host;
  ManualClock clock;
  Random random{7};
  GlobalState gt;
  Identity identity{gt, host, store, log, clock, random};
};

// Pairs a host method with the query that calls it and the GlobalState field that caches its
// answer. The fallback is what the query returns when the host gives nothing, on Android as well
// as elsewhere.
struct CachedQuery {
  const char* method;
  std::function<std::string(Identity&)> query;
  std::function<std::string(const GlobalState&)> field;
  std::string desktopFallback;
};

// Only the package name has a fallback with text in it, the defaultPackageName that Device sets;
// the others fall back to an empty string.
const CachedQuery kCachedQueries[] = {
    {"getClientVersion", [](Identity& i) { return i.getClientVersion(); },
     [](const GlobalState& gt) { return gt.clientVersion; }, ""},
    {"getAppName", [](Identity& i) { return i.getAppName(); },
     [](const GlobalState& gt) { return gt.appName; }, ""},
    {"getCurrentPackageName", [](Identity& i) { return i.getPackageName(); },
     [](const GlobalState& gt) { return gt.packageName; }, "org.felt.cards"},
    {"getDeviceBrand", [](Identity& i) { return i.getDeviceBrand(); },
     [](const GlobalState& gt) { return gt.deviceBrand; }, ""},
    {"getSystemModel", [](Identity& i) { return i.getSystemModel(); },
     [](const GlobalState& gt) { return gt.systemModel; }, ""},
};

TEST(Identity, AndroidAnswersAreCachedAndTheHostAskedOnce) {
  for (const auto& q : kCachedQueries) {
    Device device(TargetPlatform::Android);
    device.host.answerText(hostMethod(q.method), "answer-of-" + std::string(q.method));
    EXPECT_EQ(q.query(device.identity), "answer-of-" + std::string(q.method)) << q.method;
    // The host would now answer differently, so the old text in the next query can only come from
    // the cache.
    device.host.answerText(hostMethod(q.method), "changed");
    EXPECT_EQ(q.query(device.identity), "answer-of-" + std::string(q.method)) << q.method;
    EXPECT_EQ(q.field(device.gt), "answer-of-" + std::string(q.method)) << q.method;
    EXPECT_EQ(device.asked(q.method), 1u) << q.method;
  }
}

// No answer is scripted here, so each host call fails. A fallback must not be stored: the field
// stays empty, even for the package name, and the second query asks the host again, giving two
// calls.
TEST(Identity, FailedHostCallsGiveTheFallbackAndAreAskedAgain) {
  for (const auto& q : kCachedQueries) {
    Device device(TargetPlatform::Android);
    EXPECT_EQ(q.query(device.identity), q.desktopFallback) << q.method;
    EXPECT_EQ(q.query(device.identity), q.desktopFallback) << q.method;
    EXPECT_EQ(q.field(device.gt), "") << q.method;
    EXPECT_EQ(device.asked(q.method), 2u) << q.method;
  }
}

TEST(Identity, OffAndroidEveryQueryGivesItsFallbackAndNoHostIsAsked) {
  for (TargetPlatform platform : {TargetPlatform::Linux, TargetPlatform::IPhone}) {
    Device device(platform);
    for (const auto& q : kCachedQueries) EXPECT_EQ(q.query(device.identity), q.desktopFallback) << q.method;
    EXPECT_EQ(device.gt.packageName, "") << "the default package name is not cached";
    EXPECT_EQ(device.identity.getChannelId(), 0);
    // The repeated query must not reach the host either; the empty call list below covers both.
    EXPECT_EQ(device.identity.getChannelId(), 0);
    EXPECT_EQ(device.identity.getKeyHash(), "nil");
    EXPECT_EQ(device.identity.getDeviceBoardName(), "");
    EXPECT_EQ(device.identity.getDeviceBootLoader(), "");
    EXPECT_EQ(device.identity.getBaseband_Ver(), "");
    EXPECT_EQ(device.identity.getPhoneMccAndMnc(), std::nullopt);
    EXPECT_EQ(device.identity.getMetaData("UNI_ID"), Value(""));
    EXPECT_EQ(device.identity.getPackFacebookId(), "");
    device.identity.getVersionCodeAndName();
    EXPECT_TRUE(device.host.calls().empty());
  }
}

// The whole text has to be one decimal number that fits an int, with spaces around it allowed. So
// " 7 " gives 7, while "12ab", "1.5" and the fourteen-digit number give 0.
TEST(Identity, ChannelIdIsTheDecimalAnswerAndAnythingElseIsChannelZero) {
  struct Case {
    std::string answer;
    int channelId;
  } cases[] = {{"10049", 10049}, {" 7 ", 7}, {"12ab", 0}, {"", 0}, {"99999999999999", 0}, {"1.5", 0}};
  for (const auto& c : cases) {
    Device device(TargetPlatform::Android);
    device.host.answerText(hostMethod("getChannelId"), c.answer);
    EXPECT_EQ(device.identity.getChannelId(), c.channelId) << c.answer;
    EXPECT_EQ(device.gt.channelId, c.channelId) << c.answer;
    device.identity.getChannelId();
    // Zero doubles as "not known yet". After "10049" the second query is served from gt.channelId
    // and the host has seen one call; after "12ab" the field is still 0, so the host is asked
    // twice.
    EXPECT_EQ(device.asked("getChannelId"), c.channelId ? 1u : 2u) << c.answer;
  }
}

// Keeps two kinds of absence apart: a call that succeeds with a nil value reads as the text "nil",
// while a call that fails reads as an empty string.
TEST(Identity, MetadataEntriesAbsentOnTheHostReadAsNil) {
  Device device(TargetPlatform::Android);
  device.host.answer(hostMethod("getMetaData"), [](const std::vector<NativeArg>& args) {
    if (args.size() == 1 && args[0].asText() == "FB_ID") return NativeResult{true, Value("1234")};
    return NativeResult{true, Value()};
  });
  EXPECT_EQ(device.identity.getPackFacebookId(), "1234");
  EXPECT_EQ(device.identity.getPackFacebookSecret(), "nil");
  EXPECT_EQ(device.identity.getPackUniIdStr(), "nil");
  // A nil key is answered without the host, which is why the count below is three, one for each
  // getPack query above.
  EXPECT_EQ(device.identity.getMetaData(Value()), Value(""));
  EXPECT_EQ(device.asked("getMetaData"), 3u);

  // With the scripted answer gone the call itself fails, so the same entry that read "nil" now
  // reads as empty.
  device.host.forget(hostMethod("getMetaData"));
  EXPECT_EQ(device.identity.getPackUniIdStr(), "");
}

// On Android a non-empty android id is the mark itself. Otherwise the mark is a two-letter
// platform prefix, ten digits and a number from 1000 to 9999.
TEST(Identity, ClientMarkIsBuiltOnceAndThenAlwaysTheSavedOne) {
  struct Case {
    TargetPlatform platform;
    std::string androidId;
    std::string pattern;
  } cases[] = {
      {TargetPlatform::Android, "", "KA[0-9]{10}[1-9][0-9]{3}"},
      {TargetPlatform::Android, "a1b2c3d4e5f6", "a1b2c3d4e5f6"},
      {TargetPlatform::IPad, "", "KI[0-9]{10}[1-9][0-9]{3}"},
      {TargetPlatform::Linux, "", "KZ[0-9]{10}[1-9][0-9]{3}"},
  };
  for (const auto& c : cases) {
    Device device(c.platform);
    device.host.answerText(hostMethod("getAndroidId"), c.androidId);
    std::string mark = device.identity.getDeviceImei();
    EXPECT_THAT(mark, ::testing::MatchesRegex(c.pattern));
    // Position 2 skips the prefix, so the ten digits are compared exactly; only the last four are
    // left to the pattern.
    EXPECT_EQ(mark.substr(2, 10), c.androidId.empty() ? "1796083200" : c.androidId.substr(2, 10));

    // Both the host's answer and the clock change before the second query, so an equal mark shows
    // that it was kept and not built again.
    device.host.answerText(hostMethod("getAndroidId"), "appeared-later");
    device.clock.advance(100);
    EXPECT_EQ(device.identity.getDeviceImei(), mark);
    // A second store on the same files stands in for the next start of the app and proves that the
    // mark was written out, not just held in memory.
    UserDefault nextRun(device.files, device.log);
    EXPECT_EQ(nextRun.getStringForKey(SaveKeyDef::SAVEKEY_IMEI), mark);
  }
}

// The hook is swapped on a live Identity, so the number must be worked out on each call and never
// cached. An unset hook counts as no simulator.
TEST(Identity, PlatformNumberFollowsTheSimulatorTestInstalledAtCallTime) {
  Device device(TargetPlatform::Android);
  EXPECT_EQ(device.identity.getPlatformNumber(), 0);
  device.identity.getIsSimulator = [] { return true; };
  EXPECT_EQ(device.identity.getPlatformNumber(), -1);
  device.identity.getIsSimulator = nullptr;
  EXPECT_EQ(device.identity.getPlatformNumber(), 0);
}

// Versions are compared character by character, not number by number. "1.1.10" sorts below "1.1.2"
// because '1' is less than '2' at the fifth character, so it is not asked, while "1.1.2" itself
// passes.
TEST(Identity, VersionCodeAndNameIsAskedOnlyFromVersionsAtOrAboveTheGateAsText) {
  struct Case {
    std::string version;
    std::size_t asked;
  } cases[] = {{"1.1.10", 0}, {"1.1.1", 0}, {"1.1.2", 1}, {"1.2.0", 1}};
  for (const auto& c : cases) {
    Device device(TargetPlatform::Android);
    device.host.answerText(hostMethod("getClientVersion"), c.version);
    device.host.answerText(hostMethod("getVersionCodeAndName"), "12,1.1.2");
    device.identity.getVersionCodeAndName();
    EXPECT_EQ(device.asked("getVersionCodeAndName"), c.asked) << c.version;
  }
}

}  // namespace
}  // namespace felt
