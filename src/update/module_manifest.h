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

// Lower-case hex SHA-256 of a file's bytes, or nullopt when it can't be read.
std::optional<std::string> sha256OfFile(const std::string& path);

}  // namespace felt
