#pragma once

#include <cstdint>
#include <memory>

#include "engine/action.h"

namespace felt {

// Changes opacity from the node's current value to `opacity`.
class FadeTo : public ActionInterval {
 public:
  static std::shared_ptr<FadeTo> create(float duration, std::uint8_t opacity);
  FadeTo(float duration, std::uint8_t opacity) : ActionInterval(duration), end_(opacity) {}

  void startWithTarget(Node* target) override;
  void update(float t) override;

 private:
  std::uint8_t end_;
  std::uint8_t start_ = 255;
};

// Fades to fully opaque.
class FadeIn : public FadeTo {
 public:
  static std::shared_ptr<FadeIn> create(float duration);
  explicit FadeIn(float duration) : FadeTo(duration, 255) {}
};

// Fades to fully transparent.
class FadeOut : public FadeTo {
 public:
  static std::shared_ptr<FadeOut> create(float duration);
  explicit FadeOut(float duration) : FadeTo(duration, 0) {}
};

}  // namespace felt
