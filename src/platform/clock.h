#pragma once

namespace felt {

// Wall time in seconds since the epoch, with a fraction. Everything that reads
// "now" (timers, heartbeat stamps, toasts, log time stamps) reads it through
// this interface so tests can step time instead of sleeping.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

class RealClock final : public Clock {
 public:
  double now() const override;
};

// Seconds from an arbitrary start that never go back, for measuring how long
// work takes (the wall clock may jump).
class SteadyClock final : public Clock {
 public:
  double now() const override;
};

// A clock that moves only when told; the director advances it by each frame's
// dt in tests.
class ManualClock final : public Clock {
 public:
  // 2026-12-01 00:00:00 UTC: a fixed, realistic start so time texts are stable.
  static constexpr double kDefaultStart = 1796083200.0;

  explicit ManualClock(double start = kDefaultStart) : now_(start) {}
  double now() const override { return now_; }
  void advance(double seconds) { now_ += seconds; }
  void set(double seconds) { now_ = seconds; }

 private:
  double now_;
};

}  // namespace felt
