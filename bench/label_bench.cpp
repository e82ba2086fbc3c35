// What relabelling costs, against one measurement of a line straight through
// the font library (SDL_ttf's own sizing, which no cache of ours touches), so
// the ratio compares across builds.
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "base/line_sink.h"
#include "bench_paths.h"
#include "engine/cache/assets.h"
#include "engine/render/software_canvas.h"
#include "engine/render/text_layout.h"
#include "engine/widgets/label.h"
#include "platform/file_utils.h"

namespace felt {
namespace {

struct Env {
  NullSink log;
  FileUtils files{bench::resources(), std::filesystem::temp_directory_path().string() + "/"};
  Assets assets{files, log};
  // One pixel: a draw makes the label's line pictures but paints almost
  // nothing, so what is timed is the text work, not the blending.
  TexturePtr target = Texture::blank(1, 1, "bench");
  SoftwareCanvas canvas{target->surface()};
};

const char* const kLine = "Welcome to Felt Game";

// Baseline: one line sized by the font library itself.
void BM_FontLibraryMeasure(benchmark::State& state) {
  Env env;
  TTF_Font* face = env.assets.fonts().face(FontScript::Latin, 24);
  if (!face) return state.SkipWithError("no font");
  int w = 0, h = 0;
  for (auto _ : state) {
    TTF_SizeUTF8(face, kLine, &w, &h);
    benchmark::DoNotOptimize(w);
  }
}
BENCHMARK(BM_FontLibraryMeasure);

// The same line measured the way labels measure it.
void BM_MeasureLine(benchmark::State& state) {
  Env env;
  for (auto _ : state) benchmark::DoNotOptimize(measureLine(env.assets.fonts(), kLine, 24));
}
BENCHMARK(BM_MeasureLine);

// A label's relayout on setString, wrapped at 300 points; the number in the
// text changes every time, as a balance or a countdown does.
void BM_LabelSetStringWrapped(benchmark::State& state) {
  Env env;
  auto label = Label::create(env.assets, "", 24, {300, 0});
  int n = 0;
  for (auto _ : state) {
    label->setString("You won " + std::to_string(10000 + n++ % 5000) +
                     " gold coins in the last round of the tournament");
    benchmark::DoNotOptimize(label->getContentSize());
  }
}
BENCHMARK(BM_LabelSetStringWrapped);

// A relabel as a frame sees it: the new layout and the line pictures drawn.
void BM_LabelRelabelDrawn(benchmark::State& state) {
  Env env;
  const bool wrapped = state.range(0) != 0;
  auto label = Label::create(env.assets, "", 24, {wrapped ? 300.0f : 0.0f, 0});
  int n = 0;
  for (auto _ : state) {
    const std::string number = std::to_string(10000 + n++ % 5000);
    label->setString(wrapped ? "You won " + number + " gold coins in the last round of the tournament"
                             : number + " gold");
    label->draw(env.canvas, AffineTransform::identity(), 255);
  }
}
BENCHMARK(BM_LabelRelabelDrawn)->ArgName("wrapped")->Arg(0)->Arg(1);

}  // namespace
}  // namespace felt
