/*
 * Turns a module's version file into a ModuleManifest and back, and signs and verifies it with
 * Ed25519. Both sides meet in signedText(), which rebuilds the covered text from the fields, so
 * the JSON itself is not what gets signed. parseModuleManifest checks only the form of the fields;
 * verifyManifest is the separate step that ties them to a key, and sha256OfFile gives the digest
 * to hold against the signed one. Keys and signatures come in as hex through fromHex, which
 * insists on the exact length.
 */
#include "update/module_manifest.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string_view>
#include <vector>

#include "base/json.h"

namespace felt {

namespace {

// The static runs sodium_init once, even with several threads calling. It returns 1 when the
// library was already set up, so only a negative result is a failure.
bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

// sodium_bin2hex also writes a closing NUL, hence the extra byte that pop_back removes: 32 bytes
// need a buffer of 65 and give 64 digits.
std::string toHex(const unsigned char* bytes, std::size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

// Takes exactly `size` bytes' worth of digits, so a 32-byte key must be 64 characters. With no
// ignore list and no end pointer, sodium_hex2bin fails on the first character that is not a hex
// digit.
std::optional<std::vector<unsigned char>> fromHex(const std::string& hex, std::size_t size) {
  std::vector<unsigned char> bytes(size);
  std::size_t written = 0;
  if (hex.size() != size * 2) return std::nullopt;
  if (sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &written, nullptr) != 0 ||
      written != size) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

// Signer and verifier must build identical bytes here: changing, adding or reordering a line makes
// existing signatures fail. The signature is left out because it cannot cover itself.
std::string ModuleManifest::signedText() const {
  std::string text = "felt-module-v1\n" + module + "\n" + version + "\n" + std::to_string(packageSize) +
                     "\n" + sha256 + "\n";
  // Plain manifests keep the five lines every installed client verifies.
  if (isRollback()) text += "rollback-from " + rollbackFrom + "\n";
  return text;
}

std::string ModuleManifest::toJson() const {
  Value v = Value::table();
  v.set("module", module);
  v.set("version", version);
  v.set("packageSize", static_cast<std::int64_t>(packageSize));
  v.set("sha256", sha256);
  if (isRollback()) v.set("rollbackFrom", rollbackFrom);
  v.set("signature", signature);
  // The qualifier is needed: inside the member toJson the plain name would find the member, not
  // the free function.
  return felt::toJson(v);
}

// Stops at the first bad field and reports only that one. The digest is checked for length alone
// and the signature only for being text; verifyManifest later refuses a signature that is not 128
// hex digits.
std::optional<ModuleManifest> parseModuleManifest(const std::string& text, std::string* error) {
  auto fail = [&](const char* why) -> std::optional<ModuleManifest> {
    if (error) *error = why;
    return std::nullopt;
  };
  std::optional<Value> v = parseJson(text);
  if (!v || !v->isTable()) return fail("version file is not a JSON object");
  ModuleManifest m;
  const Value module = v->get("module"), version = v->get("version"), size = v->get("packageSize"),
              sha = v->get("sha256"), signature = v->get("signature");
  if (!module.isText() || module.asText().empty()) return fail("version file has no module name");
  if (!version.isText() || version.asText().empty()) return fail("version file has no version");
  if (!size.isInteger() || size.asInteger() <= 0) return fail("version file has no package size");
  if (!sha.isText() || sha.asText().size() != 64) return fail("version file has no SHA-256");
  if (!signature.isText()) return fail("version file is not signed");
  const Value rollbackFrom = v->get("rollbackFrom");
  // An absent rollbackFrom is normal, but an empty one is refused, because isRollback() takes
  // empty to mean a plain manifest.
  if (!rollbackFrom.isNil() && (!rollbackFrom.isText() || rollbackFrom.asText().empty()))
    return fail("version file has a malformed rollbackFrom");
  m.rollbackFrom = rollbackFrom.asText();
  m.module = module.asText();
  m.version = version.asText();
  m.packageSize = static_cast<std::uint64_t>(size.asInteger());
  m.sha256 = sha.asText();
  m.signature = signature.asText();
  return m;
}

// Malformed hex in the key or signature gives the same false as a wrong signature, so callers need
// no separate check.
bool verifyManifest(const ModuleManifest& manifest, const std::string& publicKeyHex) {
  if (!sodiumReady()) return false;
  auto key = fromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
  auto signature = fromHex(manifest.signature, crypto_sign_BYTES);
  if (!key || !signature) return false;
  const std::string text = manifest.signedText();
  return crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size(), key->data()) == 0;
}

// Set every other field first: changing one that signedText() covers afterwards makes the
// signature invalid. On failure the manifest keeps its old signature.
bool signManifest(ModuleManifest& manifest, const std::string& secretKeyHex) {
  if (!sodiumReady()) return false;
  auto key = fromHex(secretKeyHex, crypto_sign_SECRETKEYBYTES);
  if (!key) return false;
  unsigned char signature[crypto_sign_BYTES];
  const std::string text = manifest.signedText();
  crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(text.data()), text.size(),
                       key->data());
  manifest.signature = toHex(signature, sizeof signature);
  return true;
}

SigningKeyPair makeSigningKeyPair() {
  sodiumReady();
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  SigningKeyPair pair{toHex(pk, sizeof pk), toHex(sk, sizeof sk)};
  // sodium_memzero is not optimised away as a plain memset of a dying array could be. The hex copy
  // in the pair remains, for the caller to look after.
  sodium_memzero(sk, sizeof sk);
  return pair;
}

std::optional<std::string> keyFingerprint(const std::string& publicKeyHex) {
  auto key = fromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
  if (!key || !sodiumReady()) return std::nullopt;
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, key->data(), key->size());
  // 16 bytes make 32 digits, so the loop below writes eight groups of four with a colon before
  // each but the first.
  const std::string hex = toHex(digest, 16);
  std::string out = "SHA256:";
  for (std::size_t i = 0; i < hex.size(); i += 4) {
    if (i) out += ':';
    out += hex.substr(i, 4);
  }
  return out;
}

std::optional<std::string> publicKeyOf(const std::string& secretKeyHex) {
  auto key = fromHex(secretKeyHex, crypto_sign_SECRETKEYBYTES);
  if (!key || !sodiumReady()) return std::nullopt;
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  // libsodium stores the public key as the second half of the 64-byte secret key, so this copies
  // it out.
  crypto_sign_ed25519_sk_to_pk(pk, key->data());
  sodium_memzero(key->data(), key->size());
  return toHex(pk, sizeof pk);
}

// Takes one part off each text per round until a part differs or one text runs out. "1.2" against
// "1.2.0" is equal for two rounds, then the first is empty and sorts before.
int compareModuleVersions(const std::string& a, const std::string& b) {
  auto isNumber = [](std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  std::string_view x = a, y = b;
  while (!x.empty() || !y.empty()) {
    if (x.empty()) return -1;
    if (y.empty()) return 1;
    const std::size_t dx = x.find('.'), dy = y.find('.');
    std::string_view px = x.substr(0, dx), py = y.substr(0, dy);
    x = dx == std::string_view::npos ? std::string_view() : x.substr(dx + 1);
    y = dy == std::string_view::npos ? std::string_view() : y.substr(dy + 1);
    if (isNumber(px) && isNumber(py)) {
      // By value without parsing, so no part is too long to compare.
      px.remove_prefix(std::min(px.find_first_not_of('0'), px.size() - 1));
      // Leading zeros go, but one digit stays: "007" becomes "7" and "000" becomes "0". After that
      // the longer number is the larger, and equal lengths compare correctly as text.
      py.remove_prefix(std::min(py.find_first_not_of('0'), py.size() - 1));
      if (px.size() != py.size()) return px.size() < py.size() ? -1 : 1;
    }
    if (const int c = px.compare(py); c != 0) return c < 0 ? -1 : 1;
  }
  return 0;
}

std::optional<std::string> versionTextProblem(const std::string& version) {
  if (version.empty()) return "the version is empty";
  // Read as unsigned, bytes from 0x80 up, as in UTF-8 text, are not mistaken for control
  // characters.
  for (unsigned char c : version) {
    if (c < 0x20 || c == 0x7f || c == ' ') return "the version holds a blank or a control character";
  }
  return std::nullopt;
}

std::optional<std::string> sha256OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // OpenSSL's digest uses the processor's SHA instructions where there are
  // any, several times faster than a portable one on module-sized packages.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<char> buffer(1 << 16);
  // The last read usually comes up short and sets the fail state, yet its bytes are still hashed
  // before the loop ends: 100000 bytes arrive as 65536 and then 34464.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = in.gcount();
    if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) != 1)
      return std::nullopt;
  }
  // Reaching the end sets eof and fail too, so only bad() tells a real read error from a finished
  // file.
  if (in.bad()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) return std::nullopt;
  return toHex(digest, size);
}

}  // namespace felt
