#include "engine/action.h"

#include <algorithm>

namespace felt {

namespace {
// Frame dts are float sums; 12 frames of 1/60 must finish a 0.2 s action.
constexpr double kSlack = 1e-6;
}  // namespace

void ActionInstant::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  done_ = false;
}

void ActionInstant::step(float) {
  done_ = true;
  update(1);
}

void ActionInterval::startWithTarget(Node* target) {
  FiniteTimeAction::startWithTarget(target);
  elapsed_ = 0;
  stepped_ = false;
}

void ActionInterval::step(float dt) {
  stepped_ = true;
  elapsed_ += dt;
  float t = elapsed_ + kSlack >= duration_ ? 1.0f : static_cast<float>(elapsed_ / duration_);
  update(std::clamp(t, 0.0f, 1.0f));
}

bool ActionInterval::isDone() const {
  return stepped_ && elapsed_ + kSlack >= duration_;
}

}  // namespace felt
