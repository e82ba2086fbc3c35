/*
 * Wraps scene creation in closures that the application can call later. Each holds its own shared
 * pointer to the services, so they stay alive until the closure is gone.
 */
#include "update/startup.h"

#include "update/first_scene.h"
#include "update/update_scene.h"

namespace felt {

std::function<Scene::Ptr()> firstSceneFactory(std::shared_ptr<UpdateServices> services) {
  return [services = std::move(services)]() -> Scene::Ptr { return FirstScene::create(services); };
}

std::function<void(const std::string&, std::function<void()>)> moduleUpdateRunner(
    std::shared_ptr<UpdateServices> services) {
  return [services = std::move(services)](const std::string& modules, std::function<void()> onComplete) {
    services->ui.director.replaceScene(UpdateScene::create(services, modules, std::move(onComplete)));
  };
}

}  // namespace felt
