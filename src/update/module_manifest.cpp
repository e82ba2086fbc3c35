#include "update/module_manifest.h"

#include <openssl/evp.h>
#include <sodium.h>

#include <fstream>
#include <memory>
#include <vector>

#include "base/json.h"

namespace felt {

namespace {

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::string toHex(const unsigned char* bytes, std::size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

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

std::string ModuleManifest::signedText() const {
  return "felt-module-v1\n" + module + "\n" + version + "\n" + std::to_string(packageSize) + "\n" + sha256 +
         "\n";
}

std::string ModuleManifest::toJson() const {
  Value v = Value::table();
  v.set("module", module);
  v.set("version", version);
  v.set("packageSize", static_cast<std::int64_t>(packageSize));
  v.set("sha256", sha256);
  v.set("signature", signature);
  return felt::toJson(v);
}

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
  m.module = module.asText();
  m.version = version.asText();
  m.packageSize = static_cast<std::uint64_t>(size.asInteger());
  m.sha256 = sha.asText();
  m.signature = signature.asText();
  return m;
}

bool verifyManifest(const ModuleManifest& manifest, const std::string& publicKeyHex) {
  if (!sodiumReady()) return false;
  auto key = fromHex(publicKeyHex, crypto_sign_PUBLICKEYBYTES);
  auto signature = fromHex(manifest.signature, crypto_sign_BYTES);
  if (!key || !signature) return false;
  const std::string text = manifest.signedText();
  return crypto_sign_verify_detached(signature->data(), reinterpret_cast<const unsigned char*>(text.data()),
                                     text.size(), key->data()) == 0;
}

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
  sodium_memzero(sk, sizeof sk);
  return pair;
}

std::optional<std::string> sha256OfFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  // OpenSSL's digest uses the processor's SHA instructions where there are
  // any, several times faster than a portable one on module-sized packages.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) return std::nullopt;
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = in.gcount();
    if (n > 0 && EVP_DigestUpdate(ctx.get(), buffer.data(), static_cast<std::size_t>(n)) != 1)
      return std::nullopt;
  }
  if (in.bad()) return std::nullopt;
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &size) != 1) return std::nullopt;
  return toHex(digest, size);
}

}  // namespace felt
