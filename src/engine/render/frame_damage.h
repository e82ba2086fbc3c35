#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/render/drawable.h"
#include "engine/render/software_canvas.h"

namespace felt {

// Finds the pixels of a kept frame that the next frame changes: a drawable
// that moved, appeared, disappeared, or changed its look (its look version,
// displayed opacity or colour, or the clip it is drawn within) damages the
// box it covered and the box it covers now. The renderer then redraws only
// the union, and only the drawables that touch it.
class FrameDamage {
 public:
  // Starts a frame on a target of `width` x `height` pixels; `toPixels`
  // maps canvas points to target pixels.
  void begin(const AffineTransform& toPixels, int width, int height);
  // One drawable of the frame, in draw order, drawn with `world` and
  // `opacity` within the clip `clipKey` names, which lets it touch no pixel
  // outside `clip`. Returns the pixels it may touch.
  PixelBox note(Node& node, Drawable& drawable, const AffineTransform& world, std::uint8_t opacity,
                std::uint64_t clipKey, const PixelBox& clip);
  // What to redraw: nothing (an empty box), a box, or the whole target when
  // most of it changed, the order of what stayed changed, or the kept frame
  // was forgotten.
  struct Outcome {
    bool whole = false;
    PixelBox box;
  };
  Outcome finish();
  // The kept frame is gone (another target was drawn, the size changed):
  // the next frame is drawn whole.
  void forget() { forgotten_ = true; }

 private:
  struct Entry {
    std::uint64_t id = 0;
    std::uint64_t look = 0;
    AffineTransform world;
    std::uint8_t opacity = 0;
    Color3B color;
    std::uint64_t clipKey = 0;
    PixelBox box;
    bool seen = false;
  };
  static bool sameLook(const Entry& a, const Entry& b);
  // The previous frame's entry of this id, or -1; sequential order first.
  std::int64_t previousIndexOf(std::uint64_t id);
  PixelBox measure(Drawable& drawable, const AffineTransform& world, std::uint8_t opacity,
                   const PixelBox& clip);
  void damage(const PixelBox& box);

  AffineTransform toPixels_;
  int width_ = 0, height_ = 0;
  std::vector<Entry> previous_, current_;
  std::unordered_map<std::uint64_t, std::size_t> index_;  // of previous_, built only when needed
  bool indexBuilt_ = false;
  std::size_t cursor_ = 0;
  std::int64_t lastMatched_ = -1;
  bool reordered_ = false;
  bool forgotten_ = true;
  PixelBox damage_;
};

// The union of two boxes (an empty one adds nothing).
PixelBox unite(const PixelBox& a, const PixelBox& b);
bool sameBox(const PixelBox& a, const PixelBox& b);

// Clip keys: folding what a clip depends on into one number.
std::uint64_t mixKey(std::uint64_t key, std::uint64_t value);
std::uint64_t mixKey(std::uint64_t key, float value);
std::uint64_t mixKey(std::uint64_t key, const AffineTransform& t);
std::uint64_t mixKey(std::uint64_t key, const PixelBox& box);
// The key of a stencil placed by `world`. The stencil is no part of the
// running tree, so whatever changes in it shows only here.
std::uint64_t stencilKey(const StencilSource::Stencil& stencil, const AffineTransform& world);

}  // namespace felt
