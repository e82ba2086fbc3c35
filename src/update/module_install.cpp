#include "update/module_install.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

#include "platform/durable_files.h"

namespace felt {

namespace {

namespace fs = std::filesystem;

void removeAll(const std::string& path) {
  std::error_code ec;
  fs::remove_all(path, ec);
}

bool exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

bool rename(const std::string& from, const std::string& to) {
  std::error_code ec;
  fs::rename(from, to, ec);
  return !ec;
}

std::optional<std::string> readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Module folders with an install under way in this process: a second
// updater of the same module must not tidy up under it.
std::mutex installingMutex;
std::set<std::string> installing;

struct InstallingMark {
  std::string folder;
  explicit InstallingMark(std::string f) : folder(std::move(f)) {
    std::lock_guard lock(installingMutex);
    installing.insert(folder);
  }
  ~InstallingMark() {
    std::lock_guard lock(installingMutex);
    installing.erase(folder);
  }
};

bool isInstalling(const std::string& folder) {
  std::lock_guard lock(installingMutex);
  return installing.count(folder) != 0;
}

InstallResult failed(InstallResult::Failure failure, std::string error) {
  return InstallResult{failure, std::move(error)};
}

// The new folder takes the module folder's place; the previous one ends up
// at `fresh` (or, without rename exchange, at the retired path) for tidying.
bool swapIn(const ModuleInstallPaths& paths, const std::string& fresh) {
  const std::string folder = paths.folder();
  if (!exists(folder)) return rename(fresh, folder);
  if (exchangePaths(fresh, folder)) return true;
  if (!rename(folder, paths.retired())) return false;
  if (rename(fresh, folder)) return true;
  rename(paths.retired(), folder);
  return false;
}

}  // namespace

InstallResult installModule(const ModuleInstallPaths& paths, const ModuleManifest& manifest,
                            const UnpackLimits& limits, const FileUtils& files, InstallStep last) {
  const auto stopsBefore = [last](InstallStep step) {
    return static_cast<int>(step) > static_cast<int>(last);
  };
  using Failure = InstallResult::Failure;
  const InstallingMark mark(paths.folder());

  std::optional<std::string> digest = sha256OfFile(paths.package());
  if (!digest || *digest != manifest.sha256)
    return failed(Failure::Digest, "package digest does not match its version file");
  if (stopsBefore(InstallStep::Unpack)) return {};

  const std::string staging = paths.staging();
  removeAll(staging);
  removeAll(paths.retired());
  UnpackResult unpacked = unpackPackage(paths.package(), staging, limits);
  if (!unpacked.ok) {
    removeAll(staging);
    return failed(Failure::Unpack, unpacked.error);
  }
  const std::string fresh = staging + "/" + paths.module;
  std::error_code ec;
  if (!fs::is_directory(fresh, ec)) {
    removeAll(staging);
    return failed(Failure::Unpack, "package has no folder named " + paths.module);
  }
  if (stopsBefore(InstallStep::Sync)) return {};

  // The swap must never publish files whose contents are still only in
  // memory: a power cut would leave a folder of empty files.
  if (!syncTree(staging)) {
    removeAll(staging);
    return failed(Failure::Write, "cannot write the new module folder to the disk");
  }
  if (stopsBefore(InstallStep::Swap)) return {};

  if (!swapIn(paths, fresh)) {
    removeAll(staging);
    return failed(Failure::Write, "cannot swap in the new module folder");
  }
  syncPath(paths.storagePath);
  if (stopsBefore(InstallStep::Record)) return {};

  // The version counts as installed only once its files are in place.
  if (!files.writeStringToFileAtomic(manifest.toJson(), paths.record()))
    return failed(Failure::Write, "cannot record the installed version");
  syncPath(paths.storagePath);
  if (stopsBefore(InstallStep::Tidy)) return {};

  removeAll(staging);
  removeAll(paths.retired());
  std::error_code ignored;
  fs::remove(paths.package(), ignored);
  fs::remove(paths.packageDigest(), ignored);
  return {};
}

void recoverInterruptedInstall(const ModuleInstallPaths& paths) {
  if (isInstalling(paths.folder())) return;
  if (!exists(paths.folder()) && exists(paths.retired())) rename(paths.retired(), paths.folder());
  removeAll(paths.staging());
  removeAll(paths.retired());
  // A download of the version already recorded was installed: it only takes room.
  std::optional<std::string> recorded = readText(paths.record());
  std::optional<ModuleManifest> manifest = recorded ? parseModuleManifest(*recorded) : std::nullopt;
  if (manifest && readText(paths.packageDigest()) == manifest->sha256) {
    std::error_code ignored;
    fs::remove(paths.package(), ignored);
    fs::remove(paths.packageDigest(), ignored);
  }
}

}  // namespace felt
