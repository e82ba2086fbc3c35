#pragma once

#include "session/session_services.h"

namespace felt {

class Director;

// Plain scenes named like the updated modules' scenes, for runs and tests
// without the modules: "CCLoginScene", "CCMainScene", "PlaySceneBase".
ModuleFactory standInModules(Director& director);

}  // namespace felt
