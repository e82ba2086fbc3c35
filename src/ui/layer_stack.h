#pragma once

#include <functional>
#include <vector>

#include "engine/node.h"

namespace felt {

class Director;

// Full-screen layers, bottom first: opening one hides the one below it,
// closing it shows that one again. The stack keeps its layers alive, so a
// layer pushed while no scene runs can still be popped and destroyed.
// Nothing clears it when the running scene changes; only popLayer shrinks it.
class LayerStack {
 public:
  // Called once the layer has been detached by popLayer.
  using Destroy = std::function<void()>;

  struct Entry {
    Node::Ptr layer;
    Destroy destroy;
  };

  explicit LayerStack(Director& director) : director_(director) {}

  // Hides the current top unless `visible` is true, then adds `layer` to
  // `rootLayer` (or the running scene) at local z-order `zorder`.
  void pushLayer(const Node::Ptr& layer, bool visible = false, Node* rootLayer = nullptr, int zorder = 1,
                 Destroy destroy = {});
  // Detaches the top with clean-up, calls its destroy and shows the new top.
  // Nothing happens on an empty stack.
  void popLayer();

  const std::vector<Entry>& layers() const { return layers_; }
  std::size_t size() const { return layers_.size(); }
  bool empty() const { return layers_.empty(); }

 private:
  Director& director_;
  std::vector<Entry> layers_;
};

}  // namespace felt
