#pragma once

#include <memory>
#include <string>

#include "app/module_watcher.h"
#include "session/session_services.h"

namespace felt {

class Shell;

// The module author's loop (felt --modules-dir DIR --watch): twice a second
// the folder's Lua files are looked at; a changed module is reloaded in place
// and the running scene is built again from its module, so a save shows
// within a second, unless the module keeps its state (keepState/onReload,
// see script/lua_module_factory.h) and does not ask for the rebuild. A module that fails to load keeps its
// old code and its error reaches the trap (the error panel of a debug build).
class ModuleReloads {
 public:
  static constexpr float kPollSeconds = 0.5f;

  ModuleReloads(Shell& shell, ModuleFactory modules, const std::string& dir);
  ~ModuleReloads();
  ModuleReloads(const ModuleReloads&) = delete;
  ModuleReloads& operator=(const ModuleReloads&) = delete;

  // One look at the folder (the timer's work).
  void poll();

 private:
  Shell& shell_;
  ModuleFactory modules_;
  ModuleWatcher watcher_;
  std::int64_t timer_ = 0;
};

}  // namespace felt
