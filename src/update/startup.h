#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/scene.h"
#include "update/update_services.h"

namespace felt {

// What the application object shows first: the logo scene, whose update
// hands over to the login scene of the services' module factory.
std::function<Scene::Ptr()> firstSceneFactory(std::shared_ptr<UpdateServices> services);

// The session's module update: shows the update scene for `modules` and
// calls `onComplete` once all are ready. It shares the run's progress set
// with the start-up update, so a run shows at most one failure panel.
std::function<void(const std::string& modules, std::function<void()> onComplete)> moduleUpdateRunner(
    std::shared_ptr<UpdateServices> services);

}  // namespace felt
