#include "update/down_apk_scene.h"

#include <fmt/format.h>

#include "ui/layouts.h"
#include "ui/node_queries.h"
#include "update/update_scene.h"

namespace felt {

DownApkScene::Ptr DownApkScene::create(UiContext& ui, ClientPackage& package,
                                       const ApkForConfiguredVersion& apk, std::function<void()>) {
  auto scene = std::make_shared<DownApkScene>();
  if (Node::Ptr layout = createCSNode(ui, UpdateScene::kLayout)) {
    layout->setContentSize(ui.screenSize());
    layout->setAnchorPoint(Vec2(0.5f, 0.5f));
    layout->setPosition(ui.screenCenter());
    scene->addChild(layout);
    scene->bar_ = dynamic_cast<LoadingBar*>(seekNodeByName(layout.get(), "slider_update"));
    scene->label_ = dynamic_cast<Text*>(seekNodeByName(layout.get(), "Label_progress"));
  }
  if (scene->bar_) scene->bar_->setPercent(0);
  if (scene->label_) scene->label_->setString("0%");

  std::optional<ApkDownload> target = apk ? apk() : std::nullopt;
  if (!target) {
    ui.log.line("DownApkScene: no client package for the configured version");
    return scene;
  }
  ui.log.line("DownApkScene url " + target->url);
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
