#pragma once

#include <functional>
#include <memory>

#include "engine/action.h"
#include "engine/geometry.h"

namespace felt {

// Calls a function once.
class CallFunc : public ActionInstant {
 public:
  static std::shared_ptr<CallFunc> create(std::function<void()> callback);
  explicit CallFunc(std::function<void()> callback) : callback_(std::move(callback)) {}
  void update(float t) override;

 private:
  std::function<void()> callback_;
};

// Puts the target at a position.
class Place : public ActionInstant {
 public:
  static std::shared_ptr<Place> create(Vec2 position);
  explicit Place(Vec2 position) : position_(position) {}
  void update(float t) override;

 private:
  Vec2 position_;
};

// Detaches the target from its parent (with clean-up by default, which also
// ends the target's other actions).
class RemoveSelf : public ActionInstant {
 public:
  static std::shared_ptr<RemoveSelf> create(bool cleanup = true);
  explicit RemoveSelf(bool cleanup) : cleanup_(cleanup) {}
  void update(float t) override;

 private:
  bool cleanup_;
};

}  // namespace felt
