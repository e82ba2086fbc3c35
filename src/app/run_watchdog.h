#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace felt {

// Ends the process when a run outlives its time limit by far. The loop ends a
// run between frames, so a frame that never returns (a call that hangs, a
// loop that never ends) would hold a pipeline for ever; a thread of its own
// notices, says so on standard error and exits with kExitCode.
class RunWatchdog {
 public:
  static constexpr int kExitCode = 3;
  // Longer than the longest wait a frame may make (a 7-second blocking
  // connect); FELT_OVERRUN_SECONDS sets another.
  static constexpr double kDefaultOverrunSeconds = 10;

  // Watches from now: the process ends at `seconds` plus the overrun unless
  // destroyed first.
  explicit RunWatchdog(double seconds);
  ~RunWatchdog();
  RunWatchdog(const RunWatchdog&) = delete;
  RunWatchdog& operator=(const RunWatchdog&) = delete;

  // The overrun of this process: FELT_OVERRUN_SECONDS when it is a positive
  // number, else the default.
  static double overrunSeconds();

 private:
  std::mutex mutex_;
  std::condition_variable stopped_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace felt
