#include "app/run_watchdog.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace felt {

double RunWatchdog::overrunSeconds() {
  if (const char* text = std::getenv("FELT_OVERRUN_SECONDS")) {
    char* end = nullptr;
    const double seconds = std::strtod(text, &end);
    if (end != text && *end == '\0' && seconds > 0 && seconds < 86400) return seconds;
  }
  return kDefaultOverrunSeconds;
}

RunWatchdog::RunWatchdog(double seconds) {
  const double overrun = overrunSeconds();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + overrun);
  thread_ = std::thread([this, seconds, overrun, deadline] {
    std::unique_lock lock(mutex_);
    if (stopped_.wait_until(lock, deadline, [this] { return stop_; })) return;
    // The main thread is stuck inside a frame: nothing of it can be flushed
    // safely from here, so only this line is written.
    std::fprintf(
        stderr, "felt: the run did not end within %g s of its %g seconds (a frame never returned); stopped\n",
        overrun, seconds);
    std::fflush(stderr);
    std::_Exit(kExitCode);
  });
}

RunWatchdog::~RunWatchdog() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  stopped_.notify_all();
  thread_.join();
}

}  // namespace felt
