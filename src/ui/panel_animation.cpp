/*
 * Runs the panel effects as action sequences: the calls return at once, and the closing step of a
 * sequence (callback, mask removal or final placement) comes after the movement. A missing panel
 * or mask is logged and refused before any action starts.
 */
#include "ui/panel_animation.h"

#include <cmath>
#include <vector>

#include "base/line_sink.h"
#include "engine/action_composite.h"
#include "engine/action_ease.h"
#include "engine/action_instant.h"
#include "engine/action_move.h"
#include "engine/action_scale.h"
#include "engine/node.h"

namespace felt {

bool popupPanelAnimation(LineSink& log, Node* panel, std::function<void()> cbFunc) {
  if (!panel) {
    log.line("panel should not be nil.");
    return false;
  }
  // Read before the scale is set to 0, since these values are the target the panel grows back to.
  const float scaleX = panel->getScaleX(), scaleY = panel->getScaleY();
  panel->setScale(0);
  panel->runAction(Sequence::create(EaseBackOut::create(ScaleTo::create(0.2f, scaleX, scaleY)),
                                    CallFunc::create([cbFunc = std::move(cbFunc)] {
                                      if (cbFunc) cbFunc();
                                    })));
  return true;
}

bool removePanelAnimation(LineSink& log, Node* panel, Node* parentMaskLayer, bool isHide) {
  if (!panel || !parentMaskLayer) {
    log.line("panel and parentMaskLayer should not be nil.");
    return false;
  }
  // The step after the shrink runs later, when the mask may already be gone from use. The shared
  // pointer keeps the object valid until then, and maskLife tells whether to leave it alone.
  LifeWatch maskLife = parentMaskLayer->lifeWatch();
  auto mask = parentMaskLayer->shared_from_this();
  panel->runAction(Sequence::create(EaseBackIn::create(ScaleTo::create(0.2f, 0)),
                                    CallFunc::create([mask, maskLife, isHide] {
                                      if (maskLife.destroyed()) return;
                                      if (isHide) {
                                        mask->setVisible(false);
                                      } else {
                                        mask->removeFromParent(true);
                                      }
                                    })));
  return true;
}

void shakeNode(Node* node, float time, Vec2 originPos, float offset) {
  if (!node) return;
  constexpr float kStep = 0.03f;
  constexpr float kCycle = 0.12f;
  // A small tolerance so 0.48 counts as four cycles despite float rounding.
  const int cycles = static_cast<int>(std::floor(time / kCycle + 1e-4f));
  std::vector<FiniteTimeAction::Ptr> steps;
  // A time of 0.5 gives 4 cycles, 0.48 s of shaking; 0.1 gives none, and the node is just placed
  // at originPos.
  if (cycles > 0) {
    auto path = [&](Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
      return Sequence::create(MoveBy::create(kStep, a), MoveBy::create(kStep, b), MoveBy::create(kStep, c),
                              MoveBy::create(kStep, d));
    };
    // The horizontal and vertical paths run together. With an offset of 6 the steps are (-6, 6),
    // (6, -6), (6, -6) and (-6, 6), which add up to zero, so a repeat starts where the last one
    // did.
    auto cycle = Spawn::create(path(Vec2(-offset, 0), Vec2(offset, 0), Vec2(offset, 0), Vec2(-offset, 0)),
                               path(Vec2(0, offset), Vec2(0, -offset), Vec2(0, -offset), Vec2(0, offset)));
    steps.push_back(Repeat::create(cycle, static_cast<unsigned>(cycles)));
  }
  // Ends at an absolute position, whatever the relative moves added up to or wherever the node
  // stood at the start.
  steps.push_back(Place::create(originPos));
  node->runAction(Sequence::create(std::move(steps)));
}

}  // namespace felt
