/*
 * Moves a node along an offset while absorbing shifts made by others. start_ is the origin of the
 * path and previous_ the position last written.
 */
#include "engine/action_move.h"

#include "engine/node.h"

namespace felt {

std::shared_ptr<MoveBy> MoveBy::create(float duration, Vec2 delta) {
  return std::make_shared<MoveBy>(duration, delta);
}

void MoveBy::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (!target) return;
  start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
  if (!target_) return;
  // Whatever else moved the node since the last frame moves this path too.
  start_ += target_->getPosition() - previous_;
  // With start 0 and delta 100, t 0.5 writes 50; if something then pushes the node to 60, start
  // becomes 10 and t 0.6 gives 70.
  Vec2 next = start_ + delta_ * t;
  target_->setPosition(next);
  previous_ = next;
}

std::shared_ptr<MoveTo> MoveTo::create(float duration, Vec2 position) {
  return std::make_shared<MoveTo>(duration, position);
}

void MoveTo::startWithTarget(Node* target) {
  MoveBy::startWithTarget(target);
  if (target) delta_ = end_ - target->getPosition();
}

}  // namespace felt
