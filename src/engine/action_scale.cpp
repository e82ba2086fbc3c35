/*
 * Scales a node by interpolating each axis between the scale read at the start and an end value.
 * ScaleTo keeps the end values it was given; ScaleBy works them out at each start and shares the
 * same update().
 */
#include "engine/action_scale.h"

#include "engine/node.h"

namespace felt {

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float scale) {
  return create(duration, scale, scale);
}

std::shared_ptr<ScaleTo> ScaleTo::create(float duration, float scaleX, float scaleY) {
  return std::make_shared<ScaleTo>(duration, scaleX, scaleY);
}

void ScaleTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  startX_ = target->getScaleX();
  startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
  if (target_) target_->setScale(startX_ + (endX_ - startX_) * t, startY_ + (endY_ - startY_) * t);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float scale) {
  return create(duration, scale, scale);
}

std::shared_ptr<ScaleBy> ScaleBy::create(float duration, float scaleX, float scaleY) {
  return std::make_shared<ScaleBy>(duration, scaleX, scaleY);
}

void ScaleBy::startWithTarget(Node* target) {
  ScaleTo::startWithTarget(target);
  // A starting scale of 2 with a factor of 1.5 ends at 3. The factors stay in byX_ and byY_, so a
  // restart multiplies the scale of that moment.
  endX_ = startX_ * byX_;
  endY_ = startY_ * byY_;
}

}  // namespace felt
