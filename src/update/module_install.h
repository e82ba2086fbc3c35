#pragma once

#include <string>

#include "platform/file_utils.h"
#include "update/module_manifest.h"
#include "update/package_unpacker.h"

namespace felt {

// Where one module's files live while it is installed; `storagePath` ends
// with "/".
struct ModuleInstallPaths {
  std::string storagePath;
  std::string module;

  std::string folder() const { return storagePath + module; }
  std::string package() const { return storagePath + module + ".zip.part"; }
  std::string packageDigest() const { return package() + ".sha256"; }
  std::string staging() const { return storagePath + ".staging-" + module; }
  std::string retired() const { return storagePath + ".old-" + module; }
  std::string record() const { return storagePath + "version.json"; }
};

// The steps of an install, in order. Whichever one a crash interrupts, the
// module folder is whole: the previous one up to the swap (which is one
// rename exchange), the new one, with its files on the disk, from then on.
// The record names the new version only after the swap, so a crash between
// the two just makes the next check install it again.
enum class InstallStep { Verify, Unpack, Sync, Swap, Record, Tidy };

struct InstallResult {
  enum class Failure { None, Digest, Unpack, Write };
  Failure failure = Failure::None;
  std::string error;
  bool ok() const { return failure == Failure::None; }
};

// Installs the downloaded package of `manifest` (paths.package()): checks
// its digest, unpacks it into the staging folder, flushes every file to the
// disk, swaps it in, records the version and removes what is left over. It
// blocks on the disk, so it runs off the loop thread; `files` is only used
// for the record's private write. Runs the steps up to and including
// `last` (a test stops early to see what a crash leaves).
InstallResult installModule(const ModuleInstallPaths& paths, const ModuleManifest& manifest,
                            const UnpackLimits& limits, const FileUtils& files,
                            InstallStep last = InstallStep::Tidy);

// Puts right what an install interrupted by a crash left: the previous
// folder back when the swap had only moved it aside (a file system without
// rename exchange), and the leftovers removed. Quick; run before a check.
// Does nothing while an install of the same folder runs in this process.
void recoverInterruptedInstall(const ModuleInstallPaths& paths);

}  // namespace felt
