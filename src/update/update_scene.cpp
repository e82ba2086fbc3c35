/*
 * Shows one module update from start to finish. create() builds the scene, zeroes the shared
 * progress set and starts a ModuleUpdateRun, whose three hooks then feed show(), add the failure
 * panel or report completion. The scene holds the run, while the hooks hold the scene only weakly.
 */
#include "update/update_scene.h"

#include "update/progress_layout.h"
#include "update/update_fail.h"

namespace felt {

UpdateScene::UpdateScene(std::shared_ptr<UpdateServices> services)
    : Scene("UpdateScene"), services_(std::move(services)) {}

UpdateScene::Ptr UpdateScene::create(std::shared_ptr<UpdateServices> services, const std::string& name,
                                     std::function<void()> completeCallback) {
  auto scene = std::make_shared<UpdateScene>(services);
  UiContext& ui = services->ui;
  if (services->hooks.adEventUpdate) services->hooks.adEventUpdate();
  const ProgressLayout layout = addProgressLayout(ui, *scene);
  scene->bar_ = layout.bar;
  scene->label_ = layout.label;
  if (!scene->bar_ || !scene->label_)
    services->log.line("UpdateScene: the layout has no progress bar or label");
  // Shown before the run starts, so a report made from inside start() is not overwritten by the
  // zero.
  scene->show(0, "0%");

  UpdateProgress& progress = *services->sceneProgress;
  // The set is shared by the update scenes, so figures from an earlier one must go. isFailStatus
  // is left as it is, since it belongs to the whole run of the app's scenes.
  for (double& p : progress.currentPercent) p = 0;
  progress.currentNumber = 0;

  std::weak_ptr<UpdateScene> weak = scene;
  ModuleUpdateRun::Hooks hooks;
  hooks.onProgress = [weak](double percent) {
    if (auto self = weak.lock()) self->show(percent, ModuleUpdateRun::percentText(percent));
  };
  hooks.onFirstFailure = [weak] {
    auto self = weak.lock();
    if (self && !self->isDestroyed()) self->addChild(UpdateFail::create(self->services_));
  };
  // The caller's callback is captured by itself, so it still runs when the scene has already gone.
  hooks.onComplete = [weak, completeCallback = std::move(completeCallback)] {
    if (auto self = weak.lock()) self->show(100, "100%");
    if (completeCallback) completeCallback();
  };
  scene->run_ = ModuleUpdateRun::start(*services, services->sceneProgress, name, std::move(hooks));
  return scene;
}

void UpdateScene::show(double percent, const std::string& text) {
  if (bar_) bar_->setPercent(static_cast<float>(percent));
  if (label_) label_->setString(text);
}

}  // namespace felt
