/*
 * Computes eased progress with powers and cubics, without clamping t or the result.
 */
#include "engine/easing.h"

#include <cmath>

namespace felt::easing {

namespace {
// The customary overshoot: about 10% past the end.
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

float easeIn(float t, float rate) {
  return std::pow(t, rate);
}

float easeOut(float t, float rate) {
  return rate == 0 ? 1.0f : std::pow(t, 1.0f / rate);
}

float backIn(float t) {
  return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot);
}

// The mirror image of backIn: backOut(t) equals 1 - backIn(1 - t), hence the shift by 1.
float backOut(float t) {
  t -= 1;
  return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

}  // namespace felt::easing
