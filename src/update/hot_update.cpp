#include "update/hot_update.h"

#include <fmt/format.h>

#include <filesystem>
#include <memory>

namespace felt {

namespace {

namespace fs = std::filesystem;

// A version file is small; anything larger is not one.
constexpr std::uint64_t kMaxVersionFileBytes = 64 * 1024;

std::uint64_t fileSize(const std::string& path) {
  // A missing or unreadable file counts as 0 bytes, which makes a download start from the
  // beginning.
  std::error_code ec;
  auto size = fs::file_size(path, ec);
  return ec ? 0 : static_cast<std::uint64_t>(size);
}

}  // namespace

bool isReplayedOlderVersion(const ModuleManifest& offered, const std::string& installedVersion) {
  if (compareModuleVersions(offered.version, installedVersion) >= 0) return false;
  // With 1.4.0 installed and 1.2.0 offered, a rollbackFrom of 1.4.0 or 1.5.0 lets the older
  // version through, while 1.3.0 does not, as that rollback was signed for an earlier install.
  return !offered.isRollback() || compareModuleVersions(offered.rollbackFrom, installedVersion) < 0;
}

bool isRevokedVersion(const ModuleManifest& offered, const ModuleManifest& installed) {
  return installed.isRollback() && compareModuleVersions(offered.version, installed.version) > 0 &&
         compareModuleVersions(offered.version, installed.rollbackFrom) <= 0;
}

HotUpdate::HotUpdate(HttpClient& http, BackgroundJobs& jobs, const FileUtils& files, LineSink& log,
                     std::string module, std::string packageUrl, std::string versionUrl,
                     std::string storagePath, std::string publicKeyHex)
    : http_(http),
      jobs_(jobs),
      files_(files),
      log_(log),
      module_(std::move(module)),
      packageUrl_(std::move(packageUrl)),
      versionUrl_(std::move(versionUrl)),
      storagePath_(std::move(storagePath)),
      publicKeyHex_(std::move(publicKeyHex)) {
  paths_ = ModuleInstallPaths{storagePath_, module_};
  moduleFolder_ = paths_.folder();
  partFile_ = paths_.package();
  partDigestFile_ = paths_.packageDigest();
}

HotUpdate::~HotUpdate() {
  if (request_ != 0) http_.cancel(request_);
  if (installJob_ != 0) jobs_.cancel(installJob_);
}

void HotUpdate::report(Event event, int percent, std::string message) {
  // Cleared before the reporter runs, so the reporter may start the next check itself. Progress is
  // the one event that does not end the check.
  if (event != Event::Progress) running_ = false;
  if (reporter_) reporter_(Report{event, percent, std::move(message)});
}

void HotUpdate::dropDownload() {
  files_.removeFile(partFile_);
  files_.removeFile(partDigestFile_);
}

void HotUpdate::fail(Event event, const std::string& why) {
  // The outcome is filled in before the report, so a reporter that reads lastOutcome sees this
  // failure.
  outcome_.what = "failed";
  outcome_.reason = why;
  log_.line(fmt::format("module {}: update failed: {}", module_, why));
  report(event, 0, why);
}

std::optional<ModuleManifest> HotUpdate::recordedManifest() const {
  auto text = files_.getStringFromFile(storagePath_ + kRecordFile);
  if (!text) return std::nullopt;
  return parseModuleManifest(*text);
}

void HotUpdate::deleteVersion() {
  files_.removeFile(storagePath_ + kRecordFile);
}

void HotUpdate::checkUpdate() {
  if (running_) return;
  running_ = true;
  // This has to come before the record and the module folder are looked at, since it may move a
  // retired folder back into place.
  recoverInterruptedInstall(paths_);
  lastPercent_ = -1;
  outcome_ = Outcome{};
  if (auto recorded = recordedManifest()) outcome_.fromVersion = recorded->version;
  HttpRequest request{.url = versionUrl_,
                      .timeoutSeconds = kVersionFileSeconds,
                      .connectTimeoutSeconds = connectTimeout_,
                      .maxBodyBytes = kMaxVersionFileBytes,
                      .stallSeconds = stallSeconds_};
  request_ = http_.send(std::move(request), [this](const HttpResponse& r) {
    // The handle is cleared first because onVersionFile may start the package request and store
    // its handle here; clearing it afterwards would lose that one, and the destructor could not
    // cancel it.
    request_ = 0;
    onVersionFile(r);
  });
}

void HotUpdate::onVersionFile(const HttpResponse& r) {
  if (r.readyState != 4 || r.status < 200 || r.status > 299) {
    return fail(Event::NetworkError, r.readyState == 4 ? fmt::format("version file answered {}", r.status)
                                                       : "version file unreachable: " + r.error);
  }
  std::string why;
  std::optional<ModuleManifest> manifest = parseModuleManifest(r.body, &why);
  // A version file that is not ours is treated like one that never came.
  if (!manifest) return fail(Event::NetworkError, why);
  outcome_.toVersion = manifest->version;
  if (manifest->module != module_) return fail(Event::NetworkError, "version file names another module");
  if (!verifyManifest(*manifest, publicKeyHex_))
    return fail(Event::NetworkError, "version file signature is not valid");

  std::optional<ModuleManifest> recorded = recordedManifest();
  const bool installed = recorded && files_.isDirectoryExist(moduleFolder_);
  if (installed && recorded->version == manifest->version && recorded->sha256 == manifest->sha256) {
    outcome_.what = "current";
    report(Event::NoNewVersion);
    return;
  }
  std::string refusal;
  if (installed && isReplayedOlderVersion(*manifest, recorded->version)) {
    // An older package, even one we once signed, must not replace a newer
    // install unless it was signed as a rollback over it.
    refusal = fmt::format(
        "module {}: refused version file {}: older than the installed {} and not signed as a rollback from "
        "it",
        module_, manifest->version, recorded->version);
  } else if (installed && isRevokedVersion(*manifest, *recorded)) {
    refusal = fmt::format("module {}: refused version file {}: revoked by the rollback to {} from {}",
                          module_, manifest->version, recorded->version, recorded->rollbackFrom);
  }
  if (!refusal.empty()) {
    // The installed module stays in use.
    log_.line(refusal);
    outcome_.what = "refused";
    outcome_.reason = refusal;
    report(Event::NoNewVersion, 0, refusal);
    return;
  }
  download(*manifest);
}

void HotUpdate::download(const ModuleManifest& manifest) {
  if (!files_.createDirectory(storagePath_))
    return fail(Event::CreateFileError, "cannot create " + storagePath_);
  // Resume only a download of this very package.
  std::uint64_t have = 0;
  // The stored digest tells which package the partial bytes belong to; a missing digest file reads
  // as "" and does not match.
  if (files_.getStringFromFile(partDigestFile_).value_or("") == manifest.sha256) {
    have = fileSize(partFile_);
    // A part file already at or past the full size leaves nothing to ask for, so the download
    // starts over.
    if (have >= manifest.packageSize) have = 0;
  }
  if (have == 0) {
    files_.removeFile(partFile_);
    // Written before the first byte is requested, so that an interruption at any later point
    // leaves a part file that can be recognised.
    if (!files_.writeStringToFile(manifest.sha256, partDigestFile_)) {
      return fail(Event::CreateFileError, "cannot create " + partDigestFile_);
    }
  }
  resumedFrom_ = have;
  HttpRequest request{.url = packageUrl_,
                      .connectTimeoutSeconds = connectTimeout_,
                      .rangeFrom = have,
                      .saveToFile = partFile_,
                      .maxBodyBytes = manifest.packageSize,
                      .stallSeconds = stallSeconds_,
                      .minBytesPerSecond = kPackageMinBytesPerSecond};
  const std::uint64_t total = manifest.packageSize;
  request_ = http_.send(
      std::move(request),
      [this, manifest](const HttpResponse& r) {
        request_ = 0;
        onPackage(manifest, r);
      },
      [this, total, have](std::uint64_t received, std::uint64_t) {
        // The received count covers this request alone, so the resumed bytes are added. With 400
        // of 1000 bytes on disk and 250 received, 650 * 100 / 1000 reports 65.
        const std::uint64_t done = std::min(total, have + received);
        const int percent = static_cast<int>(done * 100 / total);
        // Data arrives far more often than the whole percentage changes; lastPercent_ starts at
        // -1, so 0 is reported as well.
        if (percent != lastPercent_) {
          lastPercent_ = percent;
          report(Event::Progress, percent);
        }
      });
}

void HotUpdate::onPackage(const ModuleManifest& manifest, const HttpResponse& r) {
  if (r.readyState != 4 || r.status < 200 || r.status > 299) {
    // A failure to write locally is told from a network failure by the start of the client's error
    // text, so this prefix must match its wording. Neither path drops the part file, which a later
    // check may resume.
    if (r.error.rfind("cannot write", 0) == 0) return fail(Event::CreateFileError, r.error);
    return fail(Event::NetworkError, r.readyState == 4 ? fmt::format("package answered {}", r.status)
                                                       : "package download stopped: " + r.error);
  }
  const std::uint64_t size = fileSize(partFile_);
  // Counts what this check fetched: a 1000 byte file resumed from 400 gives 600.
  outcome_.bytes = size > resumedFrom_ ? size - resumedFrom_ : 0;
  if (size != manifest.packageSize) {
    // Never keep or unpack bytes that are not the signed package.
    dropDownload();
    return fail(Event::NetworkError, "package size does not match its version file");
  }
  install(manifest);
}

void HotUpdate::install(const ModuleManifest& manifest) {
  // The work sees only copies (and the files, which outlive every
  // facility): the facility may be gone when it ends.
  auto result = std::make_shared<InstallResult>(
      InstallResult{InstallResult::Failure::Write, "the install stopped unfinished"});
  // The result starts out as a Write failure, so a job that ends without filling it in is not
  // taken for a success. The job itself never touches this; only the completion does, and the
  // destructor cancels that.
  installJob_ = jobs_.post([paths = paths_, manifest, limits = limits_, &files = files_,
                            result] { *result = installModule(paths, manifest, limits, files); },
                           [this, result] {
                             installJob_ = 0;
                             onInstalled(*result);
                           });
}

void HotUpdate::onInstalled(const InstallResult& result) {
  using Failure = InstallResult::Failure;
  // These two failures lie in the package bytes, so resuming or unpacking them again would fail
  // the same way.
  if (result.failure == Failure::Digest || result.failure == Failure::Unpack) dropDownload();
  switch (result.failure) {
    case Failure::None:
      break;
    case Failure::Digest:
      return fail(Event::NetworkError, result.error);
    case Failure::Unpack:
      return fail(Event::UnpackError, result.error);
    case Failure::Write:
      return fail(Event::CreateFileError, result.error);
  }
  // Reached only with Failure::None, as each other case has returned; resumedFrom_ still holds the
  // offset this download began at.
  outcome_.what = resumedFrom_ > 0 ? "resumed" : "downloaded";
  report(Event::Success);
}

}  // namespace felt
