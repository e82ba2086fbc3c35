#pragma once

namespace felt {

// The device's vibrator. Phone hosts implement it over their platform call;
// the desktop has none.
class Vibrator {
 public:
  virtual ~Vibrator() = default;
  virtual void vibrate(double seconds) = 0;
};

class DesktopVibrator final : public Vibrator {
 public:
  void vibrate(double) override {}
};

}  // namespace felt
