/*
 * Reads and writes the hex text files that hold a signing key pair. Secret and public reads share
 * one helper and differ only in the length they demand, which is also how a file of either kind is
 * told apart. Creating a pair settles the overwrite question and the folder before any key is
 * generated, then writes the secret file ahead of the public one. Failures come back as text in
 * the result's error field.
 */
#include "pack/key_files.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "update/module_manifest.h"

namespace felt::pack {

namespace {

namespace fs = std::filesystem;

KeyResult readHexFile(const std::string& path, std::size_t hexLength, const char* what) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return {std::nullopt, path + ": not found"};
  std::ifstream in(path);
  if (!in) return {std::nullopt, path + ": cannot be read"};
  std::stringstream text;
  text << in.rdbuf();
  std::string hex = text.str();
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r' || hex.back() == ' ')) hex.pop_back();
  // The length counts hex digits, two per byte, so a 32-byte key needs 64 and a 64-byte key 128.
  // Only the end was trimmed, so a blank in front or inside fails here.
  if (hex.size() != hexLength || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    return {std::nullopt, path + ": not " + what};
  return {hex, {}};
}

// Written beside the final name and renamed over it, so a failed write never
// leaves half a key.
bool writeFileAtomic(const fs::path& path, const std::string& text, mode_t mode, std::string& error) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    if (!out) {
      error = "cannot write " + temp.string();
      return false;
    }
    // Set while the file is still empty, ahead of the key text.
    chmod(temp.c_str(), mode);
    out << text;
    if (!out.flush()) {
      error = "cannot write " + temp.string();
      return false;
    }
  }
  // The inner block has closed the stream by now, so the rename moves a finished file.
  std::error_code ec;
  fs::rename(temp, path, ec);
  if (ec) {
    fs::remove(temp, ec);
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

}  // namespace

KeyResult readSecretKey(const std::string& path) {
  return readHexFile(path, 128, "a release secret key");
}

KeyResult readPublicKey(const std::string& path) {
  return readHexFile(path, 64, "a release public key");
}

KeyResult readAnyKeyAsPublic(const std::string& path) {
  KeyResult pub = readPublicKey(path);
  // A missing file ends here; one that fails the public format gets a second try as a secret key.
  if (pub.hex || pub.error.ends_with("not found")) return pub;
  KeyResult secret = readSecretKey(path);
  if (!secret.hex) return {std::nullopt, path + ": not a release key (public or secret)"};
  return {publicKeyOf(*secret.hex), {}};
}

KeygenResult writeKeyPair(const std::string& dir, bool force) {
  KeygenResult r;
  const fs::path folder(dir);
  r.publicPath = (folder / "release.pub").string();
  r.secretPath = (folder / "release.key").string();
  std::error_code ec;
  // Either file alone is enough to refuse, so half a pair also blocks a new one.
  if (!force && (fs::exists(r.secretPath, ec) || fs::exists(r.publicPath, ec))) {
    r.error = "a release key already exists in " + dir +
              "; every installed client trusts it, so it is kept (use --force to replace it)";
    return r;
  }
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec)) {
    r.error = "cannot create " + dir + (ec ? ": " + ec.message() : "");
    return r;
  }
  const SigningKeyPair pair = makeSigningKeyPair();
  if (!writeFileAtomic(r.secretPath, pair.secretKeyHex + "\n", 0600, r.error) ||
      !writeFileAtomic(r.publicPath, pair.publicKeyHex + "\n", 0644, r.error)) {
    return r;
  }
  r.fingerprint = keyFingerprint(pair.publicKeyHex).value_or("");
  r.ok = true;
  return r;
}

}  // namespace felt::pack
