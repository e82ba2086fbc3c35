// What the debugger costs the modules, each against the same work in one
// run: a bus dispatch reaching a listener that loops a thousand times, with
// no debugger, with one listening and nobody attached, with a client attached
// but no breakpoint, and with a breakpoint set in another file (line events
// on, never stopping).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/shell.h"
#include "bench_paths.h"
#include "core/event_bus.h"
#include "platform/tcp_socket.h"
#include "script/debugger.h"
#include "script/debugger_wire.h"

namespace felt {
namespace {

enum class Watch { None, Listening, Attached, Breakpoint };

constexpr const char* kLoopingListener = R"lua(
target = {sum = 0}
gt.registerEventListener("UI_GetBalanceAck", target, function(self, name, amount)
  local sum = self.sum
  for i = 1, 1000 do sum = sum + (i % 7) * amount end
  self.sum = sum
end)
)lua";

void send(TcpSocket& socket, int seq, const std::string& command, nlohmann::json arguments) {
  socket.send(script::frameDapMessage(
      {{"seq", seq}, {"type", "request"}, {"command", command}, {"arguments", std::move(arguments)}}));
}

void dispatchLoop(benchmark::State& state, Watch watch) {
  std::ostringstream console;
  ShellConfig config;
  config.resourceRoot = bench::resources();
  config.writablePath = bench::scratch("felt-debugger-bench");
  config.manualClock = true;
  config.console = &console;
  Shell shell(config);
  NullSink quiet;
  std::unique_ptr<script::Debugger> debugger;
  std::unique_ptr<TcpSocket> client;
  if (watch != Watch::None) debugger = script::Debugger::start(shell.script, quiet, 0, nullptr);
  if (watch == Watch::Attached || watch == Watch::Breakpoint) {
    client = TcpSocket::create(TcpSocket::Family::Inet, nullptr);
    client->connect("127.0.0.1", debugger->port(), 5);
    send(*client, 1, "initialize", nlohmann::json::object());
    if (watch == Watch::Breakpoint) {
      send(*client, 2, "setBreakpoints",
           {{"source", {{"path", bench::scratch("felt-debugger-bench") + "/elsewhere.lua"}}},
            {"breakpoints", nlohmann::json::array({{{"line", 3}}})}});
    }
    for (int i = 0; i < 20; ++i) debugger->poll(0.01);
  }
  if (!shell.script.runChunk(kLoopingListener, "=bench")) {
    state.SkipWithError("the listener did not load");
    return;
  }
  EventBus& bus = shell.bus;
  const EventBus::Key key = bus.key(Value("UI_GetBalanceAck"));
  const Value args[] = {Value(1)};
  for (auto _ : state) bus.dispatchEvent(key, args);
  if (shell.script.errorCount() != 0) state.SkipWithError("the listener failed");
}

void BM_DebuggerNone(benchmark::State& state) {
  dispatchLoop(state, Watch::None);
}

void BM_DebuggerListening(benchmark::State& state) {
  dispatchLoop(state, Watch::Listening);
}

void BM_DebuggerAttached(benchmark::State& state) {
  dispatchLoop(state, Watch::Attached);
}

void BM_DebuggerBreakpointElsewhere(benchmark::State& state) {
  dispatchLoop(state, Watch::Breakpoint);
}

BENCHMARK(BM_DebuggerNone);
BENCHMARK(BM_DebuggerListening);
BENCHMARK(BM_DebuggerAttached);
BENCHMARK(BM_DebuggerBreakpointElsewhere);

}  // namespace
}  // namespace felt
