#pragma once

#include <memory>

#include "engine/action.h"
#include "engine/geometry.h"

namespace felt {

// Moves by an offset. Moves that run at the same time on one node add up:
// each one only adds its own progress to wherever the node is now.
class MoveBy : public ActionInterval {
 public:
  static std::shared_ptr<MoveBy> create(float duration, Vec2 delta);
  MoveBy(float duration, Vec2 delta) : ActionInterval(duration), delta_(delta) {}

  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  Vec2 delta_;

 private:
  Vec2 start_;
  Vec2 previous_;
};

// Moves to a position; the offset is taken when the move starts.
class MoveTo : public MoveBy {
 public:
  static std::shared_ptr<MoveTo> create(float duration, Vec2 position);
  MoveTo(float duration, Vec2 position) : MoveBy(duration, Vec2()), end_(position) {}

  void startWithTarget(Node* target) override;

 private:
  Vec2 end_;
};

}  // namespace felt
