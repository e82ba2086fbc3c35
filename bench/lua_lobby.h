#pragma once

// The Lua lobby the frame benchmarks drive: the lobby frame of
// ui_frame_bench.cpp built from Lua (2,000 nodes of room cards with buttons,
// texts and icons, 50 running actions, three session timers, the marquee,
// and a Lua timer that taps the lowest card's button each frame).

#include <memory>
#include <sstream>

#include "app/shell.h"

namespace felt::bench {

// The chunk that builds it; `clicks` counts the taps that reached Lua.
extern const char* const kLuaLobby;

// A shell on the manual clock running the lobby's scene.
struct LuaLobby {
  std::ostringstream console;
  std::unique_ptr<Shell> shell;
  Scene::Ptr scene = Scene::create("CCMainScene");

  LuaLobby();
  // The marquee is the UI kit's, set up as the C++ lobby sets it up.
  void startMarquee();
  void frame();
};

}  // namespace felt::bench
