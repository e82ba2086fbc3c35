#pragma once

#include <memory>
#include <vector>

#include "engine/action.h"

namespace felt {

// Waits.
class DelayTime : public ActionInterval {
 public:
  static std::shared_ptr<DelayTime> create(float duration);
  explicit DelayTime(float duration) : ActionInterval(duration) {}
  void update(float) override {}
};

// Runs its parts one after another; each part starts when the one before it
// ends, so relative parts begin from where the earlier ones left the node.
// Null parts are skipped.
class Sequence : public ActionInterval {
 public:
  static std::shared_ptr<Sequence> create(std::vector<FiniteTimeAction::Ptr> actions);
  template <typename... A>
  static std::shared_ptr<Sequence> create(std::shared_ptr<A>... actions) {
    return create(std::vector<FiniteTimeAction::Ptr>{std::move(actions)...});
  }
  explicit Sequence(std::vector<FiniteTimeAction::Ptr> actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction::Ptr> actions_;
  std::vector<double> starts_;
  std::size_t current_ = 0;
  bool currentStarted_ = false;
};

// Runs its parts together; lasts as long as the longest.
class Spawn : public ActionInterval {
 public:
  static std::shared_ptr<Spawn> create(std::vector<FiniteTimeAction::Ptr> actions);
  template <typename... A>
  static std::shared_ptr<Spawn> create(std::shared_ptr<A>... actions) {
    return create(std::vector<FiniteTimeAction::Ptr>{std::move(actions)...});
  }
  explicit Spawn(std::vector<FiniteTimeAction::Ptr> actions);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  std::vector<FiniteTimeAction::Ptr> actions_;
  std::vector<bool> finished_;
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
 public:
  static std::shared_ptr<Repeat> create(FiniteTimeAction::Ptr action, unsigned times);
  Repeat(FiniteTimeAction::Ptr action, unsigned times);

  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;

 private:
  FiniteTimeAction::Ptr action_;
  unsigned times_;
  unsigned finished_ = 0;
  bool innerStarted_ = false;
};

// Runs an action again and again until stopped; time left over at the end
// of one round carries into the next.
class RepeatForever : public Action {
 public:
  static std::shared_ptr<RepeatForever> create(ActionInterval::Ptr action);
  explicit RepeatForever(ActionInterval::Ptr action) : action_(std::move(action)) {}

  void startWithTarget(Node* target) override;
  void stop() override;
  void step(float dt) override;
  void update(float) override {}
  bool isDone() const override { return false; }

 private:
  ActionInterval::Ptr action_;
};

}  // namespace felt
