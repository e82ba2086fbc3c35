/*
 * Finds touchable nodes that the screen cuts off, by walking the tree depth first and comparing
 * world rectangles. One output vector is passed down the recursion, so a parent is listed before
 * its children.
 */
#include "ui/reachable.h"

#include <algorithm>

#include "engine/widgets/scroll_view.h"
#include "engine/widgets/widget.h"

namespace felt {

namespace {

bool isTouchable(const Node& node) {
  if (!node.getTouchListeners().empty()) return true;
  const auto* widget = dynamic_cast<const Widget*>(&node);
  return widget && widget->isTouchEnabled();
}

// Slack widens the outer rectangle on each side: with 1, a left edge at -0.5 still fits a screen
// starting at 0, one at -2 does not.
bool contains(const Rect& outer, const Rect& inner, float slack) {
  return inner.getMinX() >= outer.getMinX() - slack && inner.getMinY() >= outer.getMinY() - slack &&
         inner.getMaxX() <= outer.getMaxX() + slack && inner.getMaxY() <= outer.getMaxY() + slack;
}

// Unnamed ancestors are skipped and the root is left out: "btn" in an unnamed node in "panel"
// gives "panel/btn".
std::string pathOf(const Node& node, const Node& root) {
  std::string path = node.getName().empty() ? "?" : node.getName();
  for (const Node* up = node.getParent(); up && up != &root; up = up->getParent()) {
    if (!up->getName().empty()) path = up->getName() + "/" + path;
  }
  return path;
}

void collect(Node& node, Node& root, const Rect& screen, float slack, std::vector<OffScreenTouchable>& out) {
  // Ends the whole branch, since children of a hidden node are not shown either.
  if (!node.isVisible()) return;
  if (isTouchable(node)) {
    const Rect rect = worldRect(node);
    const bool sized = rect.size.width > 0 && rect.size.height > 0;
    if (sized && !contains(screen, rect, slack) && !contains(rect, screen, 0))
      out.push_back({pathOf(node, root), rect});
  }
  // Placed after the check above, so the scroll view itself can still be reported.
  if (dynamic_cast<const ScrollView*>(&node)) return;
  for (const Node::Ptr& child : node.getChildren()) collect(*child, root, screen, slack, out);
}

}  // namespace

// Takes the extremes of all four corners because rotation or a negative scale can swap them:
// corners at y 0 and -50 give a rectangle starting at -50, 50 high.
Rect worldRect(const Node& node) {
  const Size s = node.getContentSize();
  const Vec2 corners[] = {node.convertToWorldSpace(Vec2(0, 0)), node.convertToWorldSpace(Vec2(s.width, 0)),
                          node.convertToWorldSpace(Vec2(0, s.height)),
                          node.convertToWorldSpace(Vec2(s.width, s.height))};
  float x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
  for (const Vec2& c : corners) {
    x0 = std::min(x0, c.x);
    y0 = std::min(y0, c.y);
    x1 = std::max(x1, c.x);
    y1 = std::max(y1, c.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

std::vector<OffScreenTouchable> touchablesOffScreen(Node& root, const Rect& screen, float slack) {
  std::vector<OffScreenTouchable> out;
  collect(root, root, screen, slack, out);
  return out;
}

}  // namespace felt
