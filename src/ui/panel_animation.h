#pragma once

#include <functional>

#include "engine/geometry.h"

namespace felt {

class LineSink;
class Node;

// Programming errors (a missing panel) are not thrown: the exact message goes
// to the log and the call returns false without touching anything.

// Pops the panel in from scale 0 to its current scale in 0.2 s with a small
// overshoot, then runs `cbFunc`.
bool popupPanelAnimation(LineSink& log, Node* panel, std::function<void()> cbFunc = {});
// Shrinks the panel to 0 in 0.2 s, then hides the mask (`isHide`) or detaches
// it with clean-up.
bool removePanelAnimation(LineSink& log, Node* panel, Node* parentMaskLayer, bool isHide = false);

// Shakes the node for the whole 0.12 s cycles that fit into `time` (up-left,
// back, down-right, back in 0.03 s steps of `offset`), then puts it at
// `originPos`.
void shakeNode(Node* node, float time, Vec2 originPos, float offset = 6);

}  // namespace felt
