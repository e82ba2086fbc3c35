#pragma once

#include <cstdint>
#include <vector>

#include "engine/cache/sprite_frame.h"
#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/render/blend.h"

struct SDL_Surface;

namespace felt {

// Software drawing into an RGBA surface. Callers speak in points with the
// origin at the lower left (y up); the canvas flips to the surface's rows.
// Sampling is nearest-neighbour; every transform (scale, flip, rotation)
// goes through the same inverse mapping.
class Canvas {
 public:
  // `target` must be SDL_PIXELFORMAT_RGBA32; the canvas does not own it.
  explicit Canvas(SDL_Surface* target);

  int width() const { return width_; }
  int height() const { return height_; }
  void clear(Color4B color);

  // Fills the node-space rectangle `rect` mapped by `world`.
  void fillRect(const AffineTransform& world, const Rect& rect, Color4B color, BlendFunc blend = kBlendAlpha);
  // Draws `source` (a pixel rectangle of `image`, top-left origin) stretched
  // over the node-space rectangle `dest`. `tint` multiplies the colour,
  // `opacity` the alpha.
  void drawImage(const AffineTransform& world, const SDL_Surface* image, PixelRect source, const Rect& dest,
                 std::uint8_t opacity, Color3B tint = {}, BlendFunc blend = kBlendAlpha, bool flipX = false,
                 bool flipY = false);

  // Axis-aligned clipping in world points; nested clips intersect.
  void pushClip(const Rect& worldRect);
  void popClip();

 private:
  struct PixelBox {
    int x0, y0, x1, y1;  // half-open
  };
  PixelBox boundsOf(const AffineTransform& world, const Rect& rect) const;
  template <typename Shade>
  void rasterize(const AffineTransform& world, const Rect& rect, Shade shade);

  SDL_Surface* target_;
  int width_;
  int height_;
  std::vector<PixelBox> clips_;
  std::vector<int> columns_;  // scratch for unrotated images
};

}  // namespace felt
