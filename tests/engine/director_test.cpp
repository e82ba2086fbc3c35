/*
 * Checks how the Director runs frames: when a scene switch takes effect, the order of work within
 * a step, and how loop time and the frame count move. A scene handed over is only kept as pending,
 * and the next step switches to it, then runs timers, then actions. Most tests use EngineFixture,
 * whose first scene is already running; those on tracing and runFor build their own director to
 * count from zero.
 */
#include "engine/director.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/trace.h"
#include "engine/action_composite.h"
#include "engine/action_instant.h"
#include "engine_fixture.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

using test::EngineFixture;
using test::kFrame;
using test::recordEvents;

TEST(Director, ReplacedSceneKeepsRunningUntilTheNextFrame) {
  EngineFixture f;
  Scene::Ptr next = Scene::create("CCLoginScene");
  f.director.replaceScene(next);
  // Asking for the switch leaves the old scene in place, so code still running in this frame keeps
  // a live scene under it.
  EXPECT_EQ(f.director.getRunningScene(), f.scene.get());
  EXPECT_TRUE(f.director.isSceneChangePending());
  EXPECT_TRUE(f.scene->isRunning());
  f.director.step(kFrame);
  EXPECT_EQ(f.director.getRunningScene(), next.get());
  EXPECT_FALSE(f.director.isSceneChangePending());
  EXPECT_FALSE(f.scene->isRunning());
  EXPECT_TRUE(next->isRunning());
}

TEST(Director, SwitchSendsTheOldSceneOutBeforeTheNewOneComesIn) {
  std::vector<std::string> log;  // outlives the fixture, which still reports on teardown
  EngineFixture f;
  Node::Ptr child = Node::create();
  f.scene->addChild(child);
  recordEvents(*f.scene, "old", log);
  recordEvents(*child, "child", log);
  Scene::Ptr next = Scene::create("CCMainScene");
  recordEvents(*next, "new", log);
  f.director.replaceScene(next);
  f.director.step(kFrame);
  // Both exit events reach the child before its parent, cleanup reaches the parent first, and the
  // new scene enters only when the old one is done.
  EXPECT_EQ(log, (std::vector<std::string>{"child:exitTransitionStart", "old:exitTransitionStart",
                                           "child:exit", "old:exit", "old:cleanup", "child:cleanup",
                                           "new:enter", "new:enterTransitionFinish"}));
  // f.scene and child still hold references here: destroyed means cleaned up, not freed.
  EXPECT_TRUE(f.scene->isDestroyed());
  EXPECT_TRUE(child->isDestroyed());
}

TEST(Director, LastReplacementBeforeAFrameWinsAndBadScenesAreIgnored) {
  EngineFixture f;
  Scene::Ptr first = Scene::create("A");
  Scene::Ptr second = Scene::create("B");
  f.director.replaceScene(first);
  f.director.replaceScene(second);
  // Must not wipe out the pending second scene.
  f.director.replaceScene(nullptr);
  f.director.step(kFrame);
  EXPECT_EQ(f.director.getRunningScene(), second.get());
  EXPECT_FALSE(first->isRunning());

  f.director.replaceScene(second);  // already running: must not clean itself up
  f.director.step(kFrame);
  EXPECT_TRUE(second->isRunning());
  EXPECT_FALSE(second->isDestroyed());
}

TEST(Director, StepRunsSceneSwitchThenTimersThenActions) {
  EngineFixture f;
  std::vector<std::string> order;
  Scene::Ptr next = Scene::create("Next");
  next->registerScriptHandler([&](const std::string& e) {
    if (e == "enter") order.push_back("scene");
  });
  f.director.getScheduler().scheduleOnce([&](float) { order.push_back("timer"); }, 0);
  // Given to a scene that is not running yet, so it waits and then runs in the same step that
  // brings the scene in.
  next->runAction(CallFunc::create([&] { order.push_back("action"); }));
  f.director.replaceScene(next);
  f.director.step(kFrame);
  EXPECT_EQ(order, (std::vector<std::string>{"scene", "timer", "action"}));
}

TEST(Director, ManualClockAndLoopTimeFollowTheFrames) {
  EngineFixture f;
  double start = f.clock.now();
  // The fixture has already made one step, so frames are counted from here and not from 0.
  std::uint64_t frames = f.director.getTotalFrames();
  f.frames(90);
  EXPECT_NEAR(f.clock.now() - start, 1.5, 1e-4);
  EXPECT_NEAR(f.director.getTotalTime(), 1.5, 1e-4);
  EXPECT_EQ(f.director.getTotalFrames(), frames + 90);
  f.director.step(-1);  // a clock that went backwards moves nothing
  EXPECT_NEAR(f.clock.now() - start, 1.5, 1e-4);
}

TEST(Director, DeferredTimerLandsOnTheSceneThatRunsOneFrameLater) {
  EngineFixture f;
  Scene::Ptr next = Scene::create("CCLoginScene");
  f.director.replaceScene(next);
  // What the error trap does: an interval-0 timer that unschedules itself
  // first, then builds its panel on whatever scene runs then.
  Scheduler& scheduler = f.director.getScheduler();
  // Declared before the callback, which captures it by reference. The handle is assigned when
  // scheduling returns, before a step can fire the timer.
  Scheduler::Handle h = 0;
  Node::Ptr panel = Node::create();
  h = scheduler.scheduleScriptFunc(
      [&](float) {
        scheduler.unscheduleScriptEntry(h);
        f.director.getRunningScene()->addChild(panel, 9999);
      },
      0, false);
  f.director.step(kFrame);
  // The switch comes before the timers in the step, so the callback already finds the new scene.
  EXPECT_EQ(panel->getParent(), next.get());
  EXPECT_TRUE(panel->isRunning());
  f.frames(3);
  // Three more frames add no second panel: the timer did unschedule itself from within its own
  // callback.
  EXPECT_EQ(next->getChildrenCount(), 1u);
}

TEST(Director, FrameAskedForFromInsideAFrameIsIgnored) {
  EngineFixture f;
  int ticks = 0;
  f.director.getScheduler().scheduleScriptFunc(
      [&](float) {
        ++ticks;
        // Were this to run as a frame of its own, both the ticks and the frame count would go past
        // 3.
        f.director.step(kFrame);
      },
      0, false);
  std::uint64_t frames = f.director.getTotalFrames();
  f.frames(3);
  EXPECT_EQ(ticks, 3);
  EXPECT_EQ(f.director.getTotalFrames(), frames + 3);
}

TEST(Director, NewSceneTakesTheWindowSizeAndDesignSizeIsTheDefault) {
  EngineFixture f;
  EXPECT_EQ(f.director.getWinSize(), Size(1334, 750));
  EXPECT_EQ(f.scene->getContentSize(), Size(1334, 750));
  // Changed before the new scene runs, so it must come up with the swapped size.
  f.director.setWinSize({750, 1334});
  Scene::Ptr next = Scene::create("Portrait");
  f.director.replaceScene(next);
  f.director.step(kFrame);
  EXPECT_EQ(next->getContentSize(), Size(750, 1334));
}

TEST(Director, TracesEachSceneThatStartsRunning) {
  test::TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("run.trace")));
  ManualClock clock;
  Director director(clock, &trace);
  // Set after the director exists, since it reads the director's loop time. The stamps thus depend
  // only on the steps made and can be compared as text.
  trace.setTimeSource([&] { return director.getTotalTime(); });
  director.runWithScene(Scene::create("FirstScene"));
  // Loop time moves before the switch is made, so the first scene is stamped 0.500 and not 0.
  director.step(0.5f);
  director.replaceScene(Scene::create("UpdateScene"));
  director.step(0.25f);
  // Closed before reading, so that the whole trace is in the file.
  trace.close();
  EXPECT_EQ(dir.read("run.trace"),
            "{\"t\":0.500,\"kind\":\"scene\",\"name\":\"FirstScene\"}\n"
            "{\"t\":0.750,\"kind\":\"scene\",\"name\":\"UpdateScene\"}\n");
}

TEST(Director, RunForStepsWholeFramesOnAManualClockAndStopsWhenAsked) {
  ManualClock clock;
  Director director(clock);
  double start = clock.now();
  int calls = 0;
  // The callback's answer says whether to go on. This one is true each time, so the full second
  // runs as 60 frames.
  director.runFor(Director::Seconds{1.0}, [&] { return ++calls > 0; });
  EXPECT_EQ(calls, 60);
  EXPECT_NEAR(clock.now() - start, 1.0, 1e-4);
  calls = 0;
  // False on the fourth call, which ends the run with 4 of its 10 frames; together with the 60
  // before, that makes 64.
  director.runFor(Director::Frames{10}, [&] { return ++calls < 4; });
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(director.getTotalFrames(), 64u);
}

TEST(Director, DestroyingTheDirectorCleansUpTheRunningScene) {
  // The watch and the log stand outside the block because the events come while the fixture is
  // being torn down.
  LifeWatch watch;
  std::vector<std::string> log;
  {
    EngineFixture f;
    Node::Ptr node = Node::create();
    f.scene->addChild(node);
    // A live timer and an endless action, so that the teardown has something to clear.
    node->schedule([](float) {}, 0, "tick");
    node->runAction(RepeatForever::create(DelayTime::create(1)));
    watch = node->lifeWatch();
    // Registered after the node entered the scene, so the log holds only the events of leaving.
    recordEvents(*node, "node", log);
  }
  EXPECT_TRUE(watch.destroyed());
  EXPECT_EQ(log, (std::vector<std::string>{"node:exitTransitionStart", "node:exit", "node:cleanup"}));
}

}  // namespace
}  // namespace felt
