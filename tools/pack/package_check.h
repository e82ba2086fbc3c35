#pragma once

#include <optional>
#include <string>
#include <vector>

#include "update/module_manifest.h"

namespace felt::pack {

// A packed module as pack writes it: DIR/NAME.zip and DIR/NAME.version.
struct PackageFiles {
  std::string module;
  std::string packagePath;
  std::string versionPath;
};

// Finds the one module packed in `dir`; nullopt with a reason otherwise.
std::optional<PackageFiles> findPackage(const std::string& dir, std::string& error);

struct CheckResult {
  bool ok = false;
  std::vector<std::string> problems;
  std::optional<ModuleManifest> manifest;
};

// Everything the client checks before it installs a module, offline: the
// version file parses and names this module, the signature verifies with
// `publicKeyHex` (skipped when empty), size and digest match the package, and
// the archive unpacks within the client's limits into a folder of the
// module's name.
CheckResult checkPackage(const PackageFiles& files, const std::string& publicKeyHex);

}  // namespace felt::pack
