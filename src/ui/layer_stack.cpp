/*
 * Keeps pushed layers in a vector whose last entry is the top, switching visibility as entries
 * come and go.
 */
#include "ui/layer_stack.h"

#include "engine/director.h"

namespace felt {

void LayerStack::pushLayer(const Node::Ptr& layer, bool visible, Node* rootLayer, int zorder,
                           Destroy destroy) {
  if (!layer) return;
  if (!layers_.empty() && !visible) layers_.back().layer->setVisible(false);
  layers_.push_back({layer, std::move(destroy)});
  Node* parent = rootLayer ? rootLayer : director_.getRunningScene();
  if (parent) parent->addChild(layer, zorder);
}

void LayerStack::popLayer() {
  if (layers_.empty()) return;
  // Moved out before the pop, so the layer and its callback outlive their entry and destroy()
  // already sees the shortened stack.
  Entry top = std::move(layers_.back());
  layers_.pop_back();
  top.layer->removeFromParent(true);
  if (top.destroy) top.destroy();
  if (!layers_.empty()) layers_.back().layer->setVisible(true);
}

}  // namespace felt
