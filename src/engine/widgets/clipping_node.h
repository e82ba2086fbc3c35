#pragma once

#include <memory>

#include "engine/node.h"
#include "engine/render/drawable.h"

namespace felt {

// Shows its children only where its stencil covers them. The stencil is a
// node subtree of its own (not a child), placed in the clipping node's space
// and drawn there each frame, but only to decide coverage: a stencil pixel
// counts when a drawing shades it with an alpha above the alpha threshold
// (0..1); at 1, the default, every pixel it draws counts, transparent ones
// included. Inverted, the children show only where the stencil does not
// count. Without a stencil nothing is clipped. Nested clipping nodes
// intersect.
//
// Touches are refused outside the box around the stencil and its visible
// descendants (not inverted), which encloses what the stencil can show.
class ClippingNode : public Node, public StencilSource {
 public:
  using Ptr = std::shared_ptr<ClippingNode>;

  static Ptr create(Node::Ptr stencil = nullptr);

  const Node::Ptr& getStencil() const { return stencil_; }
  void setStencil(Node::Ptr stencil) {
    stencil_ = std::move(stencil);
    setNeedsRedraw();
  }
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setAlphaThreshold(float threshold) {
    alphaThreshold_ = threshold;
    setNeedsRedraw();
  }
  bool isInverted() const { return inverted_; }
  void setInverted(bool inverted) {
    inverted_ = inverted;
    setNeedsRedraw();
  }

  std::optional<Stencil> stencil() const override;
  std::optional<Rect> clipRectInNodeSpace() const override;

 private:
  Node::Ptr stencil_;
  float alphaThreshold_ = 1;
  bool inverted_ = false;
};

}  // namespace felt
