#pragma once

#include <cstdint>
#include <optional>

#include "engine/geometry.h"
#include "engine/render/canvas.h"

namespace felt {

class Node;

// A node that paints itself. `world` maps its node space to the canvas,
// `opacity` is its displayed opacity.
class Drawable {
 public:
  virtual ~Drawable() = default;
  virtual void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) = 0;
};

// A node that clips what its descendants draw to a rectangle, given in its
// own node space. Touch hit tests honour it too.
class ClipSource {
 public:
  virtual ~ClipSource() = default;
  virtual std::optional<Rect> clipRectInNodeSpace() const = 0;
};

// A node whose descendants are drawn only where its stencil, a node subtree
// placed in this node's space, covers the canvas (or, inverted, only where
// it does not). The renderer draws by the stencil; the rectangle is what
// touch hit tests go by.
class StencilSource : public ClipSource {
 public:
  struct Stencil {
    Node* node = nullptr;
    // A stencil pixel counts when the alpha a drawing shades it with is
    // above this; 1 (or more) counts every pixel drawn, whatever its alpha.
    float alphaThreshold = 1;
    bool inverted = false;
    // Set when the stencil is known to cover exactly this rectangle of its
    // own node space, which spares the renderer a mask.
    std::optional<Rect> rect;
  };
  virtual ~StencilSource() = default;
  // nullopt: the descendants are not clipped.
  virtual std::optional<Stencil> stencil() const = 0;
};

}  // namespace felt
