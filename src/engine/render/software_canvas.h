#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/canvas.h"

struct SDL_Surface;

namespace felt {

// A half-open box of surface pixels (rows counted top-down).
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool empty() const { return x0 >= x1 || y0 >= y1; }
  PixelBox intersect(const PixelBox& o) const;
};

// Where drawing may land: a box, optionally narrowed by a coverage mask
// (one byte per pixel, nonzero = drawable; byte 0 is pixel (maskX0, maskY0),
// rows `maskStride` apart). The mask covers at least `box`.
struct ClipRegion {
  PixelBox box;
  const std::uint8_t* mask = nullptr;
  int maskX0 = 0, maskY0 = 0, maskStride = 0;
};

// Software drawing into an RGBA surface: the fallback when no GPU context
// opens. The canvas flips to the surface's rows (top-down). Sampling is
// nearest-neighbour; every transform (scale, flip, rotation) goes through
// the same inverse mapping.
class SoftwareCanvas final : public Canvas {
 public:
  // `target` must be SDL_PIXELFORMAT_RGBA32; the canvas does not own it.
  explicit SoftwareCanvas(SDL_Surface* target);

  int width() const override { return width_; }
  int height() const override { return height_; }
  void clear(Color4B color);

  void fillRect(const AffineTransform& world, const Rect& rect, Color4B color,
                BlendFunc blend = kBlendAlpha) override;
  void drawImage(const AffineTransform& world, const Texture& image, PixelRect source, const Rect& dest,
                 std::uint8_t opacity, Color3B tint = {}, BlendFunc blend = kBlendAlpha, bool flipX = false,
                 bool flipY = false) override;

  // Axis-aligned clipping in world points; nested clips intersect (a mask
  // of the enclosing region still applies).
  void pushClip(const Rect& worldRect);
  // Clips to `region` within the current box. The region's mask, when it
  // has one, replaces the current mask: its maker has already folded the
  // enclosing mask in.
  void pushClip(const ClipRegion& region);
  void popClip();
  // The current region; the whole surface when nothing is pushed.
  ClipRegion clipRegion() const;

  // The pixels whose centres fall inside `rect` mapped by `world`, for an
  // unrotated `world`; the surface box otherwise.
  PixelBox pixelsCentredIn(const AffineTransform& world, const Rect& rect) const;
  // The surface box of a world rectangle, rounded outwards.
  PixelBox pixelsAround(const Rect& worldRect) const;

  // Coverage mode, for drawing stencils: instead of blending, every pixel a
  // drawing shades with an alpha above `alphaRef` (0..254; -1 takes every
  // shaded pixel, transparent ones too) gets alpha 255; colour is left as
  // it is. The boxes drawn into from then on are gathered in touchedBox().
  void setCoverage(int alphaRef);
  const PixelBox& touchedBox() const { return touched_; }

 private:
  static constexpr int kNoCoverage = -2;

  PixelBox boundsOf(const AffineTransform& world, const Rect& rect);
  bool shadesNothing(unsigned alpha, BlendFunc blend) const {
    if (coverageRef_ != kNoCoverage) return static_cast<int>(alpha) <= coverageRef_;
    return alpha == 0 && blend == kBlendAlpha;
  }
  void put(std::uint8_t* d, unsigned r, unsigned g, unsigned b, unsigned a, BlendFunc blend) const;
  // The mask bytes of row `y` from column `x`, or null without a mask.
  const std::uint8_t* maskRow(int x, int y) const {
    if (clips_.empty() || !clips_.back().mask) return nullptr;
    const ClipRegion& c = clips_.back();
    return c.mask + (y - c.maskY0) * c.maskStride + (x - c.maskX0);
  }
  template <typename Shade>
  void rasterize(const AffineTransform& world, const Rect& rect, Shade shade);

  SDL_Surface* target_;
  int width_;
  int height_;
  std::vector<ClipRegion> clips_;
  std::vector<int> columns_;  // scratch for unrotated images
  int coverageRef_ = kNoCoverage;
  PixelBox touched_;
};

}  // namespace felt
