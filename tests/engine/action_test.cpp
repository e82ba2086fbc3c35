/*
 * Runs actions on nodes under a director with a manual clock, where 30 frames make half a second
 * and 60 a whole one. A table of cases checks single actions at their middle and end; the tests
 * after it cover sequences, repeats, pausing, stopping and removal while actions run. The last
 * tests check the easing curves, first as plain functions and then through actions that use them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action_composite.h"
#include "engine/action_ease.h"
#include "engine/action_fade.h"
#include "engine/action_instant.h"
#include "engine/action_move.h"
#include "engine/action_rotate.h"
#include "engine/action_scale.h"
#include "engine/easing.h"
#include "engine_fixture.h"

namespace felt {
namespace {

using test::EngineFixture;
using test::kFrame;

// The properties the table compares. The braces in the cases fill them in this order, so a new
// field has to be added to snap and to each case as well.
struct Snapshot {
  float x, y, scaleX, scaleY, rotation;
  int opacity;
};

Snapshot snap(const Node& n) {
  return {n.getPositionX(), n.getPositionY(), n.getScaleX(), n.getScaleY(), n.getRotation(), n.getOpacity()};
}

// make builds the action inside the running test, because the table itself is filled while tests
// are being registered, before an engine exists.
struct ActionCase {
  const char* what;
  std::function<Action::Ptr()> make;
  Snapshot halfway;  // after 0.5 s of a 1 s action
  Snapshot end;
};

class ActionTiming : public ::testing::TestWithParam<ActionCase> {};

// Every node starts at (100, 100), scale 2, rotation 10, opacity 200.
TEST_P(ActionTiming, ReachesHalfwayAndEndValues) {
  const ActionCase& c = GetParam();
  EngineFixture f;
  Node::Ptr node = Node::create();
  node->setPosition(100, 100);
  node->setScale(2);
  node->setRotation(10);
  node->setOpacity(200);
  f.scene->addChild(node);
  // The node needs its start values before this, since the relative actions and the fades count
  // from them.
  node->runAction(c.make());
  f.frames(30);
  Snapshot h = snap(*node);
  // Halfway values rest on a sum of 30 rounded frame times, so they get some room. The end values
  // below are held to float precision, because a finished action must land on its target and not
  // on the sum.
  EXPECT_NEAR(h.x, c.halfway.x, 1e-2) << c.what;
  EXPECT_NEAR(h.y, c.halfway.y, 1e-2) << c.what;
  EXPECT_NEAR(h.scaleX, c.halfway.scaleX, 1e-3) << c.what;
  EXPECT_NEAR(h.scaleY, c.halfway.scaleY, 1e-3) << c.what;
  EXPECT_NEAR(h.rotation, c.halfway.rotation, 1e-2) << c.what;
  // Opacity is a whole number, so a halfway value such as 227.5 may go either way.
  EXPECT_NEAR(h.opacity, c.halfway.opacity, 1) << c.what;
  f.frames(30);
  Snapshot e = snap(*node);
  EXPECT_FLOAT_EQ(e.x, c.end.x) << c.what;
  EXPECT_FLOAT_EQ(e.y, c.end.y) << c.what;
  EXPECT_FLOAT_EQ(e.scaleX, c.end.scaleX) << c.what;
  EXPECT_FLOAT_EQ(e.scaleY, c.end.scaleY) << c.what;
  EXPECT_FLOAT_EQ(e.rotation, c.end.rotation) << c.what;
  EXPECT_EQ(e.opacity, c.end.opacity) << c.what;
  // A finished action must be gone by the frame that completes it, not linger for another.
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << c.what;
}

// Halfway values follow from the common start. ScaleBy 3 multiplies, so 2 goes to 6 and passes 4;
// RotateBy 90 goes from 10 to 100 and passes 55; FadeIn goes from the present 200 to 255, not from
// 0, and passes 227.5.
INSTANTIATE_TEST_SUITE_P(
    Cases, ActionTiming,
    ::testing::Values(
        ActionCase{"MoveTo",
                   [] {
                     return MoveTo::create(1, {200, 0});
                   },
                   {150, 50, 2, 2, 10, 200},
                   {200, 0, 2, 2, 10, 200}},
        ActionCase{"MoveBy",
                   [] {
                     // Relative to the start: half of (-40, 20) added to (100, 100) gives (80,
                     // 110).
                     return MoveBy::create(1, {-40, 20});
                   },
                   {80, 110, 2, 2, 10, 200},
                   {60, 120, 2, 2, 10, 200}},
        ActionCase{"ScaleTo",
                   [] { return ScaleTo::create(1, 1); },
                   {100, 100, 1.5f, 1.5f, 10, 200},
                   {100, 100, 1, 1, 10, 200}},
        ActionCase{"ScaleTo per axis",
                   [] { return ScaleTo::create(1, -2, 4); },
                   {100, 100, 0, 3, 10, 200},
                   {100, 100, -2, 4, 10, 200}},
        ActionCase{"ScaleBy",
                   [] { return ScaleBy::create(1, 3); },
                   {100, 100, 4, 4, 10, 200},
                   {100, 100, 6, 6, 10, 200}},
        ActionCase{"RotateBy",
                   [] { return RotateBy::create(1, 90); },
                   {100, 100, 2, 2, 55, 200},
                   {100, 100, 2, 2, 100, 200}},
        ActionCase{"FadeTo",
                   [] { return FadeTo::create(1, 100); },
                   {100, 100, 2, 2, 10, 150},
                   {100, 100, 2, 2, 10, 100}},
        ActionCase{
            "FadeIn", [] { return FadeIn::create(1); }, {100, 100, 2, 2, 10, 228}, {100, 100, 2, 2, 10, 255}},
        ActionCase{
            "FadeOut", [] { return FadeOut::create(1); }, {100, 100, 2, 2, 10, 100}, {100, 100, 2, 2, 10, 0}},
        ActionCase{"Place inside a sequence",
                   [] {
                     // The delay is still running at 0.5 s, so the node has not moved; Place then
                     // acts at once when 0.75 s is reached.
                     return Sequence::create(DelayTime::create(0.75f), Place::create({1, 2}));
                   },
                   {100, 100, 2, 2, 10, 200},
                   {1, 2, 2, 2, 10, 200}},
        ActionCase{"Spawn",
                   [] {
                     // Both parts start together and the spawn lasts as long as the longer one:
                     // the move is complete at 0.5 s while the fade from 200 has only reached 100.
                     return Spawn::create(MoveBy::create(0.5f, {10, 0}), FadeTo::create(1, 0));
                   },
                   {110, 100, 2, 2, 10, 100},
                   {110, 100, 2, 2, 10, 0}},
        ActionCase{"EaseIn rate 2 on MoveBy",
                   [] {
                     // Rate 2 squares the progress, so half the time gives a quarter of the way:
                     // 100 + 0.25 * 100 = 125.
                     return EaseIn::create(MoveBy::create(1, {100, 0}), 2);
                   },
                   {125, 100, 2, 2, 10, 200},
                   {200, 100, 2, 2, 10, 200}}));

TEST(Actions, SequencePartsStartWhereTheEarlierPartsLeftTheNode) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  std::vector<Vec2> seen;
  // MoveBy must take its start when its turn comes. Had it been read when the sequence began, the
  // second callback would not see (100, 50).
  node->runAction(Sequence::create(
      MoveTo::create(0.5f, {100, 0}), CallFunc::create([&] { seen.push_back(node->getPosition()); }),
      MoveBy::create(0.5f, {0, 50}), CallFunc::create([&] { seen.push_back(node->getPosition()); })));
  f.frames(60);
  // Stops the test before seen is indexed if a callback did not run.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], Vec2(100, 0));
  EXPECT_EQ(seen[1], Vec2(100, 50));
}

TEST(Actions, DelayedCallFiresOnTheFrameItsTimeIsReached) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  int calls = 0;
  node->runAction(Sequence::create(DelayTime::create(3), CallFunc::create([&] { ++calls; })));
  // 179 frames are just short of 3 s. The 180th must count as 3 s even though 1/60 is not exact in
  // a float.
  f.frames(179);
  EXPECT_EQ(calls, 0);
  f.frames(1);
  EXPECT_EQ(calls, 1);
}

TEST(Actions, ActionStartedInsideAFrameCountsFromThatFrame) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  // A timer with interval 0 fires on the next step, so the move begins in the middle of a frame.
  f.director.getScheduler().scheduleOnce([&](float) { node->runAction(MoveBy::create(1, {60, 0})); }, 0);
  f.frames(1);  // the timer starts the move in this frame's timer phase
  // Actions run after timers in a step, but the new move gets none of this frame's time; 1/60 s of
  // it would already show as x = 1.
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
  f.frames(30);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  f.frames(30);
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(Actions, MovesRunningTogetherAddUp) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  node->setPosition(50, 50);
  f.scene->addChild(node);
  // Two relative paths at once, as a shake does: one horizontal, one vertical.
  node->runAction(Sequence::create(MoveBy::create(0.03f, {-6, 0}), MoveBy::create(0.03f, {6, 0}),
                                   MoveBy::create(0.03f, {6, 0}), MoveBy::create(0.03f, {-6, 0})));
  node->runAction(Sequence::create(MoveBy::create(0.03f, {0, 6}), MoveBy::create(0.03f, {0, -6}),
                                   MoveBy::create(0.03f, {0, -6}), MoveBy::create(0.03f, {0, 6})));
  f.director.step(0.03f);
  // One step of 0.03 s finishes the first leg of each path: 50 - 6 = 44 and 50 + 6 = 56. Each move
  // has to add its own change to the node's position; writing back a whole position from its own
  // start would undo the other path.
  EXPECT_NEAR(node->getPositionX(), 44, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 56, 1e-3);
  f.frames(3, 0.03f);
  // The other three legs bring each path back, as -6 + 6 + 6 - 6 = 0.
  EXPECT_NEAR(node->getPositionX(), 50, 1e-3);
  EXPECT_NEAR(node->getPositionY(), 50, 1e-3);
}

TEST(Actions, RepeatRunsItsActionTheGivenNumberOfTimes) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  int calls = 0;
  // Three rounds of 0.25 s end at 0.75 s, and each starts from where the last one left the node,
  // giving 30.
  node->runAction(Repeat::create(MoveBy::create(0.25f, {10, 0}), 3));
  // The repeated action takes no time, so the count alone must end it.
  node->runAction(Repeat::create(CallFunc::create([&] { ++calls; }), 4));
  f.frames(60);
  EXPECT_FLOAT_EQ(node->getPositionX(), 30);
  EXPECT_EQ(calls, 4);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST(Actions, RepeatForeverCarriesLeftoverTimeIntoTheNextRound) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  int rounds = 0;
  node->runAction(
      RepeatForever::create(Sequence::create(DelayTime::create(1), CallFunc::create([&] { ++rounds; }))));
  // One long step holds two whole rounds and half a second more. That half must be kept, or the
  // next 0.5 s would not complete the third round.
  f.director.step(2.5f);
  EXPECT_EQ(rounds, 2);
  f.director.step(0.5f);
  EXPECT_EQ(rounds, 3);
  // 600 frames are 10 s and add ten rounds to the three.
  f.frames(600);
  EXPECT_EQ(rounds, 13);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
}

TEST(Actions, RemoveSelfEndsTheNodeAndTheRestOfTheSequence) {
  EngineFixture f;
  // Holds no reference, so it can tell whether the node's memory was really released.
  std::weak_ptr<Node> watch;
  int after = 0;
  {
    Node::Ptr node = Node::create();
    f.scene->addChild(node);
    node->runAction(
        Sequence::create(FadeOut::create(0.5f), RemoveSelf::create(), CallFunc::create([&] { ++after; })));
    // A second, endless action on the same node: it too must go with the node, or the manager
    // would still list a target.
    node->runAction(RepeatForever::create(RotateBy::create(1, 360)));
    watch = node;
  }
  // The fade takes 30 frames; one more leaves room for the removal.
  f.frames(31);
  EXPECT_TRUE(watch.expired());  // the scene held the last reference
  EXPECT_EQ(after, 0);
  EXPECT_EQ(f.director.getActionManager().targetCount(), 0u);
  EXPECT_EQ(f.scene->getChildrenCount(), 0u);
}

TEST(Actions, CallbackMayStopAllActionsOfItsNode) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  int later = 0;
  node->runAction(MoveBy::create(10, {100, 0}));
  // Stops everything from inside the very sequence that is running. The callback after it is due
  // at the same moment and must not run.
  node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { node->stopAllActions(); }),
                                   CallFunc::create([&] { ++later; })));
  f.frames(60);
  EXPECT_EQ(later, 0);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  // The move had gone some way before it was stopped. It must stay there, neither going on nor
  // jumping back.
  float x = node->getPositionX();
  f.frames(10);
  EXPECT_FLOAT_EQ(node->getPositionX(), x);
}

TEST(Actions, ActionsOfANodeOutsideTheSceneWaitForIt) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  node->runAction(MoveBy::create(1, {60, 0}));
  f.frames(30);
  // The half second spent outside the scene is not counted, so the move begins from 0 once the
  // node is added.
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
  f.scene->addChild(node);
  f.frames(30);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  node->removeFromParent(false);  // paused, not ended
  f.frames(30);
  EXPECT_NEAR(node->getPositionX(), 30, 1e-3);
  EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
  f.scene->addChild(node);
  f.frames(30);
  // The move takes up again at 30 and does its second half; the time away is not made up for.
  EXPECT_FLOAT_EQ(node->getPositionX(), 60);
}

TEST(Actions, StopByHandleAndByTag) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  // runAction hands back the action it was given, which serves as the handle for stopAction.
  Action::Ptr move = node->runAction(MoveBy::create(1, {60, 0}));
  Action::Ptr turn = RotateBy::create(1, 90);
  turn->setTag(7);
  node->runAction(turn);
  EXPECT_EQ(node->getActionByTag(7), turn);
  node->stopAction(move);
  node->stopActionByTag(7);
  // Running a null action must do nothing, so the count below stays 0.
  node->runAction(nullptr);
  EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
  f.frames(60);
  EXPECT_FLOAT_EQ(node->getPositionX(), 0);
  EXPECT_FLOAT_EQ(node->getRotation(), 0);
}

TEST(Easing, CurvesStartAtZeroEndAtOneAndBackCurvesOvershoot) {
  struct Curve {
    const char* name;
    std::function<float(float)> f;
    float atHalf;
  };
  // easeIn raises the time to the rate and easeOut to 1 / rate: 0.5 squared is 0.25, the root of
  // 0.5 is 0.70711, and rate 0.2 gives 0.5 to the fifth, 0.03125. The back curves leave the range
  // 0 to 1 on the way, below it for backIn and above it for backOut.
  std::vector<Curve> curves = {
      {"easeIn 2", [](float t) { return easing::easeIn(t, 2); }, 0.25f},
      {"easeOut 2", [](float t) { return easing::easeOut(t, 2); }, 0.70711f},
      {"easeOut 0.2", [](float t) { return easing::easeOut(t, 0.2f); }, 0.03125f},
      {"backIn", easing::backIn, -0.0877f},
      {"backOut", easing::backOut, 1.0877f},
  };
  for (const auto& c : curves) {
    EXPECT_NEAR(c.f(0), 0, 1e-5) << c.name;
    EXPECT_NEAR(c.f(1), 1, 1e-5) << c.name;
    EXPECT_NEAR(c.f(0.5f), c.atHalf, 1e-3) << c.name;
  }
}

TEST(Easing, BackOutPopupOvershootsThenSettlesOnTheTarget) {
  EngineFixture f;
  Node::Ptr panel = Node::create();
  f.scene->addChild(panel);
  panel->setScale(0);
  panel->runAction(EaseBackOut::create(ScaleTo::create(0.2f, 1)));
  float peak = 0;
  // 12 frames make the 0.2 s of the popup. Stepping singly catches the peak, which is over by the
  // last frame.
  for (int i = 0; i < 12; ++i) {
    f.director.step(kFrame);
    peak = std::max(peak, panel->getScale());
  }
  EXPECT_GT(peak, 1.05f);
  EXPECT_FLOAT_EQ(panel->getScale(), 1);

  // Back-in first pulls below the start; from 0 that must clamp, not wrap.
  panel->setOpacity(0);
  panel->runAction(EaseBackIn::create(FadeTo::create(0.3f, 255)));
  // 3 of 18 frames is a sixth of the way, where the back-in curve is still below zero and asks for
  // a negative opacity.
  f.frames(3);
  EXPECT_EQ(panel->getOpacity(), 0);
  f.frames(15);
  EXPECT_EQ(panel->getOpacity(), 255);
}

}  // namespace
}  // namespace felt
