#include "update/first_scene.h"

#include <fmt/format.h>

#include "engine/action_composite.h"
#include "engine/action_fade.h"
#include "engine/action_instant.h"
#include "engine/director.h"
#include "engine/layout/layout_reader.h"
#include "engine/widgets/sprite.h"
#include "update/progress_layout.h"
#include "update/update_scene.h"

namespace felt {

FirstScene::FirstScene(std::shared_ptr<UpdateServices> services)
    : Scene("FirstScene"), services_(std::move(services)) {}

FirstScene::Ptr FirstScene::create(std::shared_ptr<UpdateServices> services) {
  auto scene = std::make_shared<FirstScene>(std::move(services));
  FirstScene* self = scene.get();
  scene->registerScriptHandler([self](const std::string& event) { self->onNodeEvent(event); });
  scene->services_->ui.gt.resVersion = kResVersion;
  return scene;
}

void FirstScene::onNodeEvent(const std::string& event) {
  GlobalState& gt = services_->ui.gt;
  gt.writeLog = services_->log.canWriteLog();
  services_->log.line(fmt::format("FirstScene {}: writeLog {}", event, gt.writeLog));
  if (event == "enter") showLogo();
}

void FirstScene::showLogo() {
  UiContext& ui = services_->ui;
  const std::string name = getLogoName();
  Node::Ptr logo = Sprite::create(ui.assets, name);
  if (!logo) {
    // Start-up goes on without the picture rather than stop on the logo.
    services_->log.line("FirstScene: logo " + name + " cannot be shown");
    logo = Node::create();
  }
  const Size win = ui.gt.winSize;
  logo->setScale(win.width / Director::kDesignSize.width, win.height / Director::kDesignSize.height);
  logo->setAnchorPoint(Vec2(0.5f, 0.5f));
  logo->setPosition(ui.gt.winCenter);
  addChild(logo);
  // The update scene follows the logo: its images decode meanwhile, off the
  // loop, so the frame that shows it only uploads them.
  LayoutReader(ui.assets).preloadImages(ProgressLayout::kLayout);
  FirstScene* self = this;
  logo->runAction(
      Sequence::create(FadeIn::create(kLogoSeconds), CallFunc::create([self] { self->startUpdate(); })));
}

void FirstScene::startUpdate() {
  // The services keep the module updaters and so this callback: it holds
  // them weakly.
  std::weak_ptr<UpdateServices> weak = services_;
  services_->ui.director.replaceScene(UpdateScene::create(services_, kStartModules, [weak] {
    auto services = weak.lock();
    if (!services) return;
    if (!services->modules.showScene || !services->modules.showScene(kLoginSceneModule, Value())) {
      services->log.line(fmt::format("FirstScene: module {} cannot be shown", kLoginSceneModule));
    }
  }));
}

}  // namespace felt
