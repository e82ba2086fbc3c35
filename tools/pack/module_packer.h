#pragma once

#include <optional>
#include <string>
#include <vector>

#include "update/module_manifest.h"

namespace felt {

struct PackResult {
  bool ok = false;
  std::string error;
  ModuleManifest manifest;
  std::string packagePath;
  std::string versionPath;
  std::size_t files = 0;
  // Worth a look but not fatal: an empty source, no module.json.
  std::vector<std::string> warnings;
};

// Packs every regular file below `sourceDir` that its ignore list
// (pack/ignore_list.h) leaves in into outDir/<module>.zip under
// one top folder named after the module, then writes outDir/<module>.version:
// the signed manifest of that package. Links in the source are refused. A
// dry run checks the inputs and counts the files, and writes nothing.
PackResult packModule(const std::string& module, const std::string& version, const std::string& sourceDir,
                      const std::string& secretKeyHex, const std::string& outDir, bool dryRun = false);

}  // namespace felt
