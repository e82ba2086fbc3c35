#include "engine/widgets/clipping_node.h"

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
  return stencil_->getBoundingBox();
}

}  // namespace felt
