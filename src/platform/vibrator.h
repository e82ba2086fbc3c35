#pragma once

namespace felt {

class NativeBridge;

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

// The phone's vibrator behind the host activity's "vibrate" (seconds as a
// float). A host without the method leaves the device still.
class HostVibrator final : public Vibrator {
 public:
  static constexpr const char* kMethod = "vibrate";
  explicit HostVibrator(NativeBridge& bridge) : bridge_(bridge) {}
  void vibrate(double seconds) override;

 private:
  NativeBridge& bridge_;
};

}  // namespace felt
