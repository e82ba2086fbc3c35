#pragma once

#include <string>

#include "session/session_services.h"

namespace felt::script {

class ScriptHost;

// The updated modules as the shell creates and reads them: a scene module's
// `create(arg)` (its scene is made the running one) and a module's member,
// both through require, so the update's files are what runs.
ModuleFactory moduleFactory(ScriptHost& host);

// Loads module `name` again for a development reload: the module's old
// table takes the new fields, so code holding the old table (and instances
// of a class) sees the new functions, and `onReload` runs. When the new code
// fails to load the old stays, the error reaches the trap and false is
// returned.
bool hotReload(ScriptHost& host, const std::string& name);

}  // namespace felt::script
