#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "update/hot_update.h"
#include "update/update_services.h"

namespace felt {

// Runs the updates of a comma-separated list of modules at the same time and
// folds their reports into one combined percentage over `progress`. A failed
// module never counts as finished, so after a failure the run never
// completes.
class ModuleUpdateRun : public std::enable_shared_from_this<ModuleUpdateRun> {
 public:
  struct Hooks {
    std::function<void(double percent)> onProgress;
    // Once per progress set: the first failure while isFailStatus is 0.
    std::function<void()> onFirstFailure;
    std::function<void()> onComplete;
  };

  static std::shared_ptr<ModuleUpdateRun> start(UpdateServices& services,
                                                std::shared_ptr<UpdateProgress> progress,
                                                const std::string& names, Hooks hooks);

  static std::vector<std::string> splitNames(const std::string& names);
  // "33%" for 33.3: the nearest whole number and a percent sign.
  static std::string percentText(double percent);

  ModuleUpdateRun(UpdateServices& services, std::shared_ptr<UpdateProgress> progress, Hooks hooks)
      : services_(services), progress_(std::move(progress)), hooks_(std::move(hooks)) {}

 private:
  void onProgress(std::size_t index, int percent);
  void onComplete(std::size_t index, int isFail, const HotUpdate::Outcome& outcome);
  void trace(const std::string& module, const char* outcome, const HotUpdate::Outcome& details);

  // The services keep the module updaters, which keep this run.
  UpdateServices& services_;
  std::shared_ptr<UpdateProgress> progress_;
  Hooks hooks_;
  std::vector<std::string> modules_;
};

}  // namespace felt
