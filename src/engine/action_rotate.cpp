/*
 * Turns a node by writing its starting rotation plus the scaled delta, so a rotation set by other
 * code during the action is overwritten at the next update.
 */
#include "engine/action_rotate.h"

#include "engine/node.h"

namespace felt {

std::shared_ptr<RotateBy> RotateBy::create(float duration, float deltaAngle) {
  return std::make_shared<RotateBy>(duration, deltaAngle);
}

void RotateBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getRotation();
}

void RotateBy::update(float t) {
  if (target_) target_->setRotation(start_ + delta_ * t);
}

}  // namespace felt
