/*
 * Tests the path of a Lua module from folder to published package: it is checked, packed and
 * signed, then published to an update site that remembers one signing key. The checks run on file
 * lists in memory, on folders and on a finished package, and report their findings as lines of
 * text. Publishing depends on order, since the first accepted key is recorded and later publishes
 * are measured against it. Files and keys are made afresh in temporary folders, so the tests share
 * no state on disk.
 */
#include "pack/module_check.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pack/ignore_list.h"
#include "pack/key_files.h"
#include "pack/module_packer.h"
#include "pack/module_templates.h"
#include "pack/site_init.h"
#include "pack/update_site.h"
#include "support/temp_dir.h"

namespace felt::pack {
namespace {

namespace fs = std::filesystem;

// The scene is named without its .lua ending; the check looks for that path with .lua added, so
// the good case supplies CreatePlayScene.lua.
const char* kHallJson = R"({"module": "hall", "scenes": ["app/views/PlayScene/CreatePlayScene"]})";
const char* kCreate = "return {create = function() end}";

// Joins the findings one to a line, so a test can search them in one go and print them when it
// fails.
std::string problems(const ModuleCheck& c) {
  std::string all;
  for (const std::string& p : c.problems) all += p + "\n";
  return all;
}

// Table of broken modules, each with a piece of the text its finding must contain. The search is
// for a substring, so further findings beside the expected one do not fail a case.
TEST(ModuleCheck, FindsWhatTheShellWouldRefuse) {
  struct Case {
    const char* what;
    std::vector<ModuleFile> files;
    const char* says;  // "" when it passes
  } cases[] = {
      {"a good hall", {{"module.json", kHallJson}, {"app/views/PlayScene/CreatePlayScene.lua", kCreate}}, ""},
      {"no module.json", {{"x.lua", "return 1"}}, "module.json: missing"},
      {"module.json not JSON", {{"module.json", "{module: hall"}}, "not a JSON object"},
      {"no module name", {{"module.json", R"({"scenes": []})"}}, "must name the module"},
      {"a scene without its file",
       {{"module.json", R"({"module": "x", "scenes": ["a/B"]})"}},
       "no file a/B.lua"},
      {"the slot's file missing",
       {{"module.json", R"({"module": "login"})"}},
       "llogin/CCLoginScene.lua: missing"},
      {"a syntax error",
       {{"module.json", R"({"module": "x"})"}, {"a/b.lua", "local function f( return 1"}},
       "a/b.lua:1:"},
      {"a binary chunk",
       {{"module.json", R"({"module": "x"})"}, {"b.lua", "\x1bLua\x54\x00"}},
       "binary chunk"},
      {"a name the loader cannot find",
       {{"module.json", R"({"module": "x"})"}, {"hall/game.list.lua", "return 1"}},
       "the loader finds no module by this name"},
      {"a blank in a path",
       {{"module.json", R"({"module": "x"})"}, {"my view.lua", "return 1"}},
       "no module"},
  };
  for (const Case& c : cases) {
    const ModuleCheck check = checkModuleFiles(c.files);
    // The empty expectation needs its own branch: find("") succeeds at position 0 in any text, so
    // the search below would pass whatever was reported.
    if (*c.says == '\0') {
      EXPECT_TRUE(check.ok()) << c.what << ": " << problems(check);
    } else {
      EXPECT_NE(problems(check).find(c.says), std::string::npos) << c.what << ": " << problems(check);
    }
  }
}

// Runs the same check over the modules in the source tree and over a fresh module made from each
// template kind, so neither can drift from what the checker accepts.
TEST(ModuleCheck, EveryExampleModuleAndTemplatePasses) {
  for (const char* module : {"common", "login", "util", "main", "hall"}) {
    const ModuleCheck check = checkModuleFolder(std::string(FELT_SOURCE_DIR) + "/modules/" + module);
    EXPECT_TRUE(check.ok()) << module << ": " << problems(check);
    // The name read from module.json must equal the folder's name.
    EXPECT_EQ(check.module, module);
  }
  test::TempDir work;
  for (const std::string& kind : templateKinds()) {
    // Each kind gets its own folder under work, named after the kind; the lines after the loop
    // rely on that to find "table".
    const SiteResult made =
        newModule({kind, work.file(kind), std::string(FELT_SOURCE_DIR) + "/tools/module-template", 2024});
    ASSERT_TRUE(made.ok) << kind << ": " << made.error;
    const ModuleCheck check = checkModuleFolder(work.file(kind));
    EXPECT_TRUE(check.ok()) << kind << ": " << problems(check);
  }
  // The year passed to newModule, 2024, must turn up in a generated file, which shows that the
  // template text is filled in and not just copied.
  EXPECT_NE(work.read("table/hall/tables.lua").find("2024"), std::string::npos);
  // A folder already holding files is never written over.
  EXPECT_FALSE(
      newModule({"login", work.file("table"), std::string(FELT_SOURCE_DIR) + "/tools/module-template"}).ok);
  // "lobby" is no template kind, so this fails although the folder x is still free.
  EXPECT_FALSE(
      newModule({"lobby", work.file("x"), std::string(FELT_SOURCE_DIR) + "/tools/module-template"}).ok);
}

TEST(IgnoreList, DevelopmentFilesAndTheFoldersPatternsStayOutOfThePackage) {
  test::TempDir work;
  work.write("m/module.json", R"({"module": "x"})");
  work.write("m/main.lua", "return 1");
  work.write("m/README.md", "notes");
  work.write("m/.luarc.json", "{}");
  work.write("m/docs/README.md", "more notes");
  work.write("m/art/source.psd", "big");
  work.write("m/art/keep.png", "png");
  // Would be reported as a syntax error if it were checked, so the passing folder check further
  // down proves that ignored files are skipped.
  work.write("m/tests/main_test.lua", "this is not even Lua");
  // The line starting with # is a comment; *.psd matches in subfolders too, and the trailing slash
  // of tests/ names a folder with its contents.
  work.write("m/.feltignore", "# sources of the art\n*.psd\ntests/\n");
  const IgnoreList ignore = IgnoreList::forFolder(work.file("m"));
  struct Case {
    const char* path;
    bool ignored;
  } cases[] = {{"README.md", true},     {"docs/README.md", true}, {".luarc.json", true},
               {".feltignore", true},   {"art/source.psd", true}, {"tests/main_test.lua", true},
               {"art/keep.png", false}, {"main.lua", false},      {"module.json", false}};
  for (const Case& c : cases) EXPECT_EQ(ignore.ignores(c.path), c.ignored) << c.path;

  // What is ignored is neither checked nor packed.
  EXPECT_TRUE(checkModuleFolder(work.file("m")).ok()) << problems(checkModuleFolder(work.file("m")));
  const SigningKeyPair keys = makeSigningKeyPair();
  const PackResult packed = packModule("x", "1.0", work.file("m"), keys.secretKeyHex, work.file("out"));
  ASSERT_TRUE(packed.ok) << packed.error;
  // Nine files were written and six of them are ignored, which leaves three.
  EXPECT_EQ(packed.files, 3u);  // module.json, main.lua, art/keep.png
  // Checks the finished package instead of the folder, so a file the packer dropped by mistake
  // would show here.
  const ModuleCheck inPackage = checkPackagedModule(packed.packagePath, "x");
  EXPECT_TRUE(inPackage.ok()) << problems(inPackage);
  EXPECT_EQ(inPackage.module, "x");
}

// The framework builds a new fixture for each test, so each starts with an empty folder and two
// unrelated key pairs.
struct SigningKeys : ::testing::Test {
  test::TempDir work;
  SigningKeyPair studio = makeSigningKeyPair();
  SigningKeyPair other = makeSigningKeyPair();

  // Builds and signs a tiny login module. Source and output folders are named after the version,
  // so packing one version again reuses them, and a second key then replaces the first key's
  // package.
  PackageFiles packed(const std::string& version, const SigningKeyPair& keys) {
    const std::string source = "src-" + version;
    work.write(source + "/module.json", R"({"module": "login"})");
    work.write(source + "/main.lua", "return '" + version + "'");
    PackResult r =
        packModule("login", version, work.file(source), keys.secretKeyHex, work.file("out-" + version));
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(r.ok) << r.error;
    return {"login", r.packagePath, r.versionPath};
  }
};

// The steps build on each other: the record starts empty, is set by the first good publish,
// survives the refused attempts and changes once the new key's fingerprint is confirmed.
TEST_F(SigningKeys, TheFirstPublishRecordsTheKeyAndAnotherIsRefusedUnlessNamed) {
  UpdateSite site(work.file("site"));
  EXPECT_FALSE(site.publish("0", packed("1.0.1", studio), "").ok);  // no key known yet
  ASSERT_TRUE(site.publish("0", packed("1.0.1", studio), studio.publicKeyHex).ok);
  EXPECT_EQ(work.read("site/signing-key.pub"), studio.publicKeyHex + "\n");
  // The recorded key checks a publish that names none.
  EXPECT_TRUE(site.publish("0", packed("1.0.2", studio), "").ok);
  EXPECT_FALSE(site.publish("0", packed("1.0.3", other), "").ok);  // bad signature against the record

  const std::string otherPrint = *keyFingerprint(other.publicKeyHex);
  // Goes to "beta" instead of "0" and is still measured against the same record: the key belongs
  // to the whole site, not to one of its parts.
  const SiteResult wrong = site.publish("beta", packed("1.0.3", other), other.publicKeyHex);
  EXPECT_FALSE(wrong.ok);
  // The error must spell out the option with the fingerprint, so that whoever means to change the
  // key can copy it.
  EXPECT_NE(wrong.error.find("--new-key " + otherPrint), std::string::npos) << wrong.error;
  // A fingerprint that does not belong to the offered key confirms nothing, and the record stays
  // as it was.
  EXPECT_FALSE(site.publish("beta", packed("1.0.3", other), other.publicKeyHex, "SHA256:0000").ok);
  EXPECT_EQ(work.read("site/signing-key.pub"), studio.publicKeyHex + "\n");

  ASSERT_TRUE(site.publish("beta", packed("1.0.3", other), other.publicKeyHex, otherPrint).ok);
  EXPECT_EQ(work.read("site/signing-key.pub"), other.publicKeyHex + "\n");
  // The change replaces the old key instead of adding to it, so the studio key is now the one
  // refused.
  EXPECT_FALSE(site.publish("0", packed("1.0.4", studio), studio.publicKeyHex).ok);
}

// The client settings start from base.json: debugMode is carried over, while OSS_URL is replaced
// by the address of the new site and the public key is added.
TEST_F(SigningKeys, SiteInitWritesASiteAndMatchingClientSettings) {
  work.write("base.json", R"({"debugMode": true, "OSS_URL": "http://old"})");
  SiteInit init{work.file("site"),        "0",
                "http://127.0.0.1:8080/", studio.publicKeyHex,
                work.file("base.json"),   work.file("client.json")};
  const SiteResult r = initSite(init);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_NE(work.read("site/0/config").find("\"defaultApk\""), std::string::npos);
  const std::string settings = work.read("client.json");
  // The address was given with a trailing slash and is stored without it.
  EXPECT_NE(settings.find("\"OSS_URL\":\"http://127.0.0.1:8080\""), std::string::npos) << settings;
  EXPECT_NE(settings.find(studio.publicKeyHex), std::string::npos);
  EXPECT_NE(settings.find("\"debugMode\":true"), std::string::npos) << settings;
  // The site now knows its key: a package of another is refused.
  UpdateSite site(work.file("site"));
  // Names no key and still passes, because initSite has already written the record that a first
  // publish would otherwise have to create.
  EXPECT_TRUE(site.publish("0", packed("1.0.1", studio), "").ok);
  EXPECT_FALSE(site.publish("0", packed("1.0.2", other), other.publicKeyHex).ok);

  init.publicKeyHex = other.publicKeyHex;
  EXPECT_FALSE(initSite(init).ok);  // not a new site
  init.url = "ftp://x";
  EXPECT_FALSE(initSite(init).ok);
}

}  // namespace
}  // namespace felt::pack
