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

  // Checks the package (as verify does), keeps it in the history, then
  // writes the package and only then the version file, each by rename, so no
  // client ever reads a version file whose package is not there yet. A
  // version that is not newer than the published one is refused.
  SiteResult publish(const std::string& channel, const PackageFiles& files, const std::string& publicKeyHex);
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
  std::string moduleDir(const std::string& channel, const std::string& module) const;
  PackageFiles current(const std::string& channel, const std::string& module) const;
  PackageFiles fromHistory(const std::string& channel, const std::string& module,
                           const std::string& version) const;

  std::string root_;
};

}  // namespace felt::pack
