#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "base/line_sink.h"
#include "bench_paths.h"
#include "engine/cache/assets.h"
#include "engine/director.h"
#include "engine/layout/layout_reader.h"
#include "engine/render/gl_device.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/software_renderer.h"
#include "platform/clock.h"
#include "platform/file_utils.h"

namespace felt {
namespace {

// The frame that shows the update scene: its layout built, the scene
// switched in, and the frame drawn (through the GPU when a context opens,
// as the window does, so first uploads count). Argument `preloaded` 0 is the
// frame of before, which decoded the layout's images itself; 1 is the frame
// after the logo's seconds decoded them off the loop, which only uploads.
void BM_SceneChangeFrameToUpdateScene(benchmark::State& state) {
  const bool preloaded = state.range(0) != 0;
  NullSink log;
  FileUtils files{bench::resources(), std::filesystem::temp_directory_path().string() + "/"};
  Assets assets{files, log};
  LayoutReader reader(assets);
  ManualClock clock;
  Director director{clock};
  director.runWithScene(Scene::create("FirstScene"));
  director.step(0);
  GlDevice* device = GlDevice::shared();
  std::unique_ptr<GlRenderer> gpu = device ? std::make_unique<GlRenderer>(*device) : nullptr;
  TexturePtr target = Texture::blank(1334, 750, "bench");
  SoftwareCanvas canvas(target->surface());
  SoftwareRenderer software;
  constexpr const char* kLayout = "rloading/update.csb";

  for (auto _ : state) {
    state.PauseTiming();
    assets.textures().removeAllTextures();
    if (preloaded) {
      reader.preloadImages(kLayout);
      while (assets.textures().pendingDecodes() > 0) {
        assets.textures().pump();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
      }
    }
    state.ResumeTiming();

    Scene::Ptr scene = Scene::create("UpdateScene");
    scene->addChild(reader.createNode(kLayout));
    director.replaceScene(scene);
    director.step(1.0f / 60);
    if (gpu) {
      GlTarget* t = device->frameTarget(1334, 750);
      gpu->draw({t->framebuffer, 0, 0, 1334, 750, 1334, 750, true}, *scene, AffineTransform::identity(),
                Color4B{0, 0, 0, 255});
      device->gl().Finish();
    } else {
      canvas.clear({0, 0, 0, 255});
      software.drawTree(canvas, *scene);
    }
  }
  state.SetLabel(gpu ? "gpu" : "software");
}
BENCHMARK(BM_SceneChangeFrameToUpdateScene)
    ->ArgName("preloaded")
    ->Arg(0)
    ->Arg(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace felt
