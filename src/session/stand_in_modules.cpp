/*
 * Builds a ModuleFactory that shows a scene with a fixed class name for each of three known
 * modules and answers nil for module members.
 */
#include "session/stand_in_modules.h"

#include "engine/director.h"

namespace felt {

ModuleFactory standInModules(Director& director) {
  ModuleFactory modules;
  // Holds director by reference, so it must outlive the returned factory.
  modules.showScene = [&director](const std::string& module, const Value&) {
    const char* className = module == kMainSceneModule         ? "CCMainScene"
                            : module == kCreatePlaySceneModule ? "PlaySceneBase"
                            : module == kLoginSceneModule      ? "CCLoginScene"
                                                               : nullptr;
    // An unknown module leaves the current scene in place.
    if (!className) return false;
    director.replaceScene(Scene::create(className));
    return true;
  };
  modules.moduleMember = [](const std::string&, const std::string&) { return Value(); };
  return modules;
}

}  // namespace felt
