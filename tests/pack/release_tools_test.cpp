/*
 * Exercises the release path on real files in a temporary folder: making signing keys, packing a
 * module, checking the package, then publishing, rolling back and promoting it on an update site.
 * The fixture packs small modules signed with its own key pair, and the tests pass the resulting
 * package and version file to the checks or to an UpdateSite. Refusals come back as a result with
 * ok false, usually matched against a piece of the error text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "pack/key_files.h"
#include "pack/module_packer.h"
#include "pack/package_check.h"
#include "pack/update_site.h"
#include "support/temp_dir.h"

namespace felt::pack {
namespace {

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so no test sees the folder or the keys of
// another.
struct ReleaseTools : ::testing::Test {
  test::TempDir work;
  SigningKeyPair keys = makeSigningKeyPair();

  // The source and output folders carry the version in their names (src-1.0.1, out-1.0.1), so one
  // test can pack several versions without mixing their files.
  PackageFiles packed(const std::string& version, const std::string& content) {
    const std::string source = "src-" + version;
    work.write(source + "/module.json", "{}");
    work.write(source + "/main.lua", content);
    PackResult r =
        packModule("login", version, work.file(source), keys.secretKeyHex, work.file("out-" + version));
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns one.
    EXPECT_TRUE(r.ok) << r.error;
    return {"login", r.packagePath, r.versionPath};
  }
  // Reads the live version file from the site folder, so a test sees what is on disk and not what
  // publish reported. Callers dereference the result, so a publish to that channel has to come
  // first.
  std::optional<ModuleManifest> published(const std::string& channel) {
    return parseModuleManifest(work.read("site/" + channel + "/login/login.version"));
  }
};

TEST_F(ReleaseTools, KeygenKeepsAnExistingKeyUnlessForced) {
  KeygenResult first = writeKeyPair(work.file("keys"), false);
  ASSERT_TRUE(first.ok) << first.error;
  // Masking with perms::all leaves the nine permission bits, so this is an exact match with 0600:
  // nothing for group or others.
  EXPECT_EQ(fs::status(first.secretPath).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  const std::string secret = work.read("keys/release.key");
  KeygenResult again = writeKeyPair(work.file("keys"), false);
  EXPECT_FALSE(again.ok);
  // The refusal has to name the flag that gets past it.
  EXPECT_NE(again.error.find("--force"), std::string::npos);
  EXPECT_EQ(work.read("keys/release.key"), secret);

  KeygenResult forced = writeKeyPair(work.file("keys"), true);
  ASSERT_TRUE(forced.ok);
  EXPECT_NE(work.read("keys/release.key"), secret);
  // The fingerprint names the public key, from either file.
  EXPECT_EQ(keyFingerprint(*readAnyKeyAsPublic(forced.publicPath).hex), forced.fingerprint);
  EXPECT_EQ(keyFingerprint(*readAnyKeyAsPublic(forced.secretPath).hex), forced.fingerprint);
  // rfind with position 0 can match only at the start, so this is a prefix test; a mismatch gives
  // npos and not 0.
  EXPECT_EQ(forced.fingerprint.rfind("SHA256:", 0), 0u);
}

TEST_F(ReleaseTools, BadInputsAreRefusedWithAReason) {
  EXPECT_NE(readSecretKey(work.file("nowhere.key")).error.find("not found"), std::string::npos);
  work.write("junk.key", "hello");
  EXPECT_NE(readSecretKey(work.file("junk.key")).error.find("not a release secret key"), std::string::npos);
  // A folder that cannot be made (its parent is a file) is a message, not an abort.
  work.write("file", "x");
  EXPECT_FALSE(writeKeyPair(work.file("file/keys"), false).ok);

  work.write("src/main.lua", "return {}");
  // Empty, trailing newline, inner space and control byte. The source folder has no module.json
  // either, but the dry run below shows that this alone is just a warning, so it is the version
  // that is refused.
  for (const char* version : {"", "1.0\n", "1.0 beta", "1\x01"}) {
    PackResult r = packModule("login", version, work.file("src"), keys.secretKeyHex, work.file("out"));
    EXPECT_FALSE(r.ok) << "version '" << version << "'";
  }
  PackResult noManifest =
      packModule("login", "1.0", work.file("src"), keys.secretKeyHex, work.file("out"), true);
  ASSERT_TRUE(noManifest.ok);
  ASSERT_EQ(noManifest.warnings.size(), 1u);
  EXPECT_NE(noManifest.warnings[0].find("module.json"), std::string::npos);
  // The refused versions above were given the same output folder, so this also shows that they
  // left nothing behind.
  EXPECT_FALSE(fs::exists(work.file("out")));  // a dry run writes nothing
}

TEST_F(ReleaseTools, VerifyRunsTheClientsChecksOffline) {
  PackageFiles files = packed("1.0.1", "return 1");
  EXPECT_TRUE(checkPackage(files, keys.publicKeyHex).ok);
  EXPECT_FALSE(checkPackage(files, makeSigningKeyPair().publicKeyHex).ok);  // another studio's key

  // The temporary stream is closed at the end of this statement, so the four extra bytes are in
  // the file before it is checked again.
  std::ofstream(files.packagePath, std::ios::app) << "tail";
  CheckResult tampered = checkPackage(files, keys.publicKeyHex);
  EXPECT_FALSE(tampered.ok);
  EXPECT_GE(tampered.problems.size(), 2u);  // size and digest
}

TEST_F(ReleaseTools, PublishWritesThePackageBeforeTheVersionFileAndRefusesGoingBack) {
  UpdateSite site(work.file("site"));
  ASSERT_TRUE(site.publish("0", packed("1.0.2", "two"), keys.publicKeyHex).ok);
  SiteResult older = site.publish("0", packed("1.0.1", "one"), keys.publicKeyHex);
  EXPECT_FALSE(older.ok);
  EXPECT_NE(older.error.find("rollback"), std::string::npos);
  EXPECT_EQ(published("0")->version, "1.0.2");
  // 1.0.10 is newer than 1.0.2 only if the parts are compared as numbers. Compared as text, "10"
  // sorts before "2" and this publish would be refused as a rollback.
  ASSERT_TRUE(site.publish("0", packed("1.0.10", "ten"), keys.publicKeyHex).ok);
  // The pair as it lies on the site must pass the same check as the packer's own output.
  EXPECT_TRUE(
      checkPackage({"login", work.file("site/0/login/login.zip"), work.file("site/0/login/login.version")},
                   keys.publicKeyHex)
          .ok);
  SiteResult listing = site.list("");
  ASSERT_TRUE(listing.ok);
  EXPECT_NE(listing.lines[0].find("0/login: 1.0.10"), std::string::npos);
  // The refused 1.0.1 left no trace in the history, and the older release comes first.
  EXPECT_EQ(listing.lines[1], "  history: 1.0.2 1.0.10");
}

TEST_F(ReleaseTools, RollbackSignsTheOlderPackageAsARollbackFromTheNewest) {
  UpdateSite site(work.file("site"));
  ASSERT_TRUE(site.publish("0", packed("1.0.1", "one"), keys.publicKeyHex).ok);
  ASSERT_TRUE(site.publish("0", packed("1.0.2", "two"), keys.publicKeyHex).ok);
  // Both refusals run before the real rollback, so they must leave 1.0.2 as the live version for
  // it to start from.
  EXPECT_FALSE(site.rollback("0", "login", "1.0.1", makeSigningKeyPair().secretKeyHex).ok);  // wrong key
  EXPECT_FALSE(site.rollback("0", "login", "1.0.7", keys.secretKeyHex).ok);                  // not kept

  // Rollback takes the secret key where publish and promote take the public one: the manifest
  // gains rollbackFrom and has to be signed again.
  SiteResult r = site.rollback("0", "login", "1.0.1", keys.secretKeyHex);
  ASSERT_TRUE(r.ok) << r.error;
  auto m = published("0");
  EXPECT_EQ(m->version, "1.0.1");
  EXPECT_EQ(m->rollbackFrom, "1.0.2");
  EXPECT_TRUE(verifyManifest(*m, keys.publicKeyHex));
  // Publishing goes on from the newest version clients may hold.
  EXPECT_FALSE(site.publish("0", packed("1.0.2", "two"), keys.publicKeyHex).ok);
  // With 1.0.1 live, 1.0.2 was still refused and 1.0.3 passes, so a rollback does not lower the
  // bar.
  EXPECT_TRUE(site.publish("0", packed("1.0.3", "three"), keys.publicKeyHex).ok);
}

TEST_F(ReleaseTools, PromoteCopiesATestedReleaseToAnotherChannel) {
  UpdateSite site(work.file("site"));
  ASSERT_TRUE(site.publish("beta", packed("1.0.5", "five"), keys.publicKeyHex).ok);
  // Nothing named hall was published to beta, so there is nothing to promote.
  EXPECT_FALSE(site.promote("beta", "0", "hall", "", keys.publicKeyHex).ok);
  ASSERT_TRUE(site.promote("beta", "0", "login", "", keys.publicKeyHex).ok);
  // Promotion has no secret key to sign with, so the package must arrive byte for byte as it was
  // tested.
  EXPECT_EQ(work.read("site/0/login/login.zip"), work.read("site/beta/login/login.zip"));
  EXPECT_EQ(published("0")->version, "1.0.5");
}

}  // namespace
}  // namespace felt::pack
