/*
 * Fills the content rectangle with the node's displayed colour; create splits its colour into node
 * colour and node opacity, and draw uses the opacity it is handed.
 */
#include "engine/widgets/layer_color.h"

namespace felt {

LayerColor::Ptr LayerColor::create(Color4B color, float width, float height) {
  auto layer = std::make_shared<LayerColor>();
  layer->setColor({color.r, color.g, color.b});
  layer->setOpacity(color.a);
  layer->setContentSize({width, height});
  return layer;
}

void LayerColor::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  Color3B c = getDisplayedColor();
  Size s = getContentSize();
  canvas.fillRect(world, {0, 0, s.width, s.height}, {c.r, c.g, c.b, opacity});
}

}  // namespace felt
