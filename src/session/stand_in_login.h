#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "session/session_services.h"

namespace felt {

class CCManager;
class Director;
class NetManager;

// A login as given on the command line: "guest" or "mobile:NUMBER:CODE".
struct StandInLogin {
  enum class Kind { Guest, Mobile };
  Kind kind = Kind::Guest;
  std::string number;
  std::string code;

  // Nothing for any other text.
  static std::optional<StandInLogin> parse(std::string_view text);
};

// Plain scenes named like the updated modules' scenes, for runs before the
// script host exists: "CCLoginScene", "CCMainScene", "PlaySceneBase".
ModuleFactory standInModules(Director& director);

// What the login module does once the socket client exists: connects through
// connectGameSocket to gt.LoginServer, registers the handlers and sends the
// login of `login`. The connect does not block the loop; `done` learns
// whether it was made (false after the popup of a failed connect).
void runStandInLogin(const StandInLogin& login, SessionServices& services, NetManager& net,
                     CCManager& manager, std::function<void(bool connected)> done);

}  // namespace felt
