/*
 * Instant actions whose whole effect happens in update(), which ignores the progress passed in:
 * calling a function, placing the target or detaching it. Without a target none of them does
 * anything; even the callback is skipped.
 */
#include "engine/action_instant.h"

#include "engine/director.h"
#include "engine/node.h"

namespace felt {

std::shared_ptr<CallFunc> CallFunc::create(std::function<void()> callback) {
  return std::make_shared<CallFunc>(std::move(callback));
}

void CallFunc::update(float) {
  if (!callback_ || !target_) return;
  // A copy: the callback may stop this very action and drop its state.
  std::function<void()> callback = callback_;
  Director::runCallback(callback);
}

std::shared_ptr<Place> Place::create(Vec2 position) {
  return std::make_shared<Place>(position);
}

void Place::update(float) {
  if (target_) target_->setPosition(position_);
}

std::shared_ptr<RemoveSelf> RemoveSelf::create(bool cleanup) {
  return std::make_shared<RemoveSelf>(cleanup);
}

void RemoveSelf::update(float) {
  if (target_) target_->removeFromParent(cleanup_);
}

}  // namespace felt
