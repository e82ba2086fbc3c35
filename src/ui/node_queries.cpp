/*
 * Walks the node tree: downwards by recursion to find or reorder nodes, upwards along the parents
 * for position and visibility.
 */
#include "ui/node_queries.h"

#include "engine/node.h"

namespace felt {

Node* seekNodeByName(Node* rootNode, const std::string& name) {
  if (!rootNode || name.empty()) return nullptr;
  if (rootNode->getName() == name) return rootNode;
  for (const auto& child : rootNode->getChildren()) {
    if (Node* found = seekNodeByName(child.get(), name)) return found;
  }
  return nullptr;
}

void setGlobalZOrders(Node* node, float index) {
  if (!node) return;
  for (const auto& child : node->getChildren()) {
    child->setGlobalZOrder(index);
    setGlobalZOrders(child.get(), index);
  }
}

Vec2 getWorldPos(const Node& node) {
  // For a node at (10, 5) in a panel at (100, 50) whose anchor offset is (20, 10), the panel lying
  // directly in the scene, the sum is (-10, -5) + (100, 50) = (90, 45).
  Vec2 sum;
  const Node* current = &node;
  while (current->getParent()) {
    const Node* parent = current->getParent();
    if (!parent->getParent()) {
      // `current` is the top-most node below the root: no anchor correction.
      sum += current->getPosition();
      return sum;
    }
    sum += current->getPosition() - parent->getAnchorPointInPoints();
    current = parent;
  }
  // Reached just when the node itself has no parent.
  return node.getPosition();
}

bool isDisplayVisible(const Node* node) {
  for (const Node* n = node; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  return true;
}

}  // namespace felt
