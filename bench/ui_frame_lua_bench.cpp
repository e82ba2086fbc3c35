// The lobby frame of ui_frame_bench.cpp built and driven from Lua: the same
// 2,000 nodes (room cards with buttons, texts and icons), 50 running actions,
// three session timers and the marquee, and a tap each frame that has to
// find the lowest card's button. The cards, actions, timers and click
// handler are made in Lua, and a Lua timer taps once per frame; C++ only
// steps the frames. Compare against UiFrame_Lobby2000Nodes50ActionsTap from
// the same run.
#include <benchmark/benchmark.h>

#include <string>

#include "lua_lobby.h"

namespace felt {
namespace {

void UiFrame_LuaLobby2000Nodes50ActionsTap(benchmark::State& state) {
  bench::LuaLobby lobby;
  if (!lobby.shell->script.runChunk(bench::kLuaLobby, "=lobby")) {
    state.SkipWithError("the lobby chunk failed");
    return;
  }
  lobby.startMarquee();
  for (auto _ : state) lobby.frame();
  // Every frame's tap reached the Lua click handler.
  const std::string check = "assert(clicks == " + std::to_string(state.iterations()) + ", clicks)";
  if (!lobby.shell->script.runChunk(check, "=check") || lobby.shell->script.errorCount() != 0)
    state.SkipWithError("the Lua lobby reported errors or missed clicks");
  state.counters["clicks"] = static_cast<double>(state.iterations());
}
BENCHMARK(UiFrame_LuaLobby2000Nodes50ActionsTap)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace felt
