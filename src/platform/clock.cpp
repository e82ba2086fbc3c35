/*
 * Reads the system's wall and steady clocks as seconds in a double, so fractions of a second are
 * kept.
 */
#include "platform/clock.h"

#include <chrono>

namespace felt {

double RealClock::now() const {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

double SteadyClock::now() const {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace felt
