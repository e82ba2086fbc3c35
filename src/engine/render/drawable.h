#pragma once

#include <cstdint>
#include <optional>

#include "engine/geometry.h"
#include "engine/render/canvas.h"

namespace felt {

// A node that paints itself. `world` maps its node space to the canvas,
// `opacity` is its displayed opacity.
class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) = 0;
};

// A node that clips what its descendants draw to a rectangle, given in its
// own node space.
class ClipSource {
 public:
  virtual ~ClipSource() = default;
  virtual std::optional<Rect> clipRectInNodeSpace() const = 0;
};

}  // namespace felt
