#pragma once

#include <memory>

#include "engine/node.h"
#include "engine/render/drawable.h"

namespace felt {

// A solid rectangle of its content size; the colour's alpha is its opacity.
class LayerColor : public Node, public Drawable {
 public:
  using Ptr = std::shared_ptr<LayerColor>;

  static Ptr create(Color4B color, float width, float height);
  static Ptr create(Color4B color, Size size) { return create(color, size.width, size.height); }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;
};

}  // namespace felt
