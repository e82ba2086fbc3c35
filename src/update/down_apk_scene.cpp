/*
 * Builds the progress screen at 0%, asks the given callback which package to fetch and starts that
 * download, whose progress moves the bar and the label. Without a package the scene is still
 * returned and stays at 0%.
 */
#include "update/down_apk_scene.h"

#include <fmt/format.h>

#include "update/progress_layout.h"
#include "update/update_scene.h"

namespace felt {

DownApkScene::Ptr DownApkScene::create(UiContext& ui, ClientPackage& package,
                                       const ApkForConfiguredVersion& apk, std::function<void()>) {
  auto scene = std::make_shared<DownApkScene>();
  const ProgressLayout layout = addProgressLayout(ui, *scene);
  scene->bar_ = layout.bar;
  scene->label_ = layout.label;
  if (scene->bar_) scene->bar_->setPercent(0);
  if (scene->label_) scene->label_->setString("0%");

  std::optional<ApkDownload> target = apk ? apk() : std::nullopt;
  if (!target) {
    ui.log.line("DownApkScene: no client package for the configured version");
    return scene;
  }
  ui.log.line("DownApkScene url " + target->url);
  // The download may outlast the scene. Held weakly, the scene can be freed meanwhile, and
  // progress that arrives later is dropped.
  std::weak_ptr<DownApkScene> weak = scene;
  package.downloadApk(target->url, target->fileName, [weak](double percent) {
    if (auto self = weak.lock()) self->show(percent);
  });
  return scene;
}

void DownApkScene::show(double percent) {
  if (label_) label_->setString(fmt::format("{:.1f}%", percent));
  if (bar_) bar_->setPercent(static_cast<float>(percent));
}

}  // namespace felt
