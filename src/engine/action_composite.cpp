/*
 * Combines actions into larger ones: in a row, side by side, a fixed number of times or without
 * end. Sequence, Spawn and Repeat take a progress t from ActionInterval::step, turn it back into
 * seconds and hand each part its own progress from 0 to 1; RepeatForever passes on the frame time
 * itself. A part is started, updated and then stopped, and flags record how far that has gone. Any
 * update may remove the target and stop the composite from within, so target_ is checked again
 * after such calls.
 */
#include "engine/action_composite.h"

#include <algorithm>
#include <cmath>

namespace felt {

namespace {
// Lets a part count as over when rounding leaves the time a hair short of its end.
constexpr double kSlack = 1e-6;

float totalOf(const std::vector<FiniteTimeAction::Ptr>& actions) {
  float total = 0;
  for (const auto& a : actions) total += a->getDuration();
  return total;
}

float longestOf(const std::vector<FiniteTimeAction::Ptr>& actions) {
  float longest = 0;
  for (const auto& a : actions) longest = std::max(longest, a->getDuration());
  return longest;
}

// Works on its own copy, so the caller's list keeps its nulls.
std::vector<FiniteTimeAction::Ptr> withoutNulls(std::vector<FiniteTimeAction::Ptr> actions) {
  std::erase(actions, nullptr);
  return actions;
}
}  // namespace

std::shared_ptr<DelayTime> DelayTime::create(float duration) {
  return std::make_shared<DelayTime>(duration);
}

// --- Sequence ------------------------------------------------------------------

std::shared_ptr<Sequence> Sequence::create(std::vector<FiniteTimeAction::Ptr> actions) {
  return std::make_shared<Sequence>(std::move(actions));
}

// The base is initialised before actions_, so the total is taken from a copy first and the list is
// moved only afterwards.
Sequence::Sequence(std::vector<FiniteTimeAction::Ptr> actions)
    : ActionInterval(totalOf(withoutNulls(actions))), actions_(withoutNulls(std::move(actions))) {
  double at = 0;
  for (const auto& a : actions_) {
    // Lengths 0.5, 0 and 0.2 give the starts 0, 0.5 and 0.5.
    starts_.push_back(at);
    at += a->getDuration();
  }
}

void Sequence::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  current_ = 0;
  currentStarted_ = false;
}

void Sequence::stop() {
  // Only the running part needs stopping: update has stopped the earlier ones, and the later ones
  // have not started.
  if (currentStarted_ && current_ < actions_.size()) actions_[current_]->stop();
  currentStarted_ = false;
  ActionInterval::stop();
}

void Sequence::update(float t) {
  double now = t >= 1 ? static_cast<double>(duration_) : t * static_cast<double>(duration_);
  // Parts may remove the target (and so stop this sequence); stop as soon
  // as that happens.
  while (target_ && current_ < actions_.size()) {
    FiniteTimeAction& part = *actions_[current_];
    if (!currentStarted_) {
      part.startWithTarget(target_);
      currentStarted_ = true;
    }
    double end = starts_[current_] + part.getDuration();
    // One long frame can finish several parts, each still getting its update(1). With two parts of
    // 0.5 s and t = 0.75, the first ends here and the second gets 0.25 / 0.5 = 0.5.
    if (now + kSlack >= end) {
      part.update(1);
      if (!target_) return;
      part.stop();
      currentStarted_ = false;
      ++current_;
      continue;
    }
    // As long as t does not fall, a zero-length part has already ended above, so the divisor is
    // not 0.
    part.update(static_cast<float>((now - starts_[current_]) / part.getDuration()));
    return;
  }
}

// --- Spawn ---------------------------------------------------------------------

std::shared_ptr<Spawn> Spawn::create(std::vector<FiniteTimeAction::Ptr> actions) {
  return std::make_shared<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<FiniteTimeAction::Ptr> actions)
    : ActionInterval(longestOf(withoutNulls(actions))), actions_(withoutNulls(std::move(actions))) {}

void Spawn::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  finished_.assign(actions_.size(), false);
  for (auto& a : actions_) a->startWithTarget(target);
}

void Spawn::stop() {
  for (std::size_t i = 0; i < actions_.size(); ++i) {
    // Finished parts were stopped by update. The size check covers a stop before any start, when
    // finished_ is still empty.
    if (i < finished_.size() && !finished_[i]) actions_[i]->stop();
  }
  finished_.assign(actions_.size(), true);
  ActionInterval::stop();
}

void Spawn::update(float t) {
  double now = t * static_cast<double>(duration_);
  for (std::size_t i = 0; i < actions_.size() && target_; ++i) {
    if (finished_[i]) continue;
    FiniteTimeAction& part = *actions_[i];
    double d = part.getDuration();
    // With parts of 1 s and 0.25 s at t = 0.5, the first gets 0.5 while the second gets 1 and is
    // stopped. Testing d <= 0 first avoids dividing by zero.
    float local = (t >= 1 || d <= 0 || now + kSlack >= d) ? 1.0f : static_cast<float>(now / d);
    part.update(local);
    if (local >= 1 && target_) {
      part.stop();
      finished_[i] = true;
    }
  }
}

// --- Repeat --------------------------------------------------------------------

std::shared_ptr<Repeat> Repeat::create(FiniteTimeAction::Ptr action, unsigned times) {
  if (!action) return nullptr;
  return std::make_shared<Repeat>(std::move(action), times);
}

// The length is read from action before the move empties it; action must not be null, which create
// checks.
Repeat::Repeat(FiniteTimeAction::Ptr action, unsigned times)
    : ActionInterval(action->getDuration() * static_cast<float>(times)),
      action_(std::move(action)),
      times_(times) {}

void Repeat::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  finished_ = 0;
  innerStarted_ = false;
}

void Repeat::stop() {
  if (innerStarted_) action_->stop();
  innerStarted_ = false;
  ActionInterval::stop();
}

void Repeat::update(float t) {
  double d = action_->getDuration();
  double now = t * static_cast<double>(duration_);
  // Rounds completed by now; all of them once t reaches 1.
  unsigned due =
      (t >= 1 || d <= 0) ? times_ : std::min(times_, static_cast<unsigned>(std::floor((now + kSlack) / d)));
  while (target_ && finished_ < due) {
    // A round already under way is finished, not started over.
    if (!innerStarted_) action_->startWithTarget(target_);
    action_->update(1);
    if (!target_) return;
    action_->stop();
    innerStarted_ = false;
    ++finished_;
  }
  if (!target_ || finished_ >= times_) return;
  if (!innerStarted_) {
    action_->startWithTarget(target_);
    innerStarted_ = true;
  }
  action_->update(static_cast<float>((now - finished_ * d) / d));
}

// --- RepeatForever -------------------------------------------------------------

std::shared_ptr<RepeatForever> RepeatForever::create(ActionInterval::Ptr action) {
  if (!action) return nullptr;
  return std::make_shared<RepeatForever>(std::move(action));
}

void RepeatForever::startWithTarget(Node* target) {
  Action::startWithTarget(target);
  action_->startWithTarget(target);
}

void RepeatForever::stop() {
  action_->stop();
  Action::stop();
}

void RepeatForever::step(float dt) {
  if (!target_) return;
  action_->step(dt);
  // A zero-length round runs once per frame; longer ones pass the time left
  // over into the next round, as many rounds as the frame covers.
  while (target_ && action_->isDone()) {
    // Read before the restart, which sets the elapsed time back to 0. A 0.2 s action stepped by
    // 0.5 s leaves 0.3, then 0.1, and so ends the frame halfway through its third round.
    double over = action_->getElapsed() - action_->getDuration();
    action_->stop();
    action_->startWithTarget(target_);
    if (action_->getDuration() <= 0 || over <= kSlack) return;
    action_->step(static_cast<float>(over));
  }
}

}  // namespace felt
