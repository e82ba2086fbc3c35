#pragma once

#include <memory>

#include "engine/node.h"
#include "engine/render/drawable.h"

namespace felt {

// Shows its children only inside its stencil. The stencil is a node of its
// own (not a child), placed in the clipping node's space. The renderer clips
// to the stencil's bounding rectangle; alpha threshold and inversion are kept
// for the effects that set them.
class ClippingNode : public Node, public ClipSource {
 public:
  using Ptr = std::shared_ptr<ClippingNode>;

  static Ptr create(Node::Ptr stencil = nullptr);

  const Node::Ptr& getStencil() const { return stencil_; }
  void setStencil(Node::Ptr stencil) { stencil_ = std::move(stencil); }
  float getAlphaThreshold() const { return alphaThreshold_; }
  void setAlphaThreshold(float threshold) { alphaThreshold_ = threshold; }
  bool isInverted() const { return inverted_; }
  void setInverted(bool inverted) { inverted_ = inverted; }

  std::optional<Rect> clipRectInNodeSpace() const override;

 private:
  Node::Ptr stencil_;
  float alphaThreshold_ = 1;
  bool inverted_ = false;
};

}  // namespace felt
