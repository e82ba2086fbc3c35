#pragma once

#include <cstdint>

#include "engine/cache/sprite_frame.h"
#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/render/blend.h"

namespace felt {

class Texture;

// What a drawable paints on: the GPU batcher, or the software canvas when no
// GPU context opens. Callers speak in points with the origin at the lower
// left (y up); one point is one pixel of the target.
class Canvas {
 public:
  virtual ~Canvas() = default;

  virtual int width() const = 0;
  virtual int height() const = 0;
  // Fills the node-space rectangle `rect` mapped by `world`.
  virtual void fillRect(const AffineTransform& world, const Rect& rect, Color4B color,
                        BlendFunc blend = kBlendAlpha) = 0;
  // Draws `source` (a pixel rectangle of `image`, top-left origin) stretched
  // over the node-space rectangle `dest`. `tint` multiplies the colour,
  // `opacity` the alpha. Sampling is nearest-neighbour.
  virtual void drawImage(const AffineTransform& world, const Texture& image, PixelRect source,
                         const Rect& dest, std::uint8_t opacity, Color3B tint = {},
                         BlendFunc blend = kBlendAlpha, bool flipX = false, bool flipY = false) = 0;
};

}  // namespace felt
