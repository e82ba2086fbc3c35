/*
 * Drives a Scheduler by hand and checks when timers fire, what time they are given and how they
 * behave when callbacks add or remove timers during an update. Time moves only through update,
 * called by run for equal frames or directly for uneven ones.
 */
#include "engine/scheduler.h"

#include <gtest/gtest.h>

#include <vector>

namespace felt {
namespace {

constexpr float kFrame = 1.0f / 60;

void run(Scheduler& s, int frames, float dt = kFrame) {
  for (int i = 0; i < frames; ++i) s.update(dt);
}

TEST(Scheduler, RepeatingTimerKeepsItsCadenceOverManySmallFrames) {
  Scheduler s;
  std::vector<float> fired;
  s.scheduleScriptFunc([&](float dt) { fired.push_back(dt); }, 4.0f, false);
  run(s, 240);  // exactly 4 s of 1/60 frames
  ASSERT_EQ(fired.size(), 1u);
  // The callback is given the time since its last firing, about 4 s, not the length of the frame.
  EXPECT_NEAR(fired[0], 4.0f, 1e-3);
  // Another 480 frames are 8 s, so two more firings make three.
  run(s, 240 * 2);
  EXPECT_EQ(fired.size(), 3u);
}

TEST(Scheduler, IntervalZeroFiresEveryFrameWithTheFrameTime) {
  Scheduler s;
  std::vector<float> fired;
  s.scheduleScriptFunc([&](float dt) { fired.push_back(dt); }, 0, false);
  s.update(0.02f);
  s.update(0.05f);
  EXPECT_EQ(fired, (std::vector<float>{0.02f, 0.05f}));
}

TEST(Scheduler, LongFrameFiresOnceAndKeepsTheNextFiringOnTime) {
  Scheduler s;
  int fired = 0;
  s.scheduleScriptFunc([&](float) { ++fired; }, 1.0f, false);
  // The frame spans three whole intervals but fires once, and the 0.5 s left over is kept. Adding
  // 0.4 gives 0.9, still short; adding 0.1 completes the next second.
  s.update(3.5f);  // a blocking connect froze the loop
  EXPECT_EQ(fired, 1);
  s.update(0.4f);
  EXPECT_EQ(fired, 1);
  s.update(0.1f);
  EXPECT_EQ(fired, 2);
}

TEST(Scheduler, OnceTimerFiresOnceAfterItsDelayAndIsGone) {
  Scheduler s;
  int fired = 0;
  Scheduler::Handle h = s.scheduleOnce([&](float) { ++fired; }, 0.5f);
  // 29 frames are about 0.483 s and 31 about 0.517 s, so the checks avoid frame 30, where rounding
  // would decide.
  run(s, 29);
  EXPECT_EQ(fired, 0);
  run(s, 2);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(s.isScheduled(h));
  run(s, 100);
  EXPECT_EQ(fired, 1);
}

TEST(Scheduler, TimerThatUnschedulesItselfFirstFiresExactlyOnce) {
  Scheduler s;
  int fired = 0;
  // Declared ahead of the timer so that the callback can capture it by reference and read the
  // handle assigned afterwards.
  Scheduler::Handle h = 0;
  h = s.scheduleScriptFunc(
      [&](float) {
        // The callback goes on to use its captures after this call, so they must stay alive until
        // it returns.
        s.unscheduleScriptEntry(h);
        ++fired;
      },
      0, false);
  run(s, 5);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(s.timerCount(), 0u);
}

TEST(Scheduler, TimerUnscheduledByAnEarlierOneDoesNotFireThatFrame) {
  Scheduler s;
  std::vector<int> fired;
  Scheduler::Handle second = 0;
  s.scheduleScriptFunc(
      [&](float) {
        fired.push_back(1);
        s.unscheduleScriptEntry(second);
      },
      0, false);
  // The first callback reads this handle by reference, and it is filled in before the first
  // update.
  second = s.scheduleScriptFunc([&](float) { fired.push_back(2); }, 0, false);
  run(s, 3);
  EXPECT_EQ(fired, (std::vector<int>{1, 1, 1}));
}

TEST(Scheduler, TimerScheduledDuringAnUpdateWaitsForTheNextFrame) {
  Scheduler s;
  std::vector<std::string> fired;
  bool added = false;
  s.scheduleScriptFunc(
      [&](float) {
        fired.push_back("outer");
        if (!added) {
          added = true;
          s.scheduleOnce([&](float) { fired.push_back("inner"); }, 0);
        }
      },
      0, false);
  s.update(kFrame);
  EXPECT_EQ(fired, (std::vector<std::string>{"outer"}));
  s.update(kFrame);
  // Timers fire in the order they were scheduled, so inner follows outer.
  EXPECT_EQ(fired, (std::vector<std::string>{"outer", "outer", "inner"}));
}

TEST(Scheduler, TimerScheduledAndUnscheduledInTheSameUpdateNeverFires) {
  Scheduler s;
  int fired = 0;
  s.scheduleOnce(
      [&](float) {
        Scheduler::Handle h = s.scheduleScriptFunc([&](float) { ++fired; }, 0, false);
        // A timer added during an update counts as scheduled at once, even though it cannot fire
        // yet.
        EXPECT_TRUE(s.isScheduled(h));
        s.unscheduleScriptEntry(h);
      },
      0);
  run(s, 3);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(s.timerCount(), 0u);
}

TEST(Scheduler, HandlesAreDistinctAndBadHandlesAreHarmless) {
  Scheduler s;
  Scheduler::Handle a = s.scheduleScriptFunc([](float) {}, 0, false);
  Scheduler::Handle b = s.scheduleOnce([](float) {}, 1);
  EXPECT_NE(a, 0);
  EXPECT_NE(b, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(s.scheduleScriptFunc(nullptr, 0, false), 0);
  s.unscheduleScriptEntry(0);
  s.unscheduleScriptEntry(b + 100);
  s.unscheduleScriptEntry(a);
  s.unscheduleScriptEntry(a);
  // Only b is left: the null function got handle 0 and made no timer, and removing a twice counts
  // once.
  EXPECT_EQ(s.timerCount(), 1u);
  EXPECT_TRUE(s.isScheduled(b));
}

TEST(Scheduler, PausedTimerNeitherFiresNorAdvancesUntilResumed) {
  Scheduler s;
  int fired = 0;
  Scheduler::Handle h = s.scheduleScriptFunc([&](float) { ++fired; }, 1.0f, true);
  run(s, 120);
  EXPECT_EQ(fired, 0);
  s.setEntryPaused(h, false);
  // The 120 paused frames leave no credit: 59 frames fall short of one second and the next one
  // completes it.
  run(s, 59);
  EXPECT_EQ(fired, 0);
  run(s, 1);
  EXPECT_EQ(fired, 1);
}

TEST(Scheduler, UnschedulingReleasesWhatTheCallbackHolds) {
  Scheduler s;
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  Scheduler::Handle h = s.scheduleScriptFunc([held](float) {}, 0, false);
  held.reset();
  EXPECT_FALSE(watch.expired());
  // The callback held the last reference, and it is released right here, without waiting for an
  // update.
  s.unscheduleScriptEntry(h);
  EXPECT_TRUE(watch.expired());
}

}  // namespace
}  // namespace felt
