// What the flight recorder costs, on against off in the same run (aim: on
// within 1.1 times off). The socket client's receive path: a batch of 256
// frames read, decoded and dispatched, and with the recorder on also masked
// into the ring as the tape's "recv" rows, one frame's tick per batch. The
// Lua lobby's frame: with the recorder on, its trace rows kept in the ring,
// the tick's frame row and the wait for the worker threads a taped frame has.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/event_bus.h"
#include "core/global_state.h"
#include "engine/scheduler.h"
#include "lua_lobby.h"
#include "net/cc_game_socket.h"
#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "platform/clock.h"
#include "platform/native_bridge.h"
#include "receive_bodies.h"
#include "replay/tape_socket.h"
#include "replay/tape_writer.h"

namespace felt {
namespace {

constexpr double kFrame = 1.0 / 60;

class QuietSink final : public LineSink {
 public:
  void line(std::string_view) override {}
};

// The ring as a debug run keeps it.
void openRing(replay::TapeWriter& ring) {
  Value header = Value::table();
  header.set("start", 0);
  ring.openRing(header, 60, 64u << 20);
}

struct Receiver {
  ManualClock clock;
  Scheduler scheduler;
  GlobalState gt{{1334, 750}, TargetPlatform::Linux, &scheduler};
  QuietSink log;
  EventBus bus{log};
  DesktopHost host;
  ProtoCodec codec{log};
  MsgProbuf probuf{codec, log};
  bench::LoopbackPair pair;
  replay::TapeWriter ring;
  std::unique_ptr<CCGameSocket> socket;
  std::int64_t handled = 0;

  explicit Receiver(bool recorded) {
    codec.registerProtoText("bench.proto", bench::kReceiveProto);
    GameSocketSeams seams;
    if (recorded) {
      openRing(ring);
      seams.openSocket = [this](TcpSocket::Family family, std::string* error) -> std::unique_ptr<TcpSocket> {
        return std::make_unique<replay::RecordingSocket>(
            TcpSocket::create(family, error), ring, [this](std::uint32_t id) -> const MessageSchema* {
              const std::optional<std::string_view> name = findMsgName(id);
              return name ? codec.schema(*name) : nullptr;
            });
      };
    }
    socket = CCGameSocket::create({gt, bus, scheduler, clock, log, host, probuf}, seams);
    socket->connect("127.0.0.1", Value(pair.port), true);
    pair.accept();
    for (const char* type : bench::kReceiveTypes)
      socket->registerMsgListener(findMsgId(type).value(), {this, {}, [this](const Value&) { ++handled; }});
  }
};

void FlightRecorder_ReceivePath(benchmark::State& state) {
  const bool on = state.range(0) != 0;
  Receiver r(on);
  const std::vector<bench::Body> bodies = bench::makeBodies(r.codec);
  const std::string batch = bench::frameBatch(bodies);
  const auto perBatch = static_cast<std::int64_t>(bodies.size());
  std::uint64_t tick = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::int64_t target = r.handled + perBatch;
    r.pair.writeAll(batch);
    state.ResumeTiming();
    if (on) r.ring.beginTick(tick, static_cast<double>(tick) * kFrame, kFrame);
    ++tick;
    while (r.handled < target) r.socket->receive();
  }
  state.SetItemsProcessed(state.iterations() * perBatch);
  state.SetLabel(on ? "recorder on" : "recorder off");
}
BENCHMARK(FlightRecorder_ReceivePath)->Arg(0)->Arg(1);

void FlightRecorder_LuaLobbyFrame(benchmark::State& state) {
  const bool on = state.range(0) != 0;
  bench::LuaLobby lobby;
  replay::TapeWriter ring;
  Shell& shell = *lobby.shell;
  if (on) {
    openRing(ring);
    shell.trace.setRowListener([&ring](std::string_view row) { ring.traceOutput(std::string(row)); });
  }
  if (!shell.script.runChunk(bench::kLuaLobby, "=lobby")) {
    state.SkipWithError("the lobby chunk failed");
    return;
  }
  lobby.startMarquee();
  std::uint64_t tick = 0;
  for (auto _ : state) {
    if (on) ring.beginTick(tick, static_cast<double>(tick) * kFrame, kFrame);
    ++tick;
    lobby.frame();
    if (on) {
      shell.updates->jobs.waitIdle();
      shell.assets.textures().waitIdle();
    }
  }
  shell.trace.setRowListener({});
  state.SetLabel(on ? "recorder on" : "recorder off");
}
BENCHMARK(FlightRecorder_LuaLobbyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace felt
