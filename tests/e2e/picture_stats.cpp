// felt-e2e-picture FILE...
// Prints "FILE COLOURS VARIED EDGES" for each picture: the number of distinct
// colours (4 bits a channel), the share of pixels unlike the most common
// colour, and the share of pixels that differ sharply from their right or
// lower neighbour (outlines of text, buttons and cards; a background
// gradient has none), so a test can tell a drawn scene from a blank one.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>

namespace {

// Summed over the three channels; a soft gradient steps by a few units.
constexpr int kEdgeStep = 96;

int step(const unsigned char* a, const unsigned char* b) {
  return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
}

}  // namespace

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    SDL_Surface* loaded = IMG_Load(argv[i]);
    SDL_Surface* rgba = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!rgba) {
      std::fprintf(stderr, "felt-e2e-picture: cannot read %s: %s\n", argv[i], IMG_GetError());
      status = 1;
      continue;
    }
    std::unordered_map<unsigned, long> counts;
    long total = 0, edges = 0;
    const auto* pixels = static_cast<const unsigned char*>(rgba->pixels);
    for (int y = 0; y < rgba->h; ++y) {
      const unsigned char* row = pixels + y * rgba->pitch;
      for (int x = 0; x < rgba->w; ++x, ++total) {
        const unsigned char* p = row + x * 4;
        ++counts[(p[0] >> 4) << 8 | (p[1] >> 4) << 4 | (p[2] >> 4)];
        const bool right = x + 1 < rgba->w && step(p, p + 4) >= kEdgeStep;
        const bool below = y + 1 < rgba->h && step(p, p + rgba->pitch) >= kEdgeStep;
        if (right || below) ++edges;
      }
    }
    long dominant = 0;
    for (const auto& [colour, n] : counts) dominant = n > dominant ? n : dominant;
    const double all = total ? static_cast<double>(total) : 1.0;
    std::printf("%s %zu %.4f %.4f\n", argv[i], counts.size(), static_cast<double>(total - dominant) / all,
                static_cast<double>(edges) / all);
    SDL_FreeSurface(rgba);
  }
  return status;
}
