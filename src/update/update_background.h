#pragma once

#include <functional>
#include <memory>
#include <string>

#include "update/module_update_run.h"
#include "update/update_services.h"

namespace felt {

// A module update without a scene: the combined percentage goes to
// `progressCallback`, and `completeCallback(100)` runs once every module is
// ready. A failure is only noted; the caller learns of it by never hearing
// the completion.
class UpdateBackground {
 public:
  using Ptr = std::shared_ptr<UpdateBackground>;

  static Ptr create(std::shared_ptr<UpdateServices> services, const std::string& name,
                    std::function<void(int)> completeCallback, std::function<void(double)> progressCallback);

  explicit UpdateBackground(std::shared_ptr<UpdateServices> services) : services_(std::move(services)) {}
  const UpdateProgress& progress() const { return *progress_; }

 private:
  std::shared_ptr<UpdateServices> services_;
  std::shared_ptr<UpdateProgress> progress_ = std::make_shared<UpdateProgress>();
  std::shared_ptr<ModuleUpdateRun> run_;
};

}  // namespace felt
