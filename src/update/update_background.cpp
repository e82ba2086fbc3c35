/*
 * Runs a module update with callbacks in place of a scene, by passing them as hooks to
 * ModuleUpdateRun.
 */
#include "update/update_background.h"

namespace felt {

UpdateBackground::Ptr UpdateBackground::create(std::shared_ptr<UpdateServices> services,
                                               const std::string& name,
                                               std::function<void(int)> completeCallback,
                                               std::function<void(double)> progressCallback) {
  auto updater = std::make_shared<UpdateBackground>(services);
  ModuleUpdateRun::Hooks hooks;
  hooks.onProgress = std::move(progressCallback);
  // Completion is reported as 100. No onFirstFailure hook is set, so a failed module triggers
  // neither callback here.
  hooks.onComplete = [completeCallback = std::move(completeCallback)] {
    if (completeCallback) completeCallback(100);
  };
  updater->run_ = ModuleUpdateRun::start(*services, updater->progress_, name, std::move(hooks));
  return updater;
}

}  // namespace felt
