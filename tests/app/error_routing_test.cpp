#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "app/shell.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// An exception escaping a timer reaches the error trap, and the frame and
// the timers after it go on.
TEST(ErrorRouting, AThrowingTimerReachesTheTrapAndTheLoopGoesOn) {
  test::TempDir dir;
  std::ostringstream console;
  ShellConfig config;
  config.resourceRoot = dir.dir();
  config.writablePath = dir.dir();
  config.manualClock = true;
  config.console = &console;
  Shell shell(config);
  Scheduler& scheduler = shell.director.getScheduler();
  int later = 0;
  scheduler.scheduleOnce([](float) { throw std::runtime_error("boom in a timer"); }, 0);
  scheduler.scheduleScriptFunc([&later](float) { ++later; }, 0, false);
  shell.director.step(1.0f / 60);
  shell.director.step(1.0f / 60);
  EXPECT_EQ(later, 2);
  EXPECT_NE(console.str().find("boom in a timer"), std::string::npos);
}

}  // namespace
}  // namespace felt
