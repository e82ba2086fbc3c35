/*
 * Fades a node between the opacity read when the action starts and a fixed end value. FadeIn and
 * FadeOut only choose that end value, so they too begin from the current opacity.
 */
#include "engine/action_fade.h"

#include <algorithm>
#include <cmath>

#include "engine/node.h"

namespace felt {

std::shared_ptr<FadeTo> FadeTo::create(float duration, std::uint8_t opacity) {
  return std::make_shared<FadeTo>(duration, opacity);
}

void FadeTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (target) start_ = target->getOpacity();
}

void FadeTo::update(float t) {
  if (!target_) return;
  // From 200 to 101 at t 0.5 this is 150.5, which lround makes 151; a bare cast would cut it to
  // 150.
  float value = static_cast<float>(start_) + (static_cast<float>(end_) - static_cast<float>(start_)) * t;
  // Overshooting easings push t past 1; opacity stays in range.
  target_->setOpacity(static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 255.0f))));
}

std::shared_ptr<FadeIn> FadeIn::create(float duration) {
  return std::make_shared<FadeIn>(duration);
}

std::shared_ptr<FadeOut> FadeOut::create(float duration) {
  return std::make_shared<FadeOut>(duration);
}

}  // namespace felt
