#pragma once

#include <string>

#include "engine/geometry.h"

namespace felt {

class Node;

// The first node named `name` in pre-order (the root itself first); null for
// a missing root, an empty name or no match.
Node* seekNodeByName(Node* rootNode, const std::string& name);

// Gives every descendant of `node` (not `node` itself) global z-order `index`.
void setGlobalZOrders(Node* node, float index);

// The anchor's position in scene space, ignoring scale and rotation: each
// node's position corrected by its parent's anchor offset, summed up to the
// scene's direct child.
Vec2 getWorldPos(const Node& node);

// False when the node or one of its ancestors is hidden; true for null.
bool isDisplayVisible(const Node* node);

}  // namespace felt
