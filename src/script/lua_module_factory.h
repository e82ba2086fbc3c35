#pragma once

#include <string>

#include "session/session_services.h"

namespace felt::script {

class ScriptHost;

// The updated modules as the shell creates and reads them: a scene module's
// `create(arg)` (its scene is made the running one) and a module's member,
// both through require, so the update's files are what runs.
ModuleFactory moduleFactory(ScriptHost& host);

// Loads module `name` again for a development reload: the old code's
// `keepState()` (if any) gives its state, the new code's `onReload(state)`
// runs with it, then the module's old table takes the new fields, so code
// holding the old table (and instances of a class) sees the new functions.
// `rebuildScene` says whether the running scene should be built again: when
// onReload returned true, or the module has no onReload. When the new code
// fails to load the old stays, the error reaches the trap and false is
// returned.
bool hotReload(ScriptHost& host, const std::string& name, bool* rebuildScene = nullptr);

}  // namespace felt::script
