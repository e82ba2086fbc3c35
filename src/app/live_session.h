#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/shell.h"
#include "net/cc_game_socket.h"
#include "net/cc_package_define.h"
#include "net/msg_probuf.h"
#include "net/probuf_parse_lib.h"
#include "net/proto_codec.h"
#include "session/cc_manager.h"
#include "session/net_manager.h"
#include "session/session_services.h"
#include "session/stand_in_login.h"
#include "shop/payment_sheets.h"
#include "shop/service_configs.h"
#include "web/location_by_google_api.h"

namespace felt {

// A game-proxy session wired to every service of the shell: the codec with
// the shipped schemas, the socket client, the message registry, the session
// manager and controller, and the back-end, location, shop and native calls
// they reach through their seams. Until the script host brings the updated
// modules, the login module's part is played by the stand-in login and the
// lobby and play scenes are plain scenes with their class names.
class LiveSession {
 public:
  LiveSession(Shell& shell, AddressRecord proxy, StandInLogin login);
  ~LiveSession();
  LiveSession(const LiveSession&) = delete;
  LiveSession& operator=(const LiveSession&) = delete;

  // The updated modules' scenes as plain stand-ins. The first time the login
  // scene is shown, it connects to the proxy and sends the login on its first
  // frame, as the login module does.
  const ModuleFactory& modules() const { return services_.modules; }
  // The session's module update ("main,hall" after a phone login).
  void setModuleUpdate(std::function<void(const std::string&, std::function<void()>)> runner) {
    services_.hooks.runModuleUpdate = std::move(runner);
  }
  // Shows the login scene at once, without the start-up scenes before it.
  void start() { services_.modules.showScene(kLoginSceneModule, Value()); }
  // Unset until the connect was tried; false when it failed (the connect
  // popup is up then).
  std::optional<bool> connected() const { return connected_; }

  NetManager& net() { return *net_; }
  CCGameSocket* socket() { return socket_.get(); }

 private:
  void wireUi();
  void wireHooks();
  void createSocket();
  ModuleFactory loginStartingModules();

  Shell& shell_;
  ProtoCodec codec_;
  MsgProbuf probuf_;
  ProbufParseLib parseLib_;
  CCPackageDefine packageDefine_;
  std::unique_ptr<CCGameSocket> socket_;
  SessionServices services_;
  std::unique_ptr<NetManager> net_;
  std::unique_ptr<CCManager> manager_;
  ServiceConfigs serviceConfigs_;
  PaymentSheets paymentSheets_;
  GoogleLocation googleLocation_;
  AddressRecord proxy_;
  StandInLogin login_;
  bool loginStarted_ = false;
  std::optional<bool> connected_;
};

// "HOST:PORT" as an address record; nothing when either part is missing.
std::optional<AddressRecord> parseProxyAddress(const std::string& text);

}  // namespace felt
