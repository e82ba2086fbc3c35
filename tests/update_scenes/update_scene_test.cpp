#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "base/json.h"
#include "update/update_background.h"
#include "update/update_fail.h"
#include "update_scene_rig.h"

namespace felt {
namespace {

using test::hasFailPanel;
using test::LabelWatch;
using test::UpdateRig;

// The counter is shared with the completion callback, which keeps its own reference and can
// therefore still count after this struct is gone.
struct Started {
  UpdateScene::Ptr scene;
  std::shared_ptr<int> completions = std::make_shared<int>(0);
};

Started startScene(UpdateRig& r, const std::shared_ptr<UpdateServices>& services,
                   const std::string& modules) {
  Started s;
  auto count = s.completions;
  s.scene = UpdateScene::create(services, modules, [count] { ++*count; });
  r.rig.director.replaceScene(s.scene);
  r.frame();
  return s;
}

// The whole path is compared, so the trailing slash matters.
bool searchPathListed(UpdateRig& r, const std::string& path) {
  const auto& paths = r.rig.files.getSearchPaths();
  return std::find(paths.begin(), paths.end(), r.rig.writable.dir() + path) != paths.end();
}

TEST(UpdateScene, UpdatesAModuleWithProgressThenFindsItsFiles) {
  UpdateRig r;
  r.publish("login", "1.0.1", 400000);
  r.startServer({"10049/login/login.zip"});
  Started s = startScene(r, r.makeServices(), "login");
  LabelWatch watch{*s.scene};
  watch.look();
  ASSERT_TRUE(r.runUntil([&] {
    watch.look();
    return watch.seen.back() == "50%";
  }));
  r.server->released = true;
  ASSERT_TRUE(r.runUntil([&] {
    watch.look();
    return *s.completions > 0;
  }));
  r.settle();

  EXPECT_EQ(*s.completions, 1);
  // The first half may arrive in several reads, each shown on its way.
  ASSERT_GE(watch.seen.size(), 3u);
  EXPECT_EQ(watch.seen.front(), "0%");
  EXPECT_EQ(watch.seen.back(), "100%");
  EXPECT_NE(std::find(watch.seen.begin(), watch.seen.end(), "50%"), watch.seen.end());
  EXPECT_TRUE(
      std::is_sorted(watch.seen.begin(), watch.seen.end(),
                     [](const std::string& a, const std::string& b) { return std::stoi(a) < std::stoi(b); }))
      << "progress never goes back";
  EXPECT_FLOAT_EQ(s.scene->bar()->getPercent(), 100);
  EXPECT_EQ(r.installed("login", "version.txt"), "1.0.1");
  EXPECT_TRUE(searchPathListed(r, "login/login/"));
  EXPECT_TRUE(searchPathListed(r, "login/loginlogin/"));
  EXPECT_FALSE(hasFailPanel(*s.scene));
}

TEST(UpdateScene, ModulesAlreadyCurrentJumpFromZeroToAHundred) {
  UpdateRig r;
  for (const char* m : {"common", "login", "util"}) r.publish(m, "1.0.0");
  r.startServer();
  {
    Started first = startScene(r, r.makeServices(), "common,login,util");
    ASSERT_TRUE(r.runUntil([&] { return *first.completions > 0; }));
  }
  r.settle();

  // A later run of the client finds every module current.
  Started s = startScene(r, r.makeServices(), "common,login,util");
  LabelWatch watch{*s.scene};
  watch.look();
  ASSERT_TRUE(r.runUntil([&] {
    watch.look();
    return *s.completions > 0;
  }));
  // With nothing to download, no value in between may appear.
  EXPECT_EQ(watch.seen, (std::vector<std::string>{"0%", "100%"}));
  EXPECT_EQ(*s.completions, 1);
  EXPECT_TRUE(searchPathListed(r, "util/util/"));
}

TEST(UpdateScene, TwoOfThreeModulesHalfWayShowThirtyThree) {
  UpdateRig r;
  for (const char* m : {"common", "login", "util"}) r.publish(m, "1.0.0", 300000);
  // Two packages stop half-way and util waits before its version file, so the combined progress is
  // (50 + 50 + 0) / 3 = 33.3.
  r.startServer({"10049/common/common.zip", "10049/login/login.zip"}, {"10049/util/util.version"});
  Started s = startScene(r, r.makeServices(), "common,login,util");
  ASSERT_TRUE(r.runUntil([&] { return s.scene->label()->getString() == "33%"; }))
      << "label stuck at " << s.scene->label()->getString();
  EXPECT_NEAR(s.scene->bar()->getPercent(), 100.0 / 3, 0.01);

  r.server->released = true;
  ASSERT_TRUE(r.runUntil([&] { return *s.completions > 0; }));
  EXPECT_EQ(s.scene->label()->getString(), "100%");
}

TEST(UpdateScene, AFailureShowsThePanelAtOnceAndTheSceneNeverCompletes) {
  UpdateRig r;
  r.publish("common", "1.0.0", 300000);  // login is not on the server
  r.startServer({"10049/common/common.zip"});
  Started s = startScene(r, r.makeServices(), "common,login");
  ASSERT_TRUE(r.runUntil([&] { return hasFailPanel(*s.scene); }));
  const std::string whenFailed = s.scene->label()->getString();

  r.server->released = true;
  // The failure of login must not cancel common, which still finishes and installs behind the
  // panel.
  ASSERT_TRUE(r.runUntil([&] { return r.installed("common", "version.txt") == "1.0.0"; }));
  r.settle();
  EXPECT_NE(s.scene->label()->getString(), whenFailed) << "the other module keeps moving the bar";
  EXPECT_EQ(*s.completions, 0);
  EXPECT_EQ(s.scene->getChildrenCount(), 2u) << "one layout, one panel";
}

// Packages that must never reach the module folder; each leaves the player
// on the failure panel.
TEST(UpdateScene, RefusedPackagesShowThePanelAndWriteNothing) {
  // The publish step prepares the served folder before the server starts.
  struct Case {
    const char* what;
    std::function<void(UpdateRig&)> publish;
  };
  const Case cases[] = {
      {"tampered package",
       [](UpdateRig& r) {
         PackResult p = r.publish("login", "1.0.1", 5000);
         std::fstream f(p.packagePath, std::ios::in | std::ios::out | std::ios::binary);
         // Changes one byte in place after signing, so the size still agrees with the manifest but
         // the hash does not.
         f.seekp(200);
         f.put('\x5a');
       }},
      {"wrong signature",
       [](UpdateRig& r) { r.publish("login", "1.0.1", 5000, makeSigningKeyPair().secretKeyHex); }},
      {"entry escaping the folder",
       [](UpdateRig& r) {
         // Zipped by hand with a manifest that carries the true size, the true hash and a valid
         // signature, so the entry's path is the only thing left to refuse.
         const std::string zipPath = r.served.file("10049/login/login.zip");
         std::filesystem::create_directories(r.served.path() / "10049/login");
         int err = 0;
         zip_t* z = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
         static const char kBody[] = "return 'escaped'";
         // libzip reads the buffer only in zip_close and, with the last argument 0, does not free
         // it; static storage satisfies both. The size leaves out the terminating zero.
         zip_source_t* src = zip_source_buffer(z, kBody, sizeof(kBody) - 1, 0);
         // Unpacked beside the module's own login folder, the two steps up would lead to
         // escaped.lua directly in the writable folder, which is checked below.
         zip_file_add(z, "login/../../escaped.lua", src, ZIP_FL_OVERWRITE);
         zip_close(z);
         ModuleManifest m;
         m.module = "login";
         m.version = "1.0.1";
         // Size and hash can be taken only after zip_close has written the archive.
         m.packageSize = std::filesystem::file_size(zipPath);
         m.sha256 = *sha256OfFile(zipPath);
         ASSERT_TRUE(signManifest(m, r.keys.secretKeyHex));
         r.served.write("10049/login/login.version", m.toJson());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateRig r;
    c.publish(r);
    r.startServer();
    Started s = startScene(r, r.makeServices(), "login");
    ASSERT_TRUE(r.runUntil([&] { return hasFailPanel(*s.scene); }));
    // Lets all pending work end first, so that nothing can still be written after the checks.
    r.settle();
    EXPECT_EQ(*s.completions, 0);
    EXPECT_FALSE(std::filesystem::exists(r.rig.writable.path() / "login/login"));
    EXPECT_FALSE(std::filesystem::exists(r.rig.writable.path() / "escaped.lua"));
    EXPECT_FALSE(searchPathListed(r, "login/login/"));
  }
}

TEST(UpdateScene, AnInterruptedDownloadResumesInTheNextRun) {
  UpdateRig r;
  r.publish("login", "1.0.1", 300000);
  r.startServer();
  // The cut applies to one package request only, so the second run is served normally.
  r.server->cutPackageAfter = 120000;
  {
    Started first = startScene(r, r.makeServices(), "login");
    ASSERT_TRUE(r.runUntil([&] { return hasFailPanel(*first.scene); }));
  }
  r.settle();
  // Opened after the first run, so the module_update row found below belongs to the second.
  ASSERT_TRUE(r.rig.trace.open(r.rig.writable.file("trace.jsonl")));
  Started s = startScene(r, r.makeServices(), "login");
  ASSERT_TRUE(r.runUntil([&] { return *s.completions > 0; }));
  EXPECT_TRUE(r.server->sawRange);
  EXPECT_EQ(r.installed("login", "version.txt"), "1.0.1");

  // The trace says what the update did: from nothing to 1.0.1, resumed,
  // fetching only the bytes the first run had not.
  r.rig.trace.close();
  std::optional<Value> row;
  std::istringstream lines(r.rig.writable.read("trace.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    auto v = parseJson(line);
    if (v && v->get("kind").asText() == "module_update") row = v;
  }
  ASSERT_TRUE(row);
  EXPECT_EQ(row->get("outcome").asText(), "ready");
  EXPECT_EQ(row->get("what").asText(), "resumed");
  EXPECT_EQ(row->get("from").asText(), "");
  EXPECT_EQ(row->get("to").asText(), "1.0.1");
  EXPECT_GT(row->get("bytes").asInteger(), 0);
  // The content does not compress, so a full download would be about 300,000 bytes or more; after
  // the first 120,000, about 180,000 remain.
  EXPECT_LT(row->get("bytes").asInteger(), 300000);
}

TEST(UpdateScene, ASecondSceneOfTheRunShowsNoSecondPanel) {
  UpdateRig r;
  r.startServer();  // nothing published: every module fails
  ASSERT_TRUE(r.rig.trace.open(r.sources.file("run.trace")));
  auto services = r.makeServices();
  Started first = startScene(r, services, "login");
  ASSERT_TRUE(r.runUntil([&] { return hasFailPanel(*first.scene); }));

  // Given the same services as the first scene, which is what makes this the same run and lets the
  // first panel suppress a second.
  Started second = startScene(r, services, "main,hall");
  r.settle();
  // settle ends with one more frame, which may start new work; the second call waits for that as
  // well.
  r.settle();
  EXPECT_FALSE(hasFailPanel(*second.scene));
  EXPECT_EQ(*second.completions, 0);
  r.rig.trace.close();
  const std::string trace = r.sources.read("run.trace");
  EXPECT_NE(trace.find(R"("kind":"update_fail")"), std::string::npos);
  // The first and last occurrence coincide only if there is exactly one; the check above rules out
  // that both are simply absent.
  EXPECT_EQ(trace.find(R"("kind":"update_fail")"), trace.rfind(R"("kind":"update_fail")"))
      << "one panel per run";
}

TEST(UpdateScene, AModuleThatCannotBeStoredShowsThePanel) {
  UpdateRig r;
  r.publish("login", "1.0.1");
  // A plain file takes the folder's name, so the download can succeed but the module has nowhere
  // to go.
  r.rig.writable.write("login", "a file where the module folder belongs");
  r.startServer();
  Started s = startScene(r, r.makeServices(), "login");
  ASSERT_TRUE(r.runUntil([&] { return hasFailPanel(*s.scene); }));
  EXPECT_EQ(*s.completions, 0);
}

TEST(UpdateScene, AnUpdateKeepsThePreviousModuleUntilTheNewOneIsIn) {
  UpdateRig r;
  r.publish("login", "1.0.0");
  r.startServer();
  {
    Started first = startScene(r, r.makeServices(), "login");
    ASSERT_TRUE(r.runUntil([&] { return *first.completions > 0; }));
  }
  r.settle();
  // Replaces the files in the served folder while the server runs; it reads them anew at each
  // request.
  r.publish("login", "1.0.1", 300000);
  r.server->cutPackageAfter = 100000;
  Started s = startScene(r, r.makeServices(), "login");
  ASSERT_TRUE(r.runUntil([&] { return hasFailPanel(*s.scene); }));
  // The cut download must leave the installed module as it was.
  EXPECT_EQ(r.installed("login", "version.txt"), "1.0.0");
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

TEST(UpdateBackground, ReportsCombinedProgressAndCompletesWithAHundred) {
  test::UpdateRig r;
  r.publish("main", "1.0.0", 300000);
  r.publish("hall", "1.0.0");
  // main stops at 50 and hall at 0 before its version file, so the two together give 25.
  r.startServer({"10049/main/main.zip"}, {"10049/hall/hall.version"});
  std::vector<double> progress;
  std::vector<int> completions;
  auto updater = UpdateBackground::create(
      r.makeServices(), "main,hall", [&](int value) { completions.push_back(value); },
      [&](double p) { progress.push_back(p); });
  ASSERT_TRUE(r.runUntil([&] { return !progress.empty() && progress.back() == 25; }))
      << "main half-way of two";
  r.server->released = true;
  ASSERT_TRUE(r.runUntil([&] { return !completions.empty(); }));
  // The completion callback must come once, with the value 100.
  EXPECT_EQ(completions, std::vector<int>{100});
  EXPECT_EQ(updater->progress().currentNumber, 2);
}

TEST(UpdateBackground, AFailureIsOnlyNoted) {
  test::UpdateRig r;
  r.startServer();
  bool completed = false;
  auto updater = UpdateBackground::create(r.makeServices(), "main", [&](int) { completed = true; }, {});
  // The failure shows only in the progress state: there is no completion call and no panel, and
  // the empty progress callback must be accepted.
  ASSERT_TRUE(r.runUntil([&] { return updater->progress().isFailStatus == 1; }));
  r.settle();
  EXPECT_FALSE(completed);
  EXPECT_FALSE(test::hasFailPanel(r.rig.scene()));
}

}  // namespace
}  // namespace felt
