/*
 * Measures a drawing instead of painting it: addTree runs the draw of the subtree's drawables
 * against this canvas, and fillRect and drawImage hand their rectangles to add, which grows one
 * box until reset.
 */
#include "engine/render/bounds_canvas.h"

#include <algorithm>

#include "engine/node.h"
#include "engine/render/drawable.h"

namespace felt {

void BoundsCanvas::add(const AffineTransform& world, const Rect& rect) {
  // Negated so that a NaN size is dropped along with zero and negative ones.
  if (!(rect.size.width > 0 && rect.size.height > 0)) return;
  const Rect r = world.applyToRect(rect);
  if (!any_) {
    bounds_ = r;
    any_ = true;
    return;
  }
  // The union also covers gaps: x spans 0..10 and 20..25 give x0 = 0 and width 25.
  const float x0 = std::min(bounds_.getMinX(), r.getMinX()), y0 = std::min(bounds_.getMinY(), r.getMinY());
  const float x1 = std::max(bounds_.getMaxX(), r.getMaxX()), y1 = std::max(bounds_.getMaxY(), r.getMaxY());
  bounds_ = Rect(x0, y0, x1 - x0, y1 - y0);
}

void BoundsCanvas::fillRect(const AffineTransform& world, const Rect& rect, Color4B, BlendFunc) {
  add(world, rect);
}

void BoundsCanvas::drawImage(const AffineTransform& world, const Texture&, PixelRect source, const Rect& dest,
                             std::uint8_t, Color3B, BlendFunc, bool, bool) {
  if (source.w <= 0 || source.h <= 0) return;
  add(world, dest);
}

void BoundsCanvas::addTree(Node& root, const AffineTransform& base, std::vector<Node*>& order) {
  root.collectDrawOrder(order);
  for (Node* node : order) {
    auto* drawable = dynamic_cast<Drawable*>(node);
    if (!drawable) continue;
    AffineTransform world = node->getNodeToParentTransform();
    // The last factor multiplied in is root's own transform, so world ends in the space of root's
    // parent, which base maps from.
    for (const Node* n = node; n != &root && n->getParent(); n = n->getParent())
      world = n->getParent()->getNodeToParentTransform() * world;
    drawable->draw(*this, base * world, node->getDisplayedOpacity());
  }
}

}  // namespace felt
