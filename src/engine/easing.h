#pragma once

namespace felt::easing {

// Progress curves: t in [0,1] to eased progress (0 at 0, 1 at 1).

// t^rate: slow start for rate > 1.
float easeIn(float t, float rate);
// t^(1/rate): fast start for rate > 1.
float easeOut(float t, float rate);
// Pulls back below 0 first, then runs to 1.
float backIn(float t);
// Overshoots past 1, then settles at 1.
float backOut(float t);

}  // namespace felt::easing
