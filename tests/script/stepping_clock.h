#pragma once

#include "platform/clock.h"

namespace felt::test {

// Moves a millisecond each time it is read: handed to the script host's time
// budget, a runaway call ends after a known number of looks, with no sleeping
// and no real time involved.
class SteppingClock final : public Clock {
 public:
  double now() const override { return t_ += 0.001; }

 private:
  mutable double t_ = 0;
};

}  // namespace felt::test
