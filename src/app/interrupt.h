#pragma once

namespace felt {

// Ctrl-C (SIGINT) and SIGTERM during a run: the first asks the loop to end
// between frames, so the trace, screenshots and console are written as at
// any end; a second one ends the program at once, as it would without this.
class InterruptRequests {
 public:
  InterruptRequests();
  ~InterruptRequests();
  InterruptRequests(const InterruptRequests&) = delete;
  InterruptRequests& operator=(const InterruptRequests&) = delete;

  static bool requested();
};

}  // namespace felt
