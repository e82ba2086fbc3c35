/*
 * Builds a CCGameSocket with its real bus, codec and scheduler, a scripted host and a loopback
 * peer, and records everything the socket reports outward. SetUp starts the peer before its port
 * is read, and registers the event listeners before the socket exists. Tests then call connect()
 * and usually logIn(), and move the loop with step(), stepFor() or pumpUntil(). Two kinds of time
 * are kept apart: the manual clock moves only when a test moves it, while peer traffic takes real
 * time and has to be waited for. Results collect in plain vectors and counters, which tests read
 * directly.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/event_bus.h"
#include "core/global_state.h"
#include "devserver/proxy_peer.h"
#include "engine/director.h"
#include "net/cc_game_socket.h"
#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "platform/clock.h"
#include "platform/scripted_host.h"

namespace felt::test {

// Keeps its own copy of each line, since the view it is given need not outlive the call.
class RecordingSink final : public LineSink {
 public:
  void line(std::string_view text) override { lines.emplace_back(text); }
  // Matches any part of a line, so tests needn't know a log line's full text.
  bool contains(std::string_view part) const {
    for (const auto& l : lines)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> lines;
};

// The schemas the socket tests send and receive.
inline constexpr const char* kTestProto = R"(
syntax = "proto3";
message Client2SrvHeartBeatReq { int64 UserID = 1; }
message Client2SrvHeartBeatAck { int32 RetCode = 1; int64 UserID = 2; }
message Client2ProxyPushSysMsg { string Msg = 1; int32 Type = 2; }
message Client2ProxyAckGetBalance { int32 Ret = 1; int64 Gold = 2; }
message Client2ProxyReqLogin { int32 Origin = 1; string modileNum = 3; }
message Client2ProxyAckLogin { int32 Ret = 1; int64 UserID = 2; }
)";

// The name has to be one findMsgId knows, because the result is unwrapped without a check.
inline std::uint32_t idOf(std::string_view name) {
  return findMsgId(name).value();
}

// A socket client on a manual clock, its services, recorders for every seam,
// and a proxy peer on loopback.
class SocketTest : public ::testing::Test {
 protected:
  // Takes the scheduler from director, which is why director is declared before gt.
  explicit SocketTest(TargetPlatform platform = TargetPlatform::Linux)
      : gt({1334, 750}, platform, &director.getScheduler()) {}

  void SetUp() override {
    ASSERT_TRUE(codec.registerProtoText("socket_test.proto", kTestProto));
    // Port 0 lets the system pick a free one; port() gives the real number afterwards.
    ASSERT_TRUE(peer.start(0));
    gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(peer.port())};
    // The addresses of closedKey and errorKey tell the two registrations apart; the values they
    // hold are never used.
    bus.registerEventListener(Value("SocketClosed"), {{this, &closedKey}, {}, [this](const Value&, auto) {
                                                        closedAt.push_back(clock.now());
                                                      }});
    bus.registerEventListener(Value(EventType::NETWORK_ERROR),
                              {{this, &errorKey}, {}, [this](const Value&, std::span<const Value> args) {
                                 // An event without arguments still adds an entry, so the vector's
                                 // size remains the number of errors.
                                 networkErrors.push_back(args.empty() ? "" : args[0].toText());
                               }});
    GameSocketSeams seams;
    // Puts the key in angle brackets, so tests can check which tip was chosen without any real
    // text.
    seams.tipInfo = [](std::string_view key) { return "<" + std::string(key) + ">"; };
    seams.showLoadingTips = [this](const std::string& text) { loadingShown.push_back(text); };
    seams.removeLoadingTips = [this] { ++loadingRemoved; };
    // Stores the whole request, including onPressed, so that a test can press the button later.
    seams.showCommonPopup = [this](RetryPopupRequest p) { popups.push_back(std::move(p)); };
    seams.reLogin = [this] { reLoginAt.push_back(clock.now()); };
    seams.runningSceneClassName = [this] { return runningScene; };
    seams.showLoginScene = [this] { ++loginScenesShown; };
    socket = CCGameSocket::create({gt, bus, director.getScheduler(), clock, log, host, probuf}, seams);
  }

  // The recording vectors are declared after socket and would be destroyed before it. Releasing
  // the socket here lets anything it reports while closing still find them alive.
  void TearDown() override {
    socket.reset();
    peer.stop();
  }

  // Connects and waits until the peer has taken the connection.
  void connect() {
    // Read before connecting, so connections from earlier in the test can't satisfy the wait.
    const auto accepted = peer.connectionsAccepted();
    ASSERT_TRUE(socket->connect("127.0.0.1", Value(peer.port()), true));
    ASSERT_TRUE(peer.waitFor([&] { return peer.connectionsAccepted() > accepted; }));
  }

  // A logged-in session as the login answer leaves it.
  void logIn(std::int64_t userId = 777) {
    socket->setPlayerUUID(userId);
    socket->setIsStartGame(true);
    socket->setIsCloseHeartBeat(false);
  }

  void step(float dt) { director.step(dt); }
  void stepFor(double seconds, float dt, const std::function<void()>& eachFrame = {}) {
    // The small allowance avoids an extra frame when the summed steps end a hair below the target.
    // dt must be above zero, or the loop never ends.
    const double end = clock.now() + seconds - 1e-6;
    while (clock.now() < end) {
      step(dt);
      if (eachFrame) eachFrame();
    }
  }

  // Runs frames without moving time until `pred` holds: network bytes arrive
  // on their own schedule, the manual clock does not.
  bool pumpUntil(const std::function<bool()>& pred, double wallSeconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(wallSeconds);
    while (!pred()) {
      if (std::chrono::steady_clock::now() > end) return false;
      step(0);
    }
    return true;
  }

  // Records messages of `msgId` with the frame number they were dispatched in.
  void record(std::uint32_t msgId) {
    socket->registerMsgListener(msgId, {this, {}, [this](const Value& m) {
                                          dispatched.push_back(m);
                                          dispatchFrames.push_back(director.getTotalFrames());
                                        }});
  }

  // The type needs both a message id and a schema in kTestProto, and msg must encode, because
  // neither result is checked.
  std::string frameOf(std::string_view typeName, const Value& msg) {
    return devserver::ProxyPeer::frame(idOf(typeName), codec.encode(typeName, msg).value());
  }

  // Declaration order matters from here on: each object is built from ones above it, such as
  // director from clock and probuf from codec and log.
  ManualClock clock;
  Director director{clock};
  GlobalState gt;
  RecordingSink log;
  EventBus bus{log};
  ScriptedHost host;
  ProtoCodec codec{log};
  MsgProbuf probuf{codec, log};
  devserver::ProxyPeer peer;
  std::unique_ptr<CCGameSocket> socket;

  char closedKey = 0;
  char errorKey = 0;
  std::vector<double> closedAt;
  std::vector<std::string> networkErrors;
  std::vector<std::string> loadingShown;
  int loadingRemoved = 0;
  std::vector<RetryPopupRequest> popups;
  std::vector<double> reLoginAt;
  std::string runningScene = "CCMainScene";
  int loginScenesShown = 0;
  std::vector<Value> dispatched;
  std::vector<std::uint64_t> dispatchFrames;
};

}  // namespace felt::test
