#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/text.h"
#include "update/module_update_run.h"
#include "update/progress_layout.h"
#include "update/update_services.h"

namespace felt {

// The progress scene of a module update: one bar and one percentage for all
// modules, the failure panel on the run's first failure, and
// `completeCallback` once every module is ready.
class UpdateScene : public Scene {
 public:
  using Ptr = std::shared_ptr<UpdateScene>;
  static constexpr const char* kLayout = ProgressLayout::kLayout;

  // `name`: the modules, comma-separated.
  static Ptr create(std::shared_ptr<UpdateServices> services, const std::string& name,
                    std::function<void()> completeCallback);

  explicit UpdateScene(std::shared_ptr<UpdateServices> services);

  // Null when the layout lacks them.
  LoadingBar* bar() const { return bar_; }
  Text* label() const { return label_; }

 private:
  void show(double percent, const std::string& text);

  std::shared_ptr<UpdateServices> services_;
  LoadingBar* bar_ = nullptr;
  Text* label_ = nullptr;
  std::shared_ptr<ModuleUpdateRun> run_;
};

}  // namespace felt
