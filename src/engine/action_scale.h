#pragma once

#include <memory>

#include "engine/action.h"

namespace felt {

// Scales to a value (per axis when given two).
class ScaleTo : public ActionInterval {
 public:
  static std::shared_ptr<ScaleTo> create(float duration, float scale);
  static std::shared_ptr<ScaleTo> create(float duration, float scaleX, float scaleY);
  ScaleTo(float duration, float scaleX, float scaleY)
      : ActionInterval(duration), endX_(scaleX), endY_(scaleY) {}

  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  float startX_ = 1, startY_ = 1;
  float endX_, endY_;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
 public:
  static std::shared_ptr<ScaleBy> create(float duration, float scale);
  static std::shared_ptr<ScaleBy> create(float duration, float scaleX, float scaleY);
  ScaleBy(float duration, float scaleX, float scaleY)
      : ScaleTo(duration, scaleX, scaleY), byX_(scaleX), byY_(scaleY) {}

  void startWithTarget(Node* target) override;

 private:
  float byX_, byY_;
};

}  // namespace felt
