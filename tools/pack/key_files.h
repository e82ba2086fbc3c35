#pragma once

#include <optional>
#include <string>

namespace felt::pack {

struct KeyResult {
  std::optional<std::string> hex;
  std::string error;  // set when hex is not
};

// Reads a key file written by keygen: the secret key (64 bytes in hex) or
// the public key (32 bytes in hex). A missing file says "not found".
KeyResult readSecretKey(const std::string& path);
KeyResult readPublicKey(const std::string& path);
// Either kind of key file, as the public key it stands for.
KeyResult readAnyKeyAsPublic(const std::string& path);

struct KeygenResult {
  bool ok = false;
  std::string error;
  std::string publicPath;
  std::string secretPath;
  std::string fingerprint;
};

// Writes DIR/release.pub and DIR/release.key (owner-only). An existing key
// is never replaced unless `force`: every installed client trusts it, and a
// lost key locks them out of every later update.
KeygenResult writeKeyPair(const std::string& dir, bool force);

}  // namespace felt::pack
