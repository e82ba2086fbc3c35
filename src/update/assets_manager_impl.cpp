#include "update/assets_manager_impl.h"

#include <fmt/format.h>

#include <filesystem>
#include <system_error>

namespace felt {

AssetsManagerImpl::AssetsManagerImpl(UpdateServices& services, std::string scene)
    : services_(services),
      scene_(std::move(scene)),
      pathToSave_(services.files.getWritablePath() + scene_ + "/") {}

HotUpdate* AssetsManagerImpl::checkUpdate(CompleteCallback completeCallback,
                                          ProgressCallback progressCallback) {
  complete_ = std::move(completeCallback);
  progress_ = std::move(progressCallback);
  if (!services_.modulesDir.empty()) {
    std::error_code ec;
    if (std::filesystem::is_directory(services_.modulesDir + scene_, ec)) {
      // Ahead of every other path, so the folder being edited always wins.
      services_.files.addSearchPath(services_.modulesDir + scene_ + "/", true);
      services_.log.line(
          fmt::format("module {}: loaded from {} (unsigned, development)", scene_, services_.modulesDir));
    } else {
      services_.log.line(fmt::format("module {}: no folder in {}, skipped", scene_, services_.modulesDir));
    }
    // Reported on the next frame, as a download would be: the update scene
    // is running by then.
    services_.ui.director.getScheduler().scheduleOnce(
        [complete = complete_, progress = progress_](float) {
          if (progress) progress(100);
          if (complete) complete(0);
        },
        0);
    return nullptr;
  }
  if (!assetsManager_) {
    const Constant& c = services_.constant;
    assetsManager_ = std::make_unique<HotUpdate>(
        services_.http, services_.jobs, services_.files, services_.log, scene_, c.getPackageUrl(scene_),
        c.getVersionUrl(scene_), pathToSave_, services_.publicKeyHex);
    assetsManager_->setReporter([this](const HotUpdate::Report& r) { onReport(r); });
    assetsManager_->setConnectionTimeout(HotUpdate::kDefaultConnectTimeout);
  }
  assetsManager_->checkUpdate();
  return assetsManager_.get();
}

void AssetsManagerImpl::onReport(const HotUpdate::Report& r) {
  switch (r.event) {
    case HotUpdate::Event::NoNewVersion:
    case HotUpdate::Event::Success:
      addSearchPath();
      if (complete_) complete_(0);
      return;
    case HotUpdate::Event::Progress:
      // The old folder is left alone: the facility retires it at the swap,
      // so a failed download never leaves the module without its files.
      if (progress_) progress_(r.percent);
      return;
    case HotUpdate::Event::NetworkError:
      if (complete_) complete_(1);
      return;
    case HotUpdate::Event::CreateFileError:
    case HotUpdate::Event::UnpackError:
      // Reported like a failed fetch, so the player gets the failure panel
      // and its download link instead of a bar that never moves again.
      services_.log.line(fmt::format("module {}: cannot be installed; reported as a failed update", scene_));
      if (complete_) complete_(1);
      return;
  }
}

void AssetsManagerImpl::addSearchPath() {
  const std::string base = pathToSave_ + scene_;
  services_.files.addSearchPath(base);
  services_.files.addSearchPath(base + scene_);
}

void AssetsManagerImpl::deleteDir() {
  services_.files.removeDirectory(pathToSave_ + scene_);
}

void AssetsManagerImpl::deleteVersion() {
  if (assetsManager_) {
    assetsManager_->deleteVersion();
  } else {
    services_.files.removeFile(pathToSave_ + HotUpdate::kRecordFile);
  }
}

void AssetsManagerImpl::reset() {
  deleteVersion();
  deleteDir();
}

void AssetsManagerImpl::release() {
  if (assetsManager_ && assetsManager_->isRunning()) {
    services_.log.line(fmt::format("module {}: update still running; kept", scene_));
    return;
  }
  assetsManager_.reset();
}

}  // namespace felt
