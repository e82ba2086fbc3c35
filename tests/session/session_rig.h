#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "base/value.h"
#include "core/event_bus.h"
#include "core/global_state.h"
#include "devserver/proxy_peer.h"
#include "engine/director.h"
#include "net/cc_game_socket.h"
#include "net/cc_package_define.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "platform/clock.h"
#include "platform/file_utils.h"
#include "platform/native_bridge.h"
#include "platform/user_default.h"
#include "session/cc_manager.h"
#include "session/controller.h"
#include "session/net_manager.h"
#include "session/session_services.h"
#include "support/temp_dir.h"

namespace felt::test {

// Log lines kept for assertions.
class KeptLines final : public LineSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  bool contains(std::string_view part) const;
  std::vector<std::string> lines;
};

// The session stack over a real socket client, codec and loopback proxy
// peer, with every UI kit and app hook recorded in one ordered list of calls.
struct SessionRig {
  // `language` is stored under "language" before the registry loads.
  explicit SessionRig(std::string language = "", bool canSwitch = true);
  ~SessionRig();

  // Connects the socket client to the peer and registers the handlers.
  void connect();
  // Encodes `body` under `message` and has the peer push it to the client.
  void push(const std::string& message, const Value& body);
  // Pushes and runs frames (without moving the clock) until `count` more
  // events named `event` were published.
  void pushAndWait(const std::string& message, const Value& body, const std::string& event);
  // Runs frames without moving the clock until the peer holds `count` frames
  // of `message` or five seconds of real time pass.
  bool waitForFrames(const std::string& message, std::size_t count);
  // Decoded bodies of the frames the peer received, by message name.
  std::vector<Value> received(const std::string& message) const;
  std::vector<std::string> receivedNames() const;
  // Runs frames without moving the clock until `pred` holds or five seconds
  // of real time pass (the peer answers on its own thread).
  bool runUntil(const std::function<bool()>& pred);
  // Moves the clock by `seconds` in 1/60 s frames.
  void advance(double seconds);
  // Counts events named `name` from now on (and records their arguments).
  void watch(const std::string& name);
  std::size_t seen(const std::string& name) const;
  Value lastArg(const std::string& name) const;
  // Calls recorded since the last clear, e.g. "removeLoadingTips".
  bool called(const std::string& call) const;
  std::size_t indexOf(const std::string& call) const;

  TempDir dir;
  KeptLines log;
  ManualClock clock;
  FileUtils files;
  UserDefault store;
  Director director;
  EventBus bus;
  GlobalState gt;
  ProtoCodec codec;
  MsgProbuf probuf;
  DesktopHost host;
  devserver::ProxyPeer peer;
  std::unique_ptr<CCGameSocket> socket;
  std::unique_ptr<CCPackageDefine> packageDefine;
  std::vector<std::string> calls;
  std::vector<SessionPopup> popups;
  std::vector<std::function<void()>> updateDone;
  std::vector<std::string> shownModules;
  Value adEvent = Value::table();
  SessionServices services;
  std::unique_ptr<NetManager> net;
  std::unique_ptr<CCManager> manager;

 private:
  struct Watch {
    std::string name;
    std::vector<Value> args;
  };
  void onWatched(const Value& name, std::span<const Value> args);
  std::vector<std::unique_ptr<Watch>> watches_;
};

// A message table from key/value pairs.
Value msg(std::initializer_list<std::pair<const char*, Value>> fields);

}  // namespace felt::test
