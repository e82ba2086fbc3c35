// A logged-in session under small pushes at 20,000 a second of loop time, its
// heartbeat answered by a proxy peer on loopback. Each iteration is one 1/60 s
// frame, paced in real time so the peer writes at the rate it would: the peer
// sends the frame's 334 pushes, then the frame's socket tick runs (measured). Argument 0 reads by the
// client's time budget; argument 1 is the baseline in the same run, a byte budget of exactly 64 such frames,
// the count the client once read a tick by. Counters: the longest frame, the longest heartbeat wait, the
// heartbeats the client gave up on, and the pushes still unread at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "core/event_bus.h"
#include "core/global_state.h"
#include "devserver/proxy_peer.h"
#include "engine/scheduler.h"
#include "net/cc_game_socket.h"
#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "platform/clock.h"
#include "platform/native_bridge.h"

namespace felt {
namespace {

constexpr const char* kFloodProto = R"(
syntax = "proto3";
message Client2SrvHeartBeatReq { int64 UserID = 1; }
message Client2SrvHeartBeatAck { int32 RetCode = 1; int64 UserID = 2; }
message Client2ProxyPushSysMsg { string Msg = 1; int32 Type = 2; }
)";

constexpr double kFrame = 1.0 / 60;
constexpr int kPushesPerFrame = 334;  // 20,000 a second
constexpr int kFrames = 900;          // fifteen seconds: three heartbeats

// Counts the client's "answer late" lines: each is a heartbeat given up on.
class LateCounter final : public LineSink {
 public:
  void line(std::string_view text) override { late += text.find("heartbeat answer late") != text.npos; }
  int late = 0;
};

struct FloodedSession {
  ManualClock clock;
  Scheduler scheduler;
  GlobalState gt{{1334, 750}, TargetPlatform::Linux, &scheduler};
  LateCounter log;
  EventBus bus{log};
  DesktopHost host;
  ProtoCodec codec{log};
  MsgProbuf probuf{codec, log};
  devserver::ProxyPeer peer;
  std::unique_ptr<CCGameSocket> socket;
  std::int64_t handled = 0;
  std::string pushes;
  std::size_t pushBytes = 0;

  FloodedSession() {
    codec.registerProtoText("flood.proto", kFloodProto);
    peer.start(0);
    peer.answer(findMsgId("Client2SrvHeartBeatReq").value(), findMsgId("Client2SrvHeartBeatAck").value());
    socket = CCGameSocket::create({gt, bus, scheduler, clock, log, host, probuf});
    socket->connect("127.0.0.1", Value(peer.port()), true);
    peer.waitFor([&] { return peer.openConnections() == 1; });
    socket->setPlayerUUID(777);
    socket->setIsStartGame(true);
    socket->setIsCloseHeartBeat(false);
    const std::uint32_t sys = findMsgId("Client2ProxyPushSysMsg").value();
    socket->registerMsgListener(sys, {this, {}, [this](const Value&) { ++handled; }});
    Value msg = Value::table();
    msg.set("Msg", "table 12 starts");
    msg.set("Type", 1);
    const std::string frame =
        devserver::ProxyPeer::frame(sys, codec.encode("Client2ProxyPushSysMsg", msg).value());
    pushBytes = frame.size();
    for (int i = 0; i < kPushesPerFrame; ++i) pushes += frame;
  }
  ~FloodedSession() {
    socket.reset();
    peer.stop();
  }
};

void BM_FloodedSessionFrame(benchmark::State& state) {
  FloodedSession s;
  if (state.range(0) == 1) s.socket->setReadBudget(64 * s.pushBytes, 1e9);
  double longestFrame = 0, longestWait = 0;
  std::int64_t pushed = 0;
  auto next = std::chrono::steady_clock::now();
  for (auto _ : state) {
    state.PauseTiming();
    next += std::chrono::microseconds(16667);
    std::this_thread::sleep_until(next);
    s.peer.pushRaw(s.pushes);
    pushed += kPushesPerFrame;
    s.clock.advance(kFrame);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    s.socket->update(static_cast<float>(kFrame));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    longestFrame = std::max(longestFrame, took);
    longestWait = std::max(longestWait, s.socket->getLastReplayInterval().value_or(0));
  }
  state.counters["longest_frame_ms"] = longestFrame * 1000;
  state.counters["longest_heartbeat_wait_s"] = longestWait;
  state.counters["heartbeats_given_up"] = s.log.late;
  state.counters["pushes_unread"] = static_cast<double>(pushed - s.handled);
  state.SetItemsProcessed(s.handled);
}

BENCHMARK(BM_FloodedSessionFrame)->Arg(0)->Arg(1)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace felt
