#pragma once

#include <functional>
#include <memory>
#include <string>

#include "update/hot_update.h"
#include "update/update_services.h"

namespace felt {

// Brings one module up to date through the hot-update facility and makes it
// findable through the search paths. The module's files live in
// W + module + "/" + module; the previous good folder stays in use until the
// facility swaps the new one in.
class AssetsManagerImpl {
 public:
  // 0 when the module is ready (updated or already current), 1 when it
  // could not be brought up to date.
  using CompleteCallback = std::function<void(int isFail)>;
  using ProgressCallback = std::function<void(int percent)>;

  AssetsManagerImpl(UpdateServices& services, std::string scene);

  // Every platform this shell builds for updates its modules.
  static bool isSupport() { return true; }

  // Starts the update; the callbacks run later, on the script thread. With
  // the services' modulesDir set, the module's folder there is used as it is
  // and both callbacks run at once (no facility: nullptr).
  HotUpdate* checkUpdate(CompleteCallback completeCallback, ProgressCallback progressCallback = {});
  void addSearchPath();
  void deleteDir();
  void deleteVersion();
  void reset();
  // Drops the facility once idle; a running check keeps it, since its
  // transfer still reports to it.
  void release();

  const std::string& scene() const { return scene_; }
  // How the last check ended; empty before one ran.
  HotUpdate::Outcome lastOutcome() const {
    return assetsManager_ ? assetsManager_->lastOutcome() : HotUpdate::Outcome{};
  }
  const std::string& pathToSave() const { return pathToSave_; }

 private:
  void onReport(const HotUpdate::Report& report);

  UpdateServices& services_;
  std::string scene_;
  std::string pathToSave_;
  std::unique_ptr<HotUpdate> assetsManager_;
  CompleteCallback complete_;
  ProgressCallback progress_;
};

}  // namespace felt
