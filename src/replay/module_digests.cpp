/*
 * Fingerprints module folders so that a recording can be matched against the modules present at
 * replay. moduleDigests maps each direct subfolder's name to a SHA-256 over its files, and
 * moduleDigestDifference compares two such tables and describes the first mismatch it meets, or
 * returns an empty text.
 */
#include "replay/module_digests.h"

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace felt::replay {

namespace {

namespace fs = std::filesystem;

// Names are hashed relative to the folder and with forward slashes, so the digest does not depend
// on where the folder lies.
std::string folderDigest(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  // Directory iteration has no fixed order, and the digest depends on the order in which files are
  // fed in.
  std::sort(files.begin(), files.end());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr);
  for (const fs::path& file : files) {
    // The name ends at its NUL, the bytes at their length: no two folders
    // hash alike by moving bytes between names and contents.
    const std::string name = fs::relative(file, folder).generic_string();
    // The extra byte is the terminating NUL that std::string keeps after its characters.
    EVP_DigestUpdate(ctx.get(), name.data(), name.size() + 1);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file holding "hello" is fed in as "5:hello".
    const std::string length = std::to_string(bytes.size()) + ":";
    EVP_DigestUpdate(ctx.get(), length.data(), length.size());
    EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size());
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_DigestFinal_ex(ctx.get(), digest, &size);
  std::string hex;
  for (unsigned int i = 0; i < size; ++i) hex += fmt::format("{:02x}", digest[i]);
  return hex;
}

}  // namespace

Value moduleDigests(const std::string& dir) {
  Value digests = Value::table();
  // An empty dir gives an empty table, and so does one that cannot be opened, because ec then
  // stops the loop before its first step.
  if (dir.empty()) return digests;
  std::vector<fs::path> folders;
  std::error_code ec;
  for (auto it = fs::directory_iterator(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec)) folders.push_back(it->path());
  }
  std::sort(folders.begin(), folders.end());
  for (const fs::path& folder : folders) digests.set(folder.filename().string(), folderDigest(folder));
  return digests;
}

std::string moduleDigestDifference(const Value& recorded, const Value& here) {
  const auto check = [](const Value& from, const Value& to, const char* fromName,
                        const char* toName) -> std::string {
    const Table* table = from.asTable();
    if (!table) return {};
    for (const auto& [name, digest] : *table) {
      const Value other = to.get(name);
      if (other.isNil())
        return fmt::format("module {} is in the {} but not in the {}", name.toText(), fromName, toName);
      // The full digests are compared; only the message shortens them to 12 characters.
      if (other.toText() != digest.toText())
        return fmt::format("module {} differs from the recording (digest {} recorded, {} here)",
                           name.toText(), digest.toText().substr(0, 12), other.toText().substr(0, 12));
    }
    return {};
  };
  std::string difference = check(recorded, here, "recording", "modules here");
  // One pass sees only the names in its first table, so the swapped pass finds modules missing
  // from the recording. When both are tables, shared names have already matched by then, so the
  // "differs" message, whose wording assumes the recording comes first, can't appear with its
  // sides swapped.
  if (difference.empty()) difference = check(here, recorded, "modules here", "recording");
  return difference;
}

}  // namespace felt::replay
