#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "app/shell.h"
#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// A headless shell on a manual clock whose console the tests read.
struct ErrorRouting : ::testing::Test {
  static ShellConfig configFor(const test::TempDir& dir, std::ostringstream& console) {
    ShellConfig config;
    config.resourceRoot = dir.dir();
    config.writablePath = dir.dir();
    config.manualClock = true;
    config.console = &console;
    return config;
  }
  test::TempDir dir;
  std::ostringstream console;
  Shell shell{configFor(dir, console)};
};

// An exception escaping a timer reaches the error trap, and the frame and
// the timers after it go on.
TEST_F(ErrorRouting, AThrowingTimerReachesTheTrapAndTheLoopGoesOn) {
  Scheduler& scheduler = shell.director.getScheduler();
  int later = 0;
  scheduler.scheduleOnce([](float) { throw std::runtime_error("boom in a timer"); }, 0);
  scheduler.scheduleScriptFunc([&later](float) { ++later; }, 0, false);
  shell.director.step(1.0f / 60);
  shell.director.step(1.0f / 60);
  EXPECT_EQ(later, 2);
  EXPECT_NE(console.str().find("boom in a timer"), std::string::npos);
}

// An action callback or a node event that throws no longer ends the run:
// the trap reports it and the frame, and the ones after it, go on.
TEST_F(ErrorRouting, AThrowingActionCallbackAndNodeEventReachTheTrap) {
  Scene::Ptr scene = Scene::create("Test");
  scene->registerScriptHandler([](const std::string& event) {
    if (event == "enter") throw std::runtime_error("boom in a node event");
  });
  int after = 0;
  scene->runAction(Sequence::create({CallFunc::create([] { throw std::runtime_error("boom in an action"); }),
                                     CallFunc::create([&after] { ++after; })}));
  shell.director.replaceScene(scene);
  for (int i = 0; i < 4; ++i) shell.director.step(1.0f / 60);
  EXPECT_EQ(shell.director.getRunningScene(), scene.get());
  EXPECT_EQ(after, 1);
  EXPECT_EQ(shell.errorTrap.trapCount(), 2u);
  EXPECT_NE(console.str().find("boom in a node event"), std::string::npos);
  EXPECT_NE(console.str().find("boom in an action"), std::string::npos);
}

}  // namespace
}  // namespace felt
