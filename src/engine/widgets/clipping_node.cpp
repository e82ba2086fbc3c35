#include "engine/widgets/clipping_node.h"

namespace felt {

ClippingNode::Ptr ClippingNode::create(Node::Ptr stencil) {
  auto node = std::make_shared<ClippingNode>();
  node->stencil_ = std::move(stencil);
  return node;
}

std::optional<Rect> ClippingNode::clipRectInNodeSpace() const {
  // Without a stencil nothing is clipped; an inverted stencil would show
  // everything but a hole, which a rectangle clip cannot express.
  if (!stencil_ || inverted_) return std::nullopt;
  return stencil_->getBoundingBox();
}

}  // namespace felt
