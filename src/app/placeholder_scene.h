#pragma once

#include "engine/scene.h"

namespace felt {

// Shown by run() until the logo scene exists: a plain scene under its own
// class name, so traces say what ran.
Scene::Ptr createPlaceholderScene();

}  // namespace felt
