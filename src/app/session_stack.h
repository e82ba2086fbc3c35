#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "net/cc_game_socket.h"
#include "net/cc_package_define.h"
#include "net/msg_probuf.h"
#include "net/probuf_parse_lib.h"
#include "net/proto_codec.h"
#include "session/cc_manager.h"
#include "session/dev_options.h"
#include "session/net_manager.h"
#include "session/session_services.h"

namespace felt {

class Shell;

// The connection and session services of a run, alive from start-up: the
// codec the modules register their schemas with, the proxy address book, the
// message registry and senders, and the session manager with its controller.
// The updated modules drive them: they create a socket client per login
// session (createGameSocket), keep it as gt.gameSocket, connect and log in.
class SessionStack {
  Shell& shell_;

 public:
  SessionStack(Shell& shell, DevOptions devOptions);
  ~SessionStack();
  SessionStack(const SessionStack&) = delete;
  SessionStack& operator=(const SessionStack&) = delete;

  // A new socket client wired to the shell: the session's tips, the loading
  // overlay, the small retry popup, the re-login, the login scene and the
  // diagnostics aid. Until something else is wired (the script host points
  // the session at gt.gameSocket), the session uses the newest one alive.
  std::shared_ptr<CCGameSocket> createGameSocket();

  ProtoCodec codec;
  MsgProbuf probuf;
  ProbufParseLib parseLib;
  CCPackageDefine packageDefine;
  SessionServices services;
  NetManager net;
  CCManager manager;
  const DevOptions devOptions;

 private:
  void wireUi();
  void wireHooks();

  std::weak_ptr<CCGameSocket> newest_;
};

}  // namespace felt
