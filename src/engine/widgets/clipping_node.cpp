#include "engine/widgets/clipping_node.h"

#include <algorithm>
#include <typeinfo>

#include "engine/widgets/layer_color.h"
#include "engine/widgets/sprite.h"

namespace felt {
namespace {

// The rectangle a lone stencil is known to cover in its own space, when it
// is one: a colour layer whose alpha passes, or a sprite when every drawn
// pixel counts.
std::optional<Rect> coveredRect(const Node& stencil, float threshold) {
  if (!stencil.isVisible() || stencil.getChildrenCount() != 0) return std::nullopt;
  const bool anyDrawn = !(threshold >= 0 && threshold < 1);
  const Size s = stencil.getContentSize();
  if (typeid(stencil) == typeid(LayerColor) && (anyDrawn || stencil.getOpacity() / 255.0f > threshold))
    return Rect{0, 0, s.width, s.height};
  if (typeid(stencil) == typeid(Sprite) && anyDrawn && static_cast<const Sprite&>(stencil).getSpriteFrame())
    return Rect{0, 0, s.width, s.height};
  return std::nullopt;
}

// The box, in the space `toSpace` maps into, around the content of `node`
// and its visible descendants; empty boxes (plain grouping nodes) add nothing.
std::optional<Rect> extentOf(const Node& node, const AffineTransform& toSpace) {
  std::optional<Rect> box;
  auto add = [&box](const Rect& r) {
    if (!box) {
      box = r;
      return;
    }
    float x0 = std::min(box->getMinX(), r.getMinX()), y0 = std::min(box->getMinY(), r.getMinY());
    float x1 = std::max(box->getMaxX(), r.getMaxX()), y1 = std::max(box->getMaxY(), r.getMaxY());
    box = Rect{x0, y0, x1 - x0, y1 - y0};
  };
  const Size s = node.getContentSize();
  if (s.width > 0 && s.height > 0) add(toSpace.applyToRect({0, 0, s.width, s.height}));
  for (const Node::Ptr& child : node.getChildren()) {
    if (!child->isVisible()) continue;
    if (auto r = extentOf(*child, toSpace * child->getNodeToParentTransform())) add(*r);
  }
  return box;
}

}  // namespace

ClippingNode::Ptr ClippingNode::create(Node::Ptr stencil) {
  auto node = std::make_shared<ClippingNode>();
  node->stencil_ = std::move(stencil);
  return node;
}

std::optional<StencilSource::Stencil> ClippingNode::stencil() const {
  if (!stencil_) return std::nullopt;
  return Stencil{stencil_.get(), alphaThreshold_, inverted_, coveredRect(*stencil_, alphaThreshold_)};
}

std::optional<Rect> ClippingNode::clipRectInNodeSpace() const {
  // An inverted stencil shows everything but a hole, which no rectangle
  // narrows.
  if (!stencil_ || inverted_) return std::nullopt;
  if (!stencil_->isVisible()) return Rect{};
  return extentOf(*stencil_, stencil_->getNodeToParentTransform()).value_or(Rect{});
}

}  // namespace felt
