#pragma once

#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/node.h"

namespace felt {

// A node the player must be able to touch (a button, an edit box, anything
// with a touch listener) that the screen does not show whole.
struct OffScreenTouchable {
  std::string name;  // the node's name, or its path of names from the root
  Rect rect;         // where it is, in world points
};

// The shown, touchable nodes under `root` whose rectangle is not wholly
// inside `screen` (world points), within `slack` points. A rectangle that
// covers the whole screen (a mask layer) is in reach; nodes inside a scroll
// view are reached by scrolling it, so the scroll view itself is judged;
// a touchable of no size decides its hits itself and is not judged.
std::vector<OffScreenTouchable> touchablesOffScreen(Node& root, const Rect& screen, float slack = 1);

// The rectangle of a node's content in world points.
Rect worldRect(const Node& node);

}  // namespace felt
