#include <zip.h>

#include <fstream>
#include <future>

#include "update_fixture.h"

namespace felt {
namespace {

using Event = HotUpdate::Event;

struct HotUpdateFixture : ::testing::Test {
  test::TempDir served;    // what the update server offers
  test::TempDir writable;  // the client's writable directory
  test::TempDir sources;   // module sources before packing
  SigningKeyPair keys = makeSigningKeyPair();
  test::UpdateServer server{served.path().string()};
  test::Lines log;
  HttpClient client{log};
  FileUtils files{writable.dir(), writable.dir()};
  BackgroundJobs jobs;  // after the files its installs write through

  PackResult publish(const std::string& version, const std::string& content, const std::string& key = "") {
    sources.write("login/" + version + "/main.lua", content);
    sources.write("login/" + version + "/scenes/CCLoginScene.lua", "return {}");
    PackResult r = packModule("login", version, sources.file("login/" + version),
                              key.empty() ? keys.secretKeyHex : key, served.file("10049/login"));
    EXPECT_TRUE(r.ok) << r.error;
    return r;
  }
  std::unique_ptr<HotUpdate> updater() {
    return std::make_unique<HotUpdate>(client, jobs, files, log, "login", server.url("10049/login/login.zip"),
                                       server.url("10049/login/login.version"), writable.dir() + "login/",
                                       keys.publicKeyHex);
  }
  std::string installed(const std::string& name) { return writable.read("login/login/" + name); }
  static bool has(const std::vector<HotUpdate::Report>& reports, Event e) {
    return std::any_of(reports.begin(), reports.end(), [e](const auto& r) { return r.event == e; });
  }
};

// About 300 KB of script that packs like real code (a few times smaller),
// not like one repeated byte, which the unpack guard refuses as a bomb.
std::string largeScript() {
  std::string text;
  for (int i = 0; text.size() < 300000; ++i)
    text += "local v" + std::to_string(i) + " = " + std::to_string(i * 7919) + "\n";
  return text;
}

TEST_F(HotUpdateFixture, InstallsANewModuleWithProgressThenFindsItCurrent) {
  publish("1.0.1", largeScript());
  auto update = updater();
  auto first = test::runCheck(*update, client, jobs);
  ASSERT_EQ(first.back().event, Event::Success) << first.back().message;
  ASSERT_TRUE(has(first, Event::Progress));
  int last = -1;
  for (const auto& r : first) {
    if (r.event != Event::Progress) continue;
    EXPECT_GT(r.percent, last);  // whole numbers, rising
    last = r.percent;
  }
  EXPECT_EQ(last, 100);
  EXPECT_EQ(installed("main.lua"), largeScript());
  EXPECT_EQ(update->recordedManifest()->version, "1.0.1");

  auto second = test::runCheck(*update, client, jobs);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].event, Event::NoNewVersion);
}

TEST_F(HotUpdateFixture, RejectedPackagesNeverReachTheModuleFolder) {
  publish("1.0.1", "good");
  auto update = updater();
  ASSERT_EQ(test::runCheck(*update, client, jobs).back().event, Event::Success);

  struct Case {
    const char* what;
    std::function<void()> tamper;
  } cases[] = {
      {"tampered package",
       [&] {
         publish("1.0.2", "evil");
         std::fstream f(served.file("10049/login/login.zip"),
                        std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(40);
         f.put('X');
       }},
      {"signed by another key", [&] { publish("1.0.3", "evil", makeSigningKeyPair().secretKeyHex); }},
      {"version file not JSON", [&] { served.write("10049/login/login.version", "<html>"); }},
      {"version file unsigned",
       [&] {
         PackResult r = publish("1.0.4", "evil");
         r.manifest.signature = std::string(128, '0');
         served.write("10049/login/login.version", r.manifest.toJson());
       }},
  };
  for (const auto& c : cases) {
    c.tamper();
    auto reports = test::runCheck(*update, client, jobs);
    EXPECT_EQ(reports.back().event, Event::NetworkError) << c.what;
    EXPECT_EQ(installed("main.lua"), "good") << c.what;
    EXPECT_EQ(update->recordedManifest()->version, "1.0.1") << c.what;
  }
}

TEST_F(HotUpdateFixture, UnreachableServerIsANetworkError) {
  auto update = std::make_unique<HotUpdate>(client, jobs, files, log, "login", "http://127.0.0.1:1/login.zip",
                                            "http://127.0.0.1:1/login.version", writable.dir() + "login/",
                                            keys.publicKeyHex);
  auto reports = test::runCheck(*update, client, jobs);
  EXPECT_EQ(reports.back().event, Event::NetworkError);
  EXPECT_FALSE(has(reports, Event::Progress));
}

TEST_F(HotUpdateFixture, InterruptedDownloadResumesWhereItStopped) {
  // Bytes that do not compress, so the package is large enough to cut.
  std::string noise(200000, '\0');
  std::uint32_t x = 12345;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  PackResult r = publish("2.0.0", noise);
  server.cutPackageAfter = static_cast<int>(r.manifest.packageSize / 2);
  auto update = updater();
  auto first = test::runCheck(*update, client, jobs);
  EXPECT_EQ(first.back().event, Event::NetworkError);
  EXPECT_FALSE(files.isDirectoryExist(writable.dir() + "login/login"));

  auto second = test::runCheck(*update, client, jobs);
  ASSERT_EQ(second.back().event, Event::Success) << second.back().message;
  EXPECT_TRUE(server.sawRange);
  EXPECT_EQ(installed("main.lua"), noise);
}

// A correctly signed package whose archive would write outside its folder.
TEST_F(HotUpdateFixture, SignedButHostileArchiveIsRefusedAsAnUnpackError) {
  const std::string zipPath = served.file("10049/login/login.zip");
  std::filesystem::create_directories(served.path() / "10049/login");
  int err = 0;
  zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  static const char kEvil[] = "pwned";
  zip_file_add(z, "login/../../escaped.txt", zip_source_buffer(z, kEvil, 5, 0), 0);
  zip_close(z);
  ModuleManifest m;
  m.module = "login";
  m.version = "3.0.0";
  m.packageSize = std::filesystem::file_size(zipPath);
  m.sha256 = *sha256OfFile(zipPath);
  ASSERT_TRUE(signManifest(m, keys.secretKeyHex));
  served.write("10049/login/login.version", m.toJson());

  auto update = updater();
  auto reports = test::runCheck(*update, client, jobs);
  EXPECT_EQ(reports.back().event, Event::UnpackError);
  EXPECT_FALSE(std::filesystem::exists(writable.path() / "escaped.txt"));
  EXPECT_FALSE(std::filesystem::exists(writable.path().parent_path() / "escaped.txt"));
  EXPECT_FALSE(update->recordedManifest());
  // A package that will never install leaves no download behind.
  EXPECT_FALSE(std::filesystem::exists(writable.path() / "login/login.zip.part"));
  EXPECT_FALSE(std::filesystem::exists(writable.path() / "login/login.zip.part.sha256"));
}

TEST_F(HotUpdateFixture, AVersionFileThatNeverComesStallsIntoANetworkError) {
  publish("1.0.1", "return 1");
  server.holdVersionFile = true;
  auto update = updater();
  update->setStallTimeout(1);
  const auto start = std::chrono::steady_clock::now();
  auto reports = test::runCheck(*update, client, jobs);
  EXPECT_EQ(reports.back().event, Event::NetworkError);
  EXPECT_NE(reports.back().message.find("stalled"), std::string::npos) << reports.back().message;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(HotUpdateFixture, ADrippingPackageStallsWhileASlowButMovingOneInstalls) {
  struct Case {
    const char* what;
    std::size_t bytes;
    int gapMs;
    Event outcome;
  } cases[] = {
      {"a byte every 200 ms", 1, 200, Event::NetworkError},
      {"2 KB every 50 ms", 2048, 50, Event::Success},
  };
  std::string noise(20000, '\0');
  std::uint32_t x = 7;
  for (char& c : noise) c = static_cast<char>((x = x * 1103515245 + 12345) >> 24);
  publish("1.0.2", noise);
  for (const Case& c : cases) {
    server.dripBytes = c.bytes;
    server.dripGapMs = c.gapMs;
    auto update = updater();
    update->deleteVersion();
    update->setStallTimeout(1);
    auto reports = test::runCheck(*update, client, jobs);
    EXPECT_EQ(reports.back().event, c.outcome) << c.what << ": " << reports.back().message;
  }
  EXPECT_EQ(installed("main.lua"), noise);
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// A replayed older package, even one once signed by the studio, must not
// replace a newer install; a package signed as a rollback over it may.
TEST_F(HotUpdateFixture, AnOlderVersionIsRefusedUnlessSignedAsARollbackOverTheInstalledOne) {
  const PackResult older = publish("1.0.100", "old");
  const std::string oldVersionFile = served.read("10049/login/login.version");
  const std::string oldPackage = served.read("10049/login/login.zip");
  publish("1.0.200", "new");
  auto update = updater();
  ASSERT_EQ(test::runCheck(*update, client, jobs).back().event, Event::Success);

  // The attacker serves the old signed pair again.
  served.write("10049/login/login.zip", oldPackage);
  served.write("10049/login/login.version", oldVersionFile);
  auto replay = test::runCheck(*update, client, jobs);
  EXPECT_EQ(replay.back().event, Event::NoNewVersion);
  EXPECT_NE(replay.back().message.find("not signed as a rollback"), std::string::npos);
  EXPECT_EQ(installed("main.lua"), "new");
  EXPECT_EQ(update->recordedManifest()->version, "1.0.200");

  // A rollback signed over an older version than the installed one is a
  // replayed rollback: refused too.
  ModuleManifest staleRollback = older.manifest;
  staleRollback.rollbackFrom = "1.0.150";
  ASSERT_TRUE(signManifest(staleRollback, keys.secretKeyHex));
  served.write("10049/login/login.version", staleRollback.toJson());
  EXPECT_EQ(test::runCheck(*update, client, jobs).back().event, Event::NoNewVersion);
  EXPECT_EQ(installed("main.lua"), "new");

  // The flag alone, without a signature over it, does not verify.
  ModuleManifest forged = older.manifest;
  forged.rollbackFrom = "1.0.200";
  served.write("10049/login/login.version", forged.toJson());
  EXPECT_EQ(test::runCheck(*update, client, jobs).back().event, Event::NetworkError);

  ModuleManifest rollback = older.manifest;
  rollback.rollbackFrom = "1.0.200";
  ASSERT_TRUE(signManifest(rollback, keys.secretKeyHex));
  served.write("10049/login/login.version", rollback.toJson());
  EXPECT_EQ(test::runCheck(*update, client, jobs).back().event, Event::Success);
  EXPECT_EQ(installed("main.lua"), "old");
}

// A rollback from 1.0.200 to 1.0.100 revokes 1.0.200: its signed pair served
// again does not undo the rollback, while the next release installs.
TEST_F(HotUpdateFixture, ARollbackRevokesTheVersionsItRollsBackFrom) {
  const PackResult older = publish("1.0.100", "old");
  const std::string oldPackage = served.read("10049/login/login.zip");
  publish("1.0.200", "new");
  const std::string newVersionFile = served.read("10049/login/login.version");
  const std::string newPackage = served.read("10049/login/login.zip");
  auto update = updater();
  ASSERT_EQ(test::runCheck(*update, client, jobs).back().event, Event::Success);

  ModuleManifest rollback = older.manifest;
  rollback.rollbackFrom = "1.0.200";
  ASSERT_TRUE(signManifest(rollback, keys.secretKeyHex));
  served.write("10049/login/login.zip", oldPackage);
  served.write("10049/login/login.version", rollback.toJson());
  ASSERT_EQ(test::runCheck(*update, client, jobs).back().event, Event::Success);
  ASSERT_EQ(installed("main.lua"), "old");

  served.write("10049/login/login.zip", newPackage);
  served.write("10049/login/login.version", newVersionFile);
  auto replay = test::runCheck(*update, client, jobs);
  EXPECT_EQ(replay.back().event, Event::NoNewVersion);
  EXPECT_NE(replay.back().message.find("revoked by the rollback to 1.0.100 from 1.0.200"), std::string::npos)
      << replay.back().message;
  EXPECT_EQ(installed("main.lua"), "old");

  publish("1.0.201", "next");
  EXPECT_EQ(test::runCheck(*update, client, jobs).back().event, Event::Success);
  EXPECT_EQ(installed("main.lua"), "next");
}

// The package of `version` as a finished download would leave it, and its
// signed manifest.
ModuleManifest downloaded(HotUpdateFixture& f, const std::string& version, const std::string& content) {
  PackResult r = f.publish(version, content);
  f.writable.write("login/login.zip.part", f.served.read("10049/login/login.zip"));
  f.writable.write("login/login.zip.part.sha256", r.manifest.sha256);
  return r.manifest;
}

// Whatever step of an install a crash cuts short, the module folder holds one
// whole version, and the next check brings the new one in.
TEST_F(HotUpdateFixture, AnInstallCutShortAtAnyStepLeavesAWholeModuleFolder) {
  publish("1.0.1", "old");
  ASSERT_EQ(test::runCheck(*updater(), client, jobs).back().event, Event::Success);
  const ModuleInstallPaths paths{writable.dir() + "login/", "login"};
  const std::string shown[] = {"old", "new"};
  struct Case {
    InstallStep last;
    bool newFolder;  // the swap happened
    bool newRecord;  // the version was recorded
  } cases[] = {
      {InstallStep::Verify, false, false}, {InstallStep::Unpack, false, false},
      {InstallStep::Sync, false, false},   {InstallStep::Swap, true, false},
      {InstallStep::Record, true, true},   {InstallStep::Tidy, true, true},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.last));
    const std::string version = "1.0." + std::to_string(10 + round++);
    ModuleManifest manifest = downloaded(*this, version, "new");
    ASSERT_TRUE(installModule(paths, manifest, {}, files, c.last).ok());
    EXPECT_EQ(installed("main.lua"), shown[c.newFolder]);
    EXPECT_EQ(installed("scenes/CCLoginScene.lua"), "return {}");
    auto update = updater();
    EXPECT_EQ(update->recordedManifest()->version == version, c.newRecord);

    auto reports = test::runCheck(*update, client, jobs);
    EXPECT_EQ(reports.back().event, c.newRecord ? Event::NoNewVersion : Event::Success);
    EXPECT_EQ(installed("main.lua"), "new");
    EXPECT_EQ(update->recordedManifest()->version, version);
    EXPECT_EQ(files.listFiles(writable.dir() + "login"),
              (std::vector<std::string>{"login/", "version.json"}));

    // Back to the old version for the next case.
    publish("1.0." + std::to_string(10 + round++), "old");
    ASSERT_EQ(test::runCheck(*update, client, jobs).back().event, Event::Success);
  }
}

// Where the file system cannot exchange two folders, the swap moves the old
// one aside first; a crash right then finds it back at the next check.
TEST_F(HotUpdateFixture, AModuleFolderMovedAsideByACutSwapIsPutBack) {
  publish("1.0.1", "old");
  ASSERT_EQ(test::runCheck(*updater(), client, jobs).back().event, Event::Success);
  const ModuleInstallPaths paths{writable.dir() + "login/", "login"};
  std::filesystem::rename(paths.folder(), paths.retired());
  recoverInterruptedInstall(paths);
  EXPECT_EQ(installed("main.lua"), "old");
  EXPECT_FALSE(std::filesystem::exists(paths.retired()));
}

// The install waits on the disk off the loop: its outcome arrives only from
// the jobs' pump, and a facility dropped meanwhile hears nothing while the
// module folder still ends up whole.
TEST_F(HotUpdateFixture, TheInstallRunsOffTheLoopAndReportsFromThePump) {
  publish("1.0.1", largeScript());
  auto update = updater();
  std::vector<Event> events;
  update->setReporter([&](const HotUpdate::Report& r) {
    if (r.event != Event::Progress) events.push_back(r.event);
  });
  update->checkUpdate();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (jobs.pending() == 0 && std::chrono::steady_clock::now() < deadline) {
    client.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(jobs.pending(), 1u);
  jobs.waitIdle();
  client.pump();
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(update->isRunning());
  jobs.pump();
  EXPECT_EQ(events, std::vector<Event>{Event::Success});
  EXPECT_FALSE(update->isRunning());

  // An updater dropped while its install still waits for the worker takes
  // the install with it: the previous module stays whole and nothing reports.
  std::promise<void> release;
  jobs.post([held = release.get_future().share()] { held.wait(); });
  publish("1.0.2", "newer");
  update->checkUpdate();
  while (jobs.pending() < 2 && std::chrono::steady_clock::now() < deadline) {
    client.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_EQ(jobs.pending(), 2u);
  update.reset();
  release.set_value();
  jobs.waitIdle();
  jobs.pump();
  EXPECT_EQ(events.size(), 1u);
  EXPECT_EQ(installed("main.lua"), largeScript());
}

TEST(ModuleVersions, CompareByNumericPartsThenText) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"1.0.10", "1.0.9", 1},       {"1.0.9", "1.0.10", -1},
      {"1.0", "1.0.0", -1},         {"1.0.0", "1.0.0", 0},
      {"01.2", "1.2", 0},           {"1.0.1703330000", "1.0.1703329999", 1},
      {"1.0.beta", "1.0.alpha", 1}, {"99999999999999999999999", "1", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(compareModuleVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

}  // namespace
}  // namespace felt
