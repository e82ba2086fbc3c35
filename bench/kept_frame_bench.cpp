// Frames of a 2,000-node lobby-like scene drawn into the renderer's kept
// frame (the window's path) on the GPU, by what changed since the last one:
// nothing, a 4-point square moving (the floor: clearing and drawing next to
// nothing), a line scrolling through a clipping strip (the marquee), or
// every panel moving (a full-screen change); with damage tracking on and
// off. Compare within one run: the strip against the square, and the full
// change tracked against untracked.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/line_sink.h"
#include "bench_paths.h"
#include "engine/cache/assets.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/layout.h"
#include "engine/widgets/sprite.h"
#include "platform/file_utils.h"

namespace felt {
namespace {

enum class Change { None, Square, Strip, Everything };

struct Lobby {
  NullSink log;
  FileUtils files{bench::resources(), std::filesystem::temp_directory_path().string() + "/"};
  Assets assets{files, log};
  Node::Ptr root = Node::create();
  std::vector<Node::Ptr> panels;
  Node::Ptr square;
  Node::Ptr line;

  Lobby() {
    root->addChild(LayerColor::create({20, 60, 40, 255}, 1334, 750));
    for (int p = 0; p < 40; ++p) {
      auto panel = Node::create();
      panel->setPosition((p % 8) * 165.0f + 10, (p / 8) * 130.0f + 10);
      root->addChild(panel);
      panels.push_back(panel);
      for (int i = 0; i < 48; ++i) {
        auto s = Sprite::create(assets, "rcommon/rkeyboard/key_" + std::to_string(i % 10) + ".png");
        s->setScale(0.25f);
        s->setPosition((i % 6) * 25.0f + 15, (i / 6) * 14.0f + 10);
        panel->addChild(s);
      }
    }
    auto strip = Layout::create();
    strip->setClippingEnabled(true);
    strip->setContentSize({900, 30});
    strip->setPosition(217, 700);
    strip->setBackGroundColor({0, 0, 0});
    strip->setBackGroundColorOpacity(150);
    line = Label::create(assets, "Welcome to the hall: tables are open all night, bring a friend", 24);
    line->setAnchorPoint({0, 0});
    strip->addChild(line);
    root->addChild(strip);
    square = LayerColor::create({255, 255, 255, 255}, 4, 4);
    root->addChild(square);
  }

  void change(Change what, int frame) {
    switch (what) {
      case Change::None:
        break;
      case Change::Square:
        square->setPosition(static_cast<float>(frame % 1300), 650);
        break;
      case Change::Strip:
        line->setPositionX(900.0f - static_cast<float>(frame % 1800));
        break;
      case Change::Everything:
        for (auto& panel : panels) panel->setPositionY(panel->getPositionY() + (frame % 2 ? 1.0f : -1.0f));
        break;
    }
  }
};

void BM_KeptFrame(benchmark::State& state) {
  GlDevice* device = GlDevice::shared();
  if (!device) {
    state.SkipWithError("no GL context");
    return;
  }
  Lobby lobby;
  Renderer renderer;
  renderer.setDamageTracking(state.range(1) != 0);
  const auto what = static_cast<Change>(state.range(0));
  const PixelBox area{0, 0, 1334, 750};
  int frame = 0;
  renderer.drawKept(*lobby.root, {1334, 750}, area, 1334, 750);
  for (auto _ : state) {
    lobby.change(what, ++frame);
    renderer.drawKept(*lobby.root, {1334, 750}, area, 1334, 750);
    device->gl().Finish();
  }
  state.counters["draw_calls"] = renderer.lastDrawCalls();
}
BENCHMARK(BM_KeptFrame)
    ->ArgNames({"change", "tracking"})
    ->ArgsProduct({{static_cast<int>(Change::None), static_cast<int>(Change::Square),
                    static_cast<int>(Change::Strip), static_cast<int>(Change::Everything)},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

}  // namespace
}  // namespace felt
