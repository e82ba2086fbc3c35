/*
 * Checks when a newer client package is due, how its URL is built for a channel, how the host's
 * progress text becomes a percentage, and how a download passes through the Android host to the
 * scene that shows it. PackageRig wires the package logic to a global state, a scripted host and
 * an installed version, and tests change these after construction to set up a case. Progress takes
 * two steps: fireCallback hands the text to the scripted host, and pump is called before the
 * result is examined.
 */
#include "update/client_package.h"

#include <gtest/gtest.h>

#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "support/recording_sink.h"
#include "ui/ui_rig.h"
#include "update/down_apk_scene.h"

namespace felt {
namespace {

// The same full method name is used to script the host's answer, to look up recorded calls and to
// fire progress.
const std::string kDownloadApk = std::string(host::kActivity) + ".downloadKZApk";

// Only channels 10049 and 88888 have a row here, so tests use other numbers, such as 10050 and
// 10013, for a channel without a package.
struct PackageRig {
  explicit PackageRig(TargetPlatform platform = TargetPlatform::Android) : gt({1334, 750}, platform) {
    Value rows = Value::table();
    rows.set("10049", "felt_cards");
    rows.set("88888", "felt_rummy");
    gt.extra.set(ClientPackage::kApkPathKey, rows);
    gt.extra.set(ClientPackage::kHostKey, "https://dl.test");
    gt.extra.set(ClientPackage::kTestHostKey, "http://test.dl.test");
    gt.channelId = 10049;
    package = std::make_unique<ClientPackage>(gt, host, log, [this] { return installed; });
  }
  GlobalState gt;
  ScriptedHost host;
  test::RecordingSink log;
  std::string installed;
  // Declared last so that it is destroyed first, before the state, host, log and version text its
  // constructor was given.
  std::unique_ptr<ClientPackage> package;
};

TEST(ClientPackage, AnOlderInstalledVersionAsksForTheNewPackage) {
  // The rows vary one condition at a time: 1.1.1 is due on 10049, but not in a Google Play build
  // and not on 10050, which has no row.
  struct Case {
    const char* installed;
    int channel;
    bool googlePlay;
    bool due;
  } cases[] = {
      {"1.1.1", 10049, false, true},  {"1.1.1", 10049, true, false}, {"1.1.2", 10049, false, false},
      {"1.1.10", 10049, false, true},  // plain text order: "1.1.10" sorts before "1.1.2"
      {"1.1.3", 10049, false, false}, {"", 0, false, false},         {"1.1.1", 10050, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.installed) + " on " + std::to_string(c.channel));
    PackageRig r;
    r.installed = c.installed;
    r.gt.channelId = c.channel;
    r.gt.googlePlayApk = c.googlePlay;
    EXPECT_EQ(r.package->hasNewClient(), c.due);
  }
}

TEST(ClientPackage, BuildsTheChannelsPackageUrlOnTheChosenHost) {
  PackageRig r;
  EXPECT_EQ(r.package->getDownloadApkName(), "felt_cards");
  EXPECT_EQ(r.package->getNewApkUrl(), "https://dl.test/download/10049/felt_cards.apk");
  r.gt.usePublish = false;
  EXPECT_EQ(r.package->getNewApkUrl(), "http://test.dl.test/download/10049/felt_cards.apk");
  r.gt.channelId = 10013;
  EXPECT_FALSE(r.package->getDownloadApkName());
  EXPECT_FALSE(r.package->getNewApkUrl());
  // The forced update's file name needs no channel row, so it is still given on 10013.
  EXPECT_EQ(r.package->getForceUpdateApkName(), "kz0928.apk");
}

TEST(ClientPackage, ConvertsHostProgressToOneDecimalCutDown) {
  // The first number is divided by the second and cut, not rounded: 2 of 3 is 66.66…, shown as
  // 66.6. A total of 0 gives 0, the third field may be any text, and a wrong field count or a
  // non-number in front gives no value.
  struct Case {
    const char* text;
    std::optional<double> percent;
  } cases[] = {
      {"1,3,0", 33.3},           {"2,3,0", 66.6},         {"0,7,x", 0.0},
      {"3,3,1", 100.0},          {"5,0,0", 0.0},          {"1,3", std::nullopt},
      {"1,3,0,0", std::nullopt}, {"a,3,0", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::optional<double> got = ClientPackage::progressPercent(c.text);
    ASSERT_EQ(got.has_value(), c.percent.has_value());
    if (got) {
      EXPECT_DOUBLE_EQ(*got, *c.percent);
    }
  }
}

TEST(ClientPackage, DownloadsThroughTheHostOnAndroidOnly) {
  PackageRig desktop(TargetPlatform::Linux);
  EXPECT_FALSE(desktop.package->downloadApk("https://dl.test/a.apk", "kz0928.apk", [](double) {}));
  EXPECT_TRUE(desktop.host.calls().empty());

  PackageRig r;
  EXPECT_FALSE(r.package->downloadApk("https://dl.test/a.apk", "kz0928.apk", {})) << "no host answers";
  r.host.answer(kDownloadApk, NativeResult{true, Value()});
  std::vector<double> seen;
  ASSERT_TRUE(
      r.package->downloadApk("https://dl.test/a.apk", "kz0928.apk", [&](double p) { seen.push_back(p); }));
  const auto calls = r.host.callsTo(kDownloadApk);
  // The attempt no host answered was recorded too, so the accepted call is the second one,
  // calls[1].
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].args[0].asText(), "https://dl.test/a.apk");
  EXPECT_EQ(calls[1].args[1].asText(), "kz0928.apk");
  // The unreadable text in the middle must be skipped without a call to the listener and without
  // ending the progress.
  for (const char* text : {"1,3,0", "bad", "2,3,0"}) r.host.fireCallback(kDownloadApk, text);
  r.host.pump();
  EXPECT_EQ(seen, (std::vector<double>{33.3, 66.6}));
}

TEST(DownApkScene, ShowsTheDownloadsProgressWithOneDecimal) {
  test::UiRig ui;
  PackageRig r;
  // The answer has to be scripted before the scene exists, because the download has already been
  // started when create returns.
  r.host.answer(kDownloadApk, NativeResult{true, Value()});
  auto scene = DownApkScene::create(ui.ui, *r.package, [] {
    return std::optional<ApkDownload>(ApkDownload{"https://dl.test/felt.apk", "kz0928.apk"});
  });
  ASSERT_TRUE(scene->label() && scene->bar());
  EXPECT_EQ(scene->label()->getString(), "0%");
  r.host.fireCallback(kDownloadApk, "1,3,0");
  r.host.pump();
  EXPECT_EQ(scene->label()->getString(), "33.3%");
  EXPECT_FLOAT_EQ(scene->bar()->getPercent(), 33.3f);
}

}  // namespace
}  // namespace felt
