/*
 * A scheduler timer drives poll(), which hot-reloads each changed Lua module and then shows the
 * running scene anew at most once per poll, however many modules changed.
 */
#include "app/module_reload.h"

#include "app/shell.h"
#include "script/lua_module_factory.h"

namespace felt {

namespace {

// The scenes the shell knows how to build again without an argument.
const char* moduleOfScene(const std::string& className) {
  if (className == "CCLoginScene") return kLoginSceneModule;
  if (className == "CCMainScene") return kMainSceneModule;
  return nullptr;
}

}  // namespace

ModuleReloads::ModuleReloads(Shell& shell, ModuleFactory modules, const std::string& dir)
    : shell_(shell), modules_(std::move(modules)), watcher_(dir) {
  timer_ = shell_.director.getScheduler().scheduleScriptFunc([this](float) { poll(); }, kPollSeconds, false);
}

ModuleReloads::~ModuleReloads() {
  // The timer's callback holds this, so it must be gone before the members are destroyed.
  shell_.director.getScheduler().unscheduleScriptEntry(timer_);
}

void ModuleReloads::poll() {
  bool rebuild = false;
  for (const std::string& name : watcher_.poll()) {
    bool asks = false;
    const bool ok = script::hotReload(shell_.script, name, &asks);
    shell_.log.line(!ok    ? "module " + name + " failed to load; its old code stays"
                    : asks ? "reloaded module " + name
                           : "reloaded module " + name + " (its state kept, the scene too)");
    // A failed load never counts, even if other modules in the same poll do ask for the rebuild.
    rebuild = rebuild || (ok && asks);
  }
  if (!rebuild) return;
  const Scene* scene = shell_.director.getRunningScene();
  // With no running scene, or one of another class, the new code is loaded but nothing is rebuilt.
  const char* module = scene ? moduleOfScene(scene->getClassName()) : nullptr;
  if (module && modules_.showScene) modules_.showScene(module, Value());
}

}  // namespace felt
