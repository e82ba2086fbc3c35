/*
 * Checks how a touch travels through the dispatcher: who is asked first, who claims it and who
 * hears the later phases when nodes are hidden or removed on the way. The answer to began decides
 * the claim; claimers then get moved, ended or cancelled, and the others hear no more of that
 * touch. Most tests attach Probe listeners, which write to the log of a TouchFixture, and compare
 * that log in full. The callbacks of a Probe capture its address, so it must stay alive and in
 * place while its listener can be called.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/touch_dispatcher.h"
#include "engine/touch_listener.h"
#include "engine_fixture.h"

namespace felt {
namespace {

using test::EngineFixture;

// A listener that claims touches inside its node and logs every phase.
struct Probe {
  std::vector<std::string>& log;
  std::string name;
  TouchListener::Ptr listener = TouchListener::create();

  Probe(std::vector<std::string>& l, std::string n, Node* node, bool swallow) : log(l), name(std::move(n)) {
    listener->setSwallowTouches(swallow);
    listener->onTouchBegan = [this, node](const Touch& t) {
      // Without a node the probe claims every touch, wherever it lands.
      bool hit = !node || node->hitTest(t.getLocation());
      // Misses are logged too, so the log tells a listener that was asked and declined from one
      // that was never asked.
      log.push_back(name + (hit ? ":began" : ":miss"));
      return hit;
    };
    listener->onTouchMoved = [this](const Touch&) { log.push_back(name + ":moved"); };
    listener->onTouchEnded = [this](const Touch&) { log.push_back(name + ":ended"); };
    listener->onTouchCancelled = [this](const Touch&) { log.push_back(name + ":cancelled"); };
    // A probe without a node is not registered here; the test has to hand its listener to the
    // dispatcher.
    if (node) node->addTouchListener(listener);
  }
};

using Log = std::vector<std::string>;

struct TouchFixture : EngineFixture {
  // The director belongs to the base, which is complete before this reference is bound.
  TouchDispatcher& touch = director.getTouchDispatcher();
  Log log;
  void tap(float x, float y) {
    touch.touchBegan(x, y);
    touch.touchEnded(x, y);
  }
};

TEST(TouchDispatch, TopmostNodeAsksFirstAndASwallowingClaimStopsTheRest) {
  TouchFixture f;
  Node::Ptr bottom = f.addNode(f.scene.get(), {0, 0}, {200, 200}, 1);
  Node::Ptr top = f.addNode(f.scene.get(), {50, 50}, {100, 100}, 2);
  Probe low(f.log, "low", bottom.get(), true);
  Probe high(f.log, "high", top.get(), true);
  f.tap(60, 60);
  // The point lies in both nodes, and the log has no entry at all for low, not even a miss,
  // because the claim above swallowed the touch before low was asked.
  EXPECT_EQ(f.log, (Log{"high:began", "high:ended"}));
  f.log.clear();
  // This point is outside the upper node, which covers 50 to 150. A swallowing listener blocks
  // others only when it claims.
  f.tap(10, 10);
  EXPECT_EQ(f.log, (Log{"high:miss", "low:began", "low:ended"}));
}

TEST(TouchDispatch, NonSwallowingClaimLetsLowerListenersClaimToo) {
  TouchFixture f;
  Node::Ptr bottom = f.addNode(f.scene.get(), {0, 0}, {200, 200}, 1);
  Node::Ptr top = f.addNode(f.scene.get(), {0, 0}, {200, 200}, 2);
  Probe low(f.log, "low", bottom.get(), false);
  Probe high(f.log, "high", top.get(), false);
  f.touch.touchBegan(10, 10);
  f.touch.touchMoved(300, 300);  // claimers follow the finger anywhere
  f.touch.touchEnded(300, 300);
  // Later phases reach the claimers in the order in which they claimed.
  EXPECT_EQ(f.log, (Log{"high:began", "low:began", "high:moved", "low:moved", "high:ended", "low:ended"}));
}

TEST(TouchDispatch, GlobalZOrderDecidesWhoIsOnTop) {
  TouchFixture f;
  Node::Ptr lifted = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 1);
  Node::Ptr later = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 2);
  // The global order outweighs the local one: this node has local z 1 against 2 and is still asked
  // first.
  lifted->setGlobalZOrder(100001);
  Probe a(f.log, "lifted", lifted.get(), true);
  Probe b(f.log, "later", later.get(), true);
  f.tap(5, 5);
  EXPECT_EQ(f.log, (Log{"lifted:began", "lifted:ended"}));
}

TEST(TouchDispatch, HiddenOrDetachedNodesHearNothing) {
  TouchFixture f;
  Node::Ptr parent = f.addNode(f.scene.get(), {0, 0}, {100, 100});
  Node::Ptr child = f.addNode(parent.get(), {0, 0}, {100, 100});
  Node::Ptr loose = Node::create();
  loose->setContentSize({100, 100});
  Scene::Ptr other = Scene::create("Other");  // never run
  Node::Ptr offstage = f.addNode(other.get(), {0, 0}, {100, 100});
  Probe inChild(f.log, "child", child.get(), false);
  Probe inLoose(f.log, "loose", loose.get(), false);
  Probe inOther(f.log, "offstage", offstage.get(), false);
  // The child's own flag stays on; hiding an ancestor is enough to silence it. The other two are
  // silent because one has no parent and the other belongs to a scene that is not running.
  parent->setVisible(false);
  f.tap(5, 5);
  EXPECT_TRUE(f.log.empty());
  parent->setVisible(true);
  f.tap(5, 5);
  // Showing the parent brings back the child alone.
  EXPECT_EQ(f.log, (Log{"child:began", "child:ended"}));
}

TEST(TouchDispatch, FixedPrioritiesSitAroundTheSceneGraph) {
  TouchFixture f;
  Node::Ptr node = f.addNode(f.scene.get(), {0, 0}, {100, 100});
  Probe graph(f.log, "graph", node.get(), false);
  Probe early(f.log, "early", nullptr, false);
  Probe late(f.log, "late", nullptr, false);
  Probe zero(f.log, "zero", nullptr, false);
  // Negative priorities are asked before the scene graph and positive ones after it. Adding 5
  // before -5 shows that the number decides, not the order of registration. Zero is refused.
  EXPECT_TRUE(f.touch.addListenerWithFixedPriority(late.listener, 5));
  EXPECT_TRUE(f.touch.addListenerWithFixedPriority(early.listener, -5));
  EXPECT_FALSE(f.touch.addListenerWithFixedPriority(zero.listener, 0));
  EXPECT_FALSE(f.touch.addListenerWithFixedPriority(graph.listener, 3));  // bound to a node
  f.touch.touchBegan(5, 5);
  EXPECT_EQ(f.log, (Log{"early:began", "graph:began", "late:began"}));
  // This listener has already claimed the touch, but removal in the middle still costs it the
  // ended phase.
  f.touch.removeListener(late.listener);
  f.touch.touchEnded(5, 5);
  EXPECT_EQ(f.log, (Log{"early:began", "graph:began", "late:began", "early:ended", "graph:ended"}));
}

TEST(TouchDispatch, ListenerThatRemovesItsNodeOnTouchIsSafeAndHearsNoMore) {
  TouchFixture f;
  Node::Ptr under = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 1);
  Probe below(f.log, "below", under.get(), true);
  std::weak_ptr<Node> watch;
  {
    // An error panel: the first touch takes it away.
    Node::Ptr panel = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 9999);
    auto listener = TouchListener::create();
    listener->setSwallowTouches(true);
    // The raw pointer keeps the listener from owning its node, so the scene is the only owner once
    // the block ends.
    Node* raw = panel.get();
    listener->onTouchBegan = [&, raw](const Touch&) {
      f.log.push_back("panel:began");
      // The panel leaves the tree while its own callback is still running.
      raw->removeFromParent();
      // The claim still counts after the removal: it swallows the touch, so below is not asked,
      // while the removed listener gets no ended.
      return true;
    };
    listener->onTouchEnded = [&](const Touch&) { f.log.push_back("panel:ended"); };
    panel->addTouchListener(listener);
    watch = panel;
  }
  f.tap(5, 5);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(f.log, (Log{"panel:began"}));
  f.tap(5, 5);
  EXPECT_EQ(f.log, (Log{"panel:began", "below:began", "below:ended"}));
}

TEST(TouchDispatch, HandlerThatHidesALowerNodeKeepsItOutOfThatTouch) {
  TouchFixture f;
  Node::Ptr lower = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 1);
  Node::Ptr upper = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 2);
  Probe below(f.log, "below", lower.get(), false);
  auto listener = TouchListener::create();
  listener->onTouchBegan = [&](const Touch&) {
    // The upper node is asked first, so the lower one is hidden before its turn. Its visibility
    // has to be looked at when that turn comes, not once at the start of the touch.
    lower->setVisible(false);
    // Declining lets the touch travel on, so only the hiding can keep the lower probe silent.
    return false;
  };
  upper->addTouchListener(listener);
  f.tap(5, 5);
  EXPECT_TRUE(f.log.empty());
}

TEST(TouchDispatch, NewTouchCancelsAnUnfinishedOneAndDisabledListenersAreSkipped) {
  TouchFixture f;
  Node::Ptr a = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 1);
  Node::Ptr b = f.addNode(f.scene.get(), {0, 0}, {100, 100}, 2);
  Probe pa(f.log, "a", a.get(), false);
  Probe pb(f.log, "b", b.get(), false);
  f.touch.touchBegan(5, 5);
  pb.listener->setEnabled(false);
  // The first touch never ended, so its claimers are cancelled before the new one starts. The
  // disabled b still gets that cancel, which closes the touch it had claimed, but is not asked
  // about the new one.
  f.touch.touchBegan(6, 6);
  EXPECT_EQ(f.log, (Log{"b:began", "a:began", "b:cancelled", "a:cancelled", "a:began"}));
  EXPECT_TRUE(f.touch.isTouchDown());
  f.touch.touchCancelled(6, 6);
  EXPECT_FALSE(f.touch.isTouchDown());
  f.touch.touchMoved(7, 7);  // no touch down: nobody hears it
  f.touch.touchEnded(7, 7);
  EXPECT_EQ(f.log.back(), "a:cancelled");
}

TEST(TouchDispatch, TouchKnowsWhereItStartedAndHowFarItMoved) {
  TouchFixture f;
  Node::Ptr node = f.addNode(f.scene.get(), {0, 0}, {100, 100});
  std::vector<Vec2> deltas;
  Vec2 start;
  auto listener = TouchListener::create();
  // Without this claim the listener would get neither moved nor ended.
  listener->onTouchBegan = [](const Touch&) { return true; };
  listener->onTouchMoved = [&](const Touch& t) { deltas.push_back(t.getDelta()); };
  listener->onTouchEnded = [&](const Touch& t) { start = t.getStartLocation(); };
  node->addTouchListener(listener);
  f.touch.touchBegan(10, 10);
  f.touch.touchMoved(15, 12);
  f.touch.touchMoved(25, 12);
  f.touch.touchEnded(25, 12);
  // Each delta is measured from the previous point, not from the start: (15,12) less (10,10) is
  // (5,2), and (25,12) less (15,12) is (10,0).
  EXPECT_EQ(deltas, (std::vector<Vec2>{{5, 2}, {10, 0}}));
  EXPECT_EQ(start, Vec2(10, 10));
}

}  // namespace
}  // namespace felt
