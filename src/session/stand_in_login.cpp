/*
 * Takes the place of the login module: it parses a command-line login, supplies named scenes and
 * logs in over the game socket. runStandInLogin only starts the connect; its two callbacks do the
 * rest, and each reports through done when that is set.
 */
#include "session/stand_in_login.h"

#include "core/global_state.h"
#include "engine/director.h"
#include "session/cc_manager.h"
#include "session/net_manager.h"

namespace felt {

std::optional<StandInLogin> StandInLogin::parse(std::string_view text) {
  if (text == "guest") return StandInLogin{};
  constexpr std::string_view kMobile = "mobile:";
  if (text.substr(0, kMobile.size()) != kMobile) return std::nullopt;
  std::string_view rest = text.substr(kMobile.size());
  const std::size_t colon = rest.find(':');
  // Only the first colon splits, and both halves must be non-empty: 98765:1234 gives number 98765
  // and code 1234, while 98765: is refused.
  if (colon == std::string_view::npos || colon == 0 || colon + 1 == rest.size()) return std::nullopt;
  StandInLogin login;
  login.kind = Kind::Mobile;
  login.number = std::string(rest.substr(0, colon));
  login.code = std::string(rest.substr(colon + 1));
  return login;
}

ModuleFactory standInModules(Director& director) {
  ModuleFactory modules;
  modules.showScene = [&director](const std::string& module, const Value&) {
    const char* className = module == kMainSceneModule         ? "CCMainScene"
                            : module == kCreatePlaySceneModule ? "PlaySceneBase"
                            : module == kLoginSceneModule      ? "CCLoginScene"
                                                               : nullptr;
    if (!className) return false;
    director.replaceScene(Scene::create(className));
    return true;
  };
  modules.moduleMember = [](const std::string&, const std::string&) { return Value(); };
  return modules;
}

void runStandInLogin(const StandInLogin& login, SessionServices& services, NetManager& net,
                     CCManager& manager, std::function<void(bool connected)> done) {
  // May run after this function has returned, so login is copied, while services, net and manager
  // are held by reference and must outlive the attempt.
  auto connected = [login, &services, &net, &manager, done] {
    // Comes before the request is sent, so that the answer finds its handler.
    net.registerAllMsgListener();
    if (login.kind == StandInLogin::Kind::Guest) {
      services.gt.loginType = LOGINTYPE::Guest;
      Value body = manager.getLoginMessageBody();
      body.set("Origin", LOGINTYPE::Guest);
      manager.sendMobileLogin(body);
    } else {
      services.gt.loginType = LOGINTYPE::Mobile;
      Value body = manager.getMoblieLoginMessageBody();
      body.set("modileNum", login.number);
      body.set("smsCode", login.code);
      manager.sendReqMoblieLogin(body);
    }
    // True means the connection was made and the request handed on, not that the server accepted
    // the login.
    if (done) done(true);
  };
  manager.connectGameSocket(
      Value(""), connected,
      [done] {
        if (done) done(false);
      },
      "stand-in login");
}

}  // namespace felt
