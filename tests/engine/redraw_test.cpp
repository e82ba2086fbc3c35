/*
 * Checks when the director asks for a new frame and whether touches follow the tree as it changes.
 * The redraw tests start from a scene whose first frame is already drawn, make a change, step once
 * and read needsRedraw. The touch test mixes taps with tree changes and logs which listener
 * claimed each tap.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/action_composite.h"
#include "engine/action_move.h"
#include "engine/touch_listener.h"
#include "engine_fixture.h"

namespace felt {
namespace {

using test::EngineFixture;
using test::kFrame;

// A fixture whose first frame has been drawn: nothing asks for another yet.
struct DrawnFixture : EngineFixture {
  // This initialiser runs before the constructor body, so the node is already in the scene when
  // the first frame is stepped and marked as drawn.
  Node::Ptr node = addNode(scene.get(), {10, 10}, {20, 20});
  DrawnFixture() {
    director.step(kFrame);
    director.frameDrawn();
  }
};

TEST(Redraw, EveryChangeOfWhatIsShownAsksForAFrameAndNothingElseDoes) {
  struct Case {
    std::string what;
    std::function<void(DrawnFixture&)> change;
    bool redraw;
  };
  const std::vector<Case> cases = {
      {"nothing", [](DrawnFixture&) {}, false},
      {"a timer that changes nothing",
       [](DrawnFixture& f) { f.director.getScheduler().scheduleOnce([](float) {}, 0); }, false},
      {"position", [](DrawnFixture& f) { f.node->setPosition(30, 30); }, true},
      {"scale", [](DrawnFixture& f) { f.node->setScale(2); }, true},
      {"rotation", [](DrawnFixture& f) { f.node->setRotation(5); }, true},
      {"opacity", [](DrawnFixture& f) { f.node->setOpacity(10); }, true},
      {"colour",
       [](DrawnFixture& f) {
         f.node->setColor({1, 2, 3});
       },
       true},
      {"visibility", [](DrawnFixture& f) { f.node->setVisible(false); }, true},
      {"a child added", [](DrawnFixture& f) { f.node->addChild(Node::create()); }, true},
      {"a child removed", [](DrawnFixture& f) { f.node->removeFromParent(); }, true},
      {"local z-order", [](DrawnFixture& f) { f.node->setLocalZOrder(3); }, true},
      {"global z-order", [](DrawnFixture& f) { f.node->setGlobalZOrder(3); }, true},
      {"a scene switch", [](DrawnFixture& f) { f.director.replaceScene(Scene::create("Next")); }, true},
      {"a change outside the running tree",
       [](DrawnFixture&) {
         Node::Ptr loose = Node::create();
         loose->setPosition(5, 5);
       },
       false},
  };
  for (const Case& c : cases) {
    // Each case gets its own fixture, because a request left over from one change would hide
    // whether the next one asks.
    DrawnFixture f;
    c.change(f);
    // The step also lets the zero-delay timer fire before the flag is read.
    f.director.step(kFrame);
    EXPECT_EQ(f.director.needsRedraw(), c.redraw) << c.what;
  }
}

TEST(Redraw, RunningActionsAskEveryFrameUntilTheyEnd) {
  DrawnFixture f;
  f.node->runAction(MoveBy::create(3 * kFrame, {10, 0}));
  int frames = 0;
  // Rounding may stretch the three-frame action by a frame, so the check afterwards is for at
  // least 3; the cap of 10 stops the loop if the action never ends.
  while (f.node->getNumberOfRunningActions() > 0 && frames < 10) {
    f.director.step(kFrame);
    EXPECT_TRUE(f.director.needsRedraw()) << frames;
    f.director.frameDrawn();
    ++frames;
  }
  EXPECT_GE(frames, 3);
  // The frame in which the action ended still asked for a redraw, to show the final position; only
  // this one is quiet.
  f.director.step(kFrame);
  EXPECT_FALSE(f.director.needsRedraw());
}

TEST(Redraw, TouchesSeeTheTreeAsItIsNowThoughTheyReuseTheOrder) {
  EngineFixture f;
  std::vector<std::string> heard;
  auto listen = [&heard](Node::Ptr node, std::string name) {
    auto listener = TouchListener::create();
    listener->setSwallowTouches(true);
    // The capture stores a raw pointer under the same name. A shared pointer would make the node's
    // own listener keep it alive.
    listener->onTouchBegan = [node = node.get(), name, &heard](const Touch& t) {
      if (!node->hitTest(t.getLocation())) return false;
      heard.push_back(name);
      return true;
    };
    node->addTouchListener(listener);
  };
  Node::Ptr below = f.addNode(f.scene.get(), {0, 0}, {100, 100});
  listen(below, "below");
  auto tap = [&f] {
    f.director.getTouchDispatcher().touchBegan(50, 50);
    f.director.getTouchDispatcher().touchEnded(50, 50);
  };
  tap();
  Node::Ptr above = f.addNode(f.scene.get(), {0, 0}, {100, 100});
  listen(above, "above");
  tap();
  above->setVisible(false);
  tap();
  above->setVisible(true);
  // This puts the node under its sibling again, although it was added later.
  above->setLocalZOrder(-1);
  tap();
  // A listener bound to a node already in the tree, above the others.
  Node::Ptr top = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 5);
  // The new node lies on top but has no listener yet, so the tap goes through to the one below.
  tap();
  listen(top, "top");
  tap();
  // One entry for each of the six taps: the swallowing listener on top is the only one to claim.
  EXPECT_EQ(heard, (std::vector<std::string>{"below", "above", "below", "below", "below", "top"}));
}

}  // namespace
}  // namespace felt
