/*
 * Bends the progress of an interval action along a curve before that action sees it. Start and
 * stop are passed on to the inner action, and each update gives it the result of the subclass's
 * ease().
 */
#include "engine/action_ease.h"

#include "engine/easing.h"

namespace felt {

// The base is initialised before inner_, so the duration is read while `inner` still holds its
// pointer.
ActionEase::ActionEase(ActionInterval::Ptr inner)
    : ActionInterval(inner->getDuration()), inner_(std::move(inner)) {}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  inner_->startWithTarget(target);
}

void ActionEase::stop() {
  inner_->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  // From t 1 on the curve is bypassed, so the inner action ends on exactly 1 whatever rounding the
  // curve has.
  inner_->update(t >= 1 ? 1.0f : ease(t));
}

namespace {
template <typename E, typename... Args>
std::shared_ptr<E> make(ActionInterval::Ptr inner, Args... args) {
  // Must come before construction, since the ActionEase constructor dereferences the inner action.
  if (!inner) return nullptr;
  return std::make_shared<E>(std::move(inner), args...);
}
}  // namespace

std::shared_ptr<EaseIn> EaseIn::create(ActionInterval::Ptr inner, float rate) {
  return make<EaseIn>(std::move(inner), rate);
}
float EaseIn::ease(float t) const {
  return easing::easeIn(t, rate_);
}

std::shared_ptr<EaseOut> EaseOut::create(ActionInterval::Ptr inner, float rate) {
  return make<EaseOut>(std::move(inner), rate);
}
float EaseOut::ease(float t) const {
  return easing::easeOut(t, rate_);
}

std::shared_ptr<EaseBackIn> EaseBackIn::create(ActionInterval::Ptr inner) {
  return make<EaseBackIn>(std::move(inner));
}
float EaseBackIn::ease(float t) const {
  return easing::backIn(t);
}

std::shared_ptr<EaseBackOut> EaseBackOut::create(ActionInterval::Ptr inner) {
  return make<EaseBackOut>(std::move(inner));
}
float EaseBackOut::ease(float t) const {
  return easing::backOut(t);
}

}  // namespace felt
