#pragma once

#include <functional>

#include "core/log.h"
#include "engine/scene.h"
#include "native/identity.h"
#include "platform/file_utils.h"
#include "platform/http_client.h"
#include "session/session_services.h"
#include "ui/ui_context.h"
#include "update/update_services.h"

namespace felt {

// What the application object shows first: the logo scene, whose update
// hands over to the login scene of `modules`.
std::function<Scene::Ptr()> firstSceneFactory(UiContext& ui, HttpClient& http, FileUtils& files, Log& log,
                                              Identity& identity, ModuleFactory modules,
                                              UpdateHooks hooks = {});

}  // namespace felt
