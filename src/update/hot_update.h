#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/line_sink.h"
#include "platform/background_jobs.h"
#include "platform/file_utils.h"
#include "platform/http_client.h"
#include "update/module_install.h"
#include "update/module_manifest.h"
#include "update/package_unpacker.h"

namespace felt {

// True when `offered` goes back from `installedVersion` without being signed
// as a rollback from that version or a newer one.
bool isReplayedOlderVersion(const ModuleManifest& offered, const std::string& installedVersion);

// True when `installed` is a rollback and `offered` is one of the versions it
// rolled back from (newer than `installed`, up to its rollbackFrom): a
// rollback revokes them, so their signed files cannot be replayed to undo it.
bool isRevokedVersion(const ModuleManifest& offered, const ModuleManifest& installed);

// Brings one script module up to date from the update server: fetches its
// signed version file, downloads the package (resuming an interrupted
// download), verifies size, digest and signature, unpacks it into a staging
// folder and swaps it in whole. Nothing unverified is unpacked, and the
// module's previous folder stays in use until the swap.
//
// Storage layout (`storagePath` ends with "/"): the module folder
// storagePath + module, the recorded manifest storagePath + "version.json",
// the download storagePath + module + ".zip.part".
class HotUpdate {
 public:
  enum class Event { NoNewVersion, Progress, Success, NetworkError, CreateFileError, UnpackError };
  struct Report {
    Event event;
    int percent = 0;  // whole number, with Progress
    std::string message;
  };
  using Reporter = std::function<void(const Report&)>;
  // What the last check ended in, for the run trace.
  struct Outcome {
    std::string fromVersion;  // installed before; "" when none
    std::string toVersion;    // offered by the version file; "" when none came
    // "current", "downloaded", "resumed", "refused" or "failed"
    std::string what;
    std::uint64_t bytes = 0;  // package bytes fetched by this check
    std::string reason;       // why it failed or was refused
  };

  static constexpr double kDefaultConnectTimeout = 3;
  // A request that brings (next to) nothing for this long has stalled; a
  // package download needs this much a second to count as moving. The
  // version file, small as it is, also has a whole-request limit.
  static constexpr double kDefaultStallSeconds = 10;
  static constexpr std::uint64_t kPackageMinBytesPerSecond = 100;
  static constexpr double kVersionFileSeconds = 20;
  static constexpr const char* kRecordFile = "version.json";

  HotUpdate(HttpClient& http, BackgroundJobs& jobs, const FileUtils& files, LineSink& log, std::string module,
            std::string packageUrl, std::string versionUrl, std::string storagePath,
            std::string publicKeyHex);
  // A request still in flight is cancelled, so no completion reaches a
  // facility that is gone; an install under way finishes unreported.
  ~HotUpdate();
  HotUpdate(const HotUpdate&) = delete;
  HotUpdate& operator=(const HotUpdate&) = delete;

  void setConnectionTimeout(double seconds) { connectTimeout_ = seconds; }
  void setStallTimeout(double seconds) { stallSeconds_ = seconds; }
  void setReporter(Reporter reporter) { reporter_ = std::move(reporter); }
  void setUnpackLimits(UnpackLimits limits) { limits_ = limits; }

  // Starts a check; reports arrive later from HttpClient::pump and
  // BackgroundJobs::pump, on the script thread. A check already running is
  // left to finish.
  void checkUpdate();
  bool isRunning() const { return running_; }
  // Forgets the recorded version so the next check fetches the package.
  void deleteVersion();
  std::optional<ModuleManifest> recordedManifest() const;
  const Outcome& lastOutcome() const { return outcome_; }

  const std::string& moduleFolder() const { return moduleFolder_; }
  const ModuleInstallPaths& installPaths() const { return paths_; }

 private:
  void onVersionFile(const HttpResponse& response);
  void download(const ModuleManifest& manifest);
  void onPackage(const ModuleManifest& manifest, const HttpResponse& response);
  void install(const ModuleManifest& manifest);
  void onInstalled(const InstallResult& result);
  void report(Event event, int percent = 0, std::string message = {});
  void fail(Event event, const std::string& why);
  // A package that will never install is not kept for a resume.
  void dropDownload();

  HttpClient& http_;
  BackgroundJobs& jobs_;
  const FileUtils& files_;
  LineSink& log_;
  std::string module_;
  std::string packageUrl_;
  std::string versionUrl_;
  std::string storagePath_;
  std::string publicKeyHex_;
  ModuleInstallPaths paths_;
  std::string moduleFolder_;
  std::string partFile_;
  std::string partDigestFile_;
  double connectTimeout_ = kDefaultConnectTimeout;
  double stallSeconds_ = kDefaultStallSeconds;
  UnpackLimits limits_;
  Reporter reporter_;
  bool running_ = false;
  int lastPercent_ = -1;
  std::uint64_t resumedFrom_ = 0;
  Outcome outcome_;
  HttpClient::Handle request_ = 0;
  BackgroundJobs::Handle installJob_ = 0;
};

}  // namespace felt
