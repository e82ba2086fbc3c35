#pragma once

#include <string>
#include <vector>

#include "pack/package_check.h"

namespace felt::pack {

struct SiteResult {
  bool ok = false;
  std::string error;
  std::vector<std::string> lines;  // what was done or found, one fact a line
};

// The folder an update server serves: ROOT/CHANNEL/MODULE/MODULE.zip and
// MODULE.version, as clients fetch them, plus MODULE/history/VERSION/ (every
// package ever published there) and MODULE/history.log.
class UpdateSite {
 public:
  explicit UpdateSite(std::string root) : root_(std::move(root)) {}

  // The site's signing key (public, hex), recorded by its first publish.
  static constexpr const char* kSigningKeyFile = "signing-key.pub";

  // Checks the package (as verify does) against `publicKeyHex`, or the
  // site's recorded key when empty, keeps it in the history, then writes the
  // package and only then the version file, each by rename, so no client
  // ever reads a version file whose package is not there yet. A version that
  // is not newer than the published one is refused, and so is a key other
  // than the recorded one unless `newKeyFingerprint` names it (the site then
  // records it).
  SiteResult publish(const std::string& channel, const PackageFiles& files, const std::string& publicKeyHex,
                     const std::string& newKeyFingerprint = "");
  // Republishes an earlier package from the history, its version file signed
  // anew as a rollback from the newest version published there.
  SiteResult rollback(const std::string& channel, const std::string& module, const std::string& toVersion,
                      const std::string& secretKeyHex);
  // Publishes a channel's current release of a module (or one from its
  // history) on another channel.
  SiteResult promote(const std::string& fromChannel, const std::string& toChannel, const std::string& module,
                     const std::string& version, const std::string& publicKeyHex);
  // What every channel (or one) has: current version, size, digest, history.
  SiteResult list(const std::string& channel) const;

 private:
  std::string signingKeyPath() const;
  std::string recordedSigningKey() const;
  std::string moduleDir(const std::string& channel, const std::string& module) const;
  PackageFiles current(const std::string& channel, const std::string& module) const;
  PackageFiles fromHistory(const std::string& channel, const std::string& module,
                           const std::string& version) const;

  std::string root_;
};

}  // namespace felt::pack
