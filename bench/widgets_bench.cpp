#include <SDL.h>
#include <benchmark/benchmark.h>

#include <filesystem>

#include "base/line_sink.h"
#include "bench_paths.h"
#include "engine/cache/assets.h"
#include "engine/render/gl_device.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/software_renderer.h"
#include "engine/widgets/clipping_node.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/sprite.h"
#include "platform/file_utils.h"

namespace felt {
namespace {

// Where a bench frame is drawn: the software canvas (the fallback, and the
// renderer of before) or the GPU (on this machine Mesa's llvmpipe), which
// draws into its kept frame buffer and is waited for.
enum class Path { Software, Gpu };

// Draws a node tree through one path. Call wantGpu() before ready(), since ready() reports a
// missing GL context only when the GPU was asked for; without that check draw() falls back to
// software and the figures would carry the wrong label.
class FrameDrawer {
 public:
  // canvas_ is built from the surface of target_, so target_ must stay declared before it.
  explicit FrameDrawer(Path path) : target_(Texture::blank(1334, 750, "bench")), canvas_(target_->surface()) {
    if (path == Path::Gpu && (device_ = GlDevice::shared())) gpu_ = std::make_unique<GlRenderer>(*device_);
  }
  bool ready(benchmark::State& state) {
    if (device_ || !gpu_wanted_) return true;
    state.SkipWithError("no GL context");
    return false;
  }
  void draw(Node& root) {
    if (gpu_) {
      GlTarget* t = device_->frameTarget(1334, 750);
      gpu_->draw({t->framebuffer, 0, 0, 1334, 750, 1334, 750, true}, root, AffineTransform::identity(),
                 Color4B{0, 0, 0, 255});
      // GL may only queue the commands; waiting here puts the rendering itself inside the measured
      // time, not just its submission.
      device_->gl().Finish();
      return;
    }
    canvas_.clear({0, 0, 0, 255});
    software_.drawTree(canvas_, root);
  }
  int drawCalls() const { return gpu_ ? gpu_->lastDrawCalls() : 0; }

 private:
  TexturePtr target_;
  SoftwareCanvas canvas_;
  SoftwareRenderer software_;
  GlDevice* device_ = nullptr;
  std::unique_ptr<GlRenderer> gpu_;
  bool gpu_wanted_ = false;

 public:
  FrameDrawer& wantGpu(bool wanted) {
    gpu_wanted_ = wanted;
    return *this;
  }
};

// Members are built in declaration order and assets takes the other two, so it must come last.
struct Env {
  NullSink log;
  FileUtils files{bench::resources(), std::filesystem::temp_directory_path().string() + "/"};
  Assets assets{files, log};
};

// One off-screen frame of a 2,000-node lobby-like scene: a background, 40
// panels of 40 small sprites each, and labels; by path (0 software, 1 GPU).
void BM_RenderFrame2000Nodes(benchmark::State& state) {
  const auto path = static_cast<Path>(state.range(0));
  FrameDrawer drawer(path);
  if (!drawer.wantGpu(path == Path::Gpu).ready(state)) return;
  Env env;
  auto root = Node::create();
  root->addChild(LayerColor::create({20, 60, 40, 255}, 1334, 750));
  int nodes = 2;
  for (int p = 0; p < 40 && nodes < 2000; ++p) {
    auto panel = Node::create();
    panel->setPosition((p % 8) * 165.0f + 10, (p / 8) * 150.0f + 10);
    root->addChild(panel);
    ++nodes;
    // Each panel adds itself and 45 sprites, 46 nodes, so 40 panels bring the count from 2 to 1842
    // and neither node limit is reached. Labels then fill 1842 to 1999, which is 158 of them.
    for (int i = 0; i < 45 && nodes < 1990; ++i, ++nodes) {
      auto s = Sprite::create(env.assets, "rcommon/rkeyboard/key_" + std::to_string(i % 10) + ".png");
      s->setScale(0.25f);
      s->setPosition((i % 5) * 30.0f + 15, (i / 5) * 14.0f + 10);
      panel->addChild(s);
    }
  }
  for (; nodes < 2000; ++nodes) {
    auto l = Label::create(env.assets, "Player " + std::to_string(nodes), 20);
    l->setPosition(100.0f * (nodes % 10) + 60, 720);
    root->addChild(l);
  }
  for (auto _ : state) drawer.draw(*root);
  state.counters["nodes"] = nodes;
  state.counters["draw_calls"] = drawer.drawCalls();
}
BENCHMARK(BM_RenderFrame2000Nodes)->ArgName("gpu")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A frame of 40 head sprites (96 points, opaque) over a background; each head
// is either drawn plainly (the baseline), cut by the circle icon mask, held
// by a rectangular colour-layer stencil of its own size, or cut by one
// smaller than the head (72 points).
enum class HeadClip { None, CircleMask, Rectangle, RectangleCutting };

void BM_RenderFrameOf40Heads(benchmark::State& state) {
  const auto path = static_cast<Path>(state.range(1));
  FrameDrawer drawer(path);
  if (!drawer.wantGpu(path == Path::Gpu).ready(state)) return;
  Env env;
  const auto clip = static_cast<HeadClip>(state.range(0));
  env.assets.spriteFrames().addSpriteFramesWithFile("images/ui/icon/icon_mask.plist");
  TexturePtr headImage = Texture::blank(120, 120, "head");
  SDL_FillRect(headImage->surface(), nullptr, SDL_MapRGBA(headImage->surface()->format, 200, 150, 90, 255));
  auto root = Node::create();
  root->addChild(LayerColor::create({20, 60, 40, 255}, 1334, 750));
  for (int i = 0; i < 40; ++i) {
    auto head = Sprite::createWithTexture(headImage);
    head->setScale(0.8f);
    const Vec2 at((i % 10) * 130.0f + 70, (i / 10) * 180.0f + 90);
    if (clip == HeadClip::None) {
      head->setPosition(at);
      root->addChild(head);
      continue;
    }
    Node::Ptr stencil;
    if (clip == HeadClip::CircleMask) {
      stencil = Sprite::createWithSpriteFrameName(env.assets, "circle_icon_mask.png");
    } else {
      const float side = clip == HeadClip::Rectangle ? 96 : 72;
      stencil = LayerColor::create({255, 255, 255, 255}, side, side);
      stencil->setPosition(-side / 2, -side / 2);
    }
    auto node = ClippingNode::create(stencil);
    node->setAlphaThreshold(0);
    node->setPosition(at);
    node->addChild(head);
    root->addChild(node);
  }
  for (auto _ : state) drawer.draw(*root);
  state.counters["draw_calls"] = drawer.drawCalls();
}
BENCHMARK(BM_RenderFrameOf40Heads)
    ->ArgNames({"clip", "gpu"})
    ->ArgsProduct({{static_cast<int>(HeadClip::None), static_cast<int>(HeadClip::CircleMask),
                    static_cast<int>(HeadClip::Rectangle), static_cast<int>(HeadClip::RectangleCutting)},
                   {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// Baseline for the frame: clearing the same surface only.
void BM_ClearFrame(benchmark::State& state) {
  TexturePtr target = Texture::blank(1334, 750, "bench");
  SoftwareCanvas canvas(target->surface());
  for (auto _ : state) canvas.clear({0, 0, 0, 255});
}
BENCHMARK(BM_ClearFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace felt
