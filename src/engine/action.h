#pragma once

#include <memory>

namespace felt {

class Node;

// Something a node does over time. The node's action list owns it; the
// director's action manager steps it once per frame while the node runs.
class Action {
 public:
  using Ptr = std::shared_ptr<Action>;

  virtual ~Action() = default;

  // Begins (or begins again) on `target`; composites restart their parts.
  virtual void startWithTarget(Node* target) { target_ = target; }
  // Ends early or on completion; a stopped action no longer touches its target.
  virtual void stop() { target_ = nullptr; }
  // Advances by dt seconds.
  virtual void step(float dt) = 0;
  // Applies progress t in [0,1] (0 start, 1 end).
  virtual void update(float t) = 0;
  virtual bool isDone() const = 0;

  Node* getTarget() const { return target_; }
  int getTag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }

 protected:
  Node* target_ = nullptr;

 private:
  int tag_ = -1;
};

// An action with a known length (0 for instant ones).
class FiniteTimeAction : public Action {
 public:
  using Ptr = std::shared_ptr<FiniteTimeAction>;

  float getDuration() const { return duration_; }

 protected:
  explicit FiniteTimeAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
  float duration_;
};

// Happens at once: its whole effect is update(1).
class ActionInstant : public FiniteTimeAction {
 public:
  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override { return done_; }

 protected:
  ActionInstant() : FiniteTimeAction(0) {}

 private:
  bool done_ = false;
};

// Spreads its effect over its duration.
class ActionInterval : public FiniteTimeAction {
 public:
  using Ptr = std::shared_ptr<ActionInterval>;

  void startWithTarget(Node* target) override;
  void step(float dt) override;
  bool isDone() const override;
  double getElapsed() const { return elapsed_; }

 protected:
  explicit ActionInterval(float duration) : FiniteTimeAction(duration) {}

 private:
  double elapsed_ = 0;
  bool stepped_ = false;
};

}  // namespace felt
