#include "update/startup.h"

#include "update/first_scene.h"

namespace felt {

std::function<Scene::Ptr()> firstSceneFactory(UiContext& ui, HttpClient& http, FileUtils& files, Log& log,
                                              Identity& identity, ModuleFactory modules, UpdateHooks hooks) {
  return [&ui, &http, &files, &log, &identity, modules = std::move(modules),
          hooks = std::move(hooks)]() -> Scene::Ptr {
    auto services = makeUpdateServices(
        ui, http, files, log, [&identity] { return identity.getChannelId(); },
        [&identity] { return identity.getAppName(); }, modules, hooks);
    return FirstScene::create(std::move(services));
  };
}

}  // namespace felt
