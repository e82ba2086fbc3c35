#pragma once

#include <memory>

#include "engine/action.h"

namespace felt {

// Turns by an angle in degrees (clockwise for positive angles).
class RotateBy : public ActionInterval {
 public:
  static std::shared_ptr<RotateBy> create(float duration, float deltaAngle);
  RotateBy(float duration, float deltaAngle) : ActionInterval(duration), delta_(deltaAngle) {}

  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  float delta_;
  float start_ = 0;
};

}  // namespace felt
