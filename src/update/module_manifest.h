#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace felt {

// A module's version file: what the package is, how large, its SHA-256, and
// an Ed25519 signature by the studio's release key over exactly those facts
// (see signedText). The client holds only the public key.
struct ModuleManifest {
  std::string module;
  std::string version;
  std::uint64_t packageSize = 0;
  std::string sha256;     // lower-case hex of the package bytes
  std::string signature;  // lower-case hex, 64 bytes
  // Set only on a rollback: the newest version this older package replaces.
  // A client takes a version file that goes backwards only when it is signed
  // as a rollback from a version at least as new as the installed one, so an
  // old signed package (or an old rollback) cannot be replayed over a newer
  // install.
  std::string rollbackFrom;

  bool isRollback() const { return !rollbackFrom.empty(); }

  // The bytes the signature covers: one fact per line, in a fixed order, so
  // JSON formatting can never change what was signed.
  std::string signedText() const;
  std::string toJson() const;
};

// Parses a version file. Missing or mistyped fields give nullopt and a
// reason in `error`.
std::optional<ModuleManifest> parseModuleManifest(const std::string& text, std::string* error = nullptr);

// True when `manifest.signature` is a valid signature of signedText() by the
// key whose public half is `publicKeyHex`.
bool verifyManifest(const ModuleManifest& manifest, const std::string& publicKeyHex);

// Signs `manifest` in place with the 64-byte secret key in hex. For the
// packing tool and tests; the client never holds a secret key.
bool signManifest(ModuleManifest& manifest, const std::string& secretKeyHex);

struct SigningKeyPair {
  std::string publicKeyHex;
  std::string secretKeyHex;
};
SigningKeyPair makeSigningKeyPair();

// The public key's fingerprint as release engineers compare it:
// "SHA256:" and the first 16 bytes of the key's SHA-256 in hex, in groups of
// four. nullopt for a text that is not a 32-byte key in hex.
std::optional<std::string> keyFingerprint(const std::string& publicKeyHex);
// The public half of a 64-byte secret key in hex.
std::optional<std::string> publicKeyOf(const std::string& secretKeyHex);

// Orders module versions: dot-separated parts, numeric parts by value
// ("1.0.10" after "1.0.9"), other parts byte by byte, a missing part first.
// Negative, zero or positive like strcmp.
int compareModuleVersions(const std::string& a, const std::string& b);

// Why a version text cannot be published: empty, or holding a control
// character or a blank. nullopt when it is fine.
std::optional<std::string> versionTextProblem(const std::string& version);

// Lower-case hex SHA-256 of a file's bytes, or nullopt when it can't be read.
std::optional<std::string> sha256OfFile(const std::string& path);

}  // namespace felt
