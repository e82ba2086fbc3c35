/*
 * Exercises a tree of nodes: the order of children and drawing, refused insertions, lookup,
 * lifecycle events, removal and timers. Tests of structure alone build loose nodes and compare
 * names, while tests of events or time put nodes into the running scene of an EngineFixture and
 * advance it with frames(). Handlers and timers append to local vectors or counters, and event
 * sequences are compared whole, so a missing, extra or misplaced event fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/node.h"
#include "engine_fixture.h"

namespace felt {
namespace {

using test::EngineFixture;
using test::kFrame;
using test::recordEvents;

Node::Ptr named(const std::string& name) {
  Node::Ptr n = Node::create();
  n->setName(name);
  return n;
}

std::vector<std::string> names(const std::vector<Node*>& nodes) {
  std::vector<std::string> out;
  for (Node* n : nodes) out.push_back(n->getName());
  return out;
}

std::vector<std::string> childNames(const Node& parent) {
  std::vector<std::string> out;
  for (const auto& c : parent.getChildren()) out.push_back(c->getName());
  return out;
}

TEST(NodeTree, ChildrenSortByLocalZAndKeepInsertionOrderAmongEquals) {
  Node::Ptr root = named("root");
  root->addChild(named("a"), 1);
  root->addChild(named("b"), 0);
  root->addChild(named("c"), 1);
  root->addChild(named("d"), -1);
  // Ascending local z gives -1, 0, 1, 1; a and c share 1 and stay in the order they were added.
  EXPECT_EQ(childNames(*root), (std::vector<std::string>{"d", "b", "a", "c"}));
  // The value is the one a already had, yet the call still moves it behind c, so setting an equal
  // z is not a no-op.
  root->getChildByName("a")->setLocalZOrder(1);  // re-placed after its equals
  EXPECT_EQ(childNames(*root), (std::vector<std::string>{"d", "b", "c", "a"}));
  root->addChild(named("keypad"), 99999999999);  // beyond 32 bits: still on top
  root->addChild(named("popup"), 9998);
  EXPECT_EQ(childNames(*root), (std::vector<std::string>{"d", "b", "c", "a", "popup", "keypad"}));
}

TEST(NodeTree, DrawOrderPutsNegativeChildrenFirstSkipsHiddenAndHonoursGlobalZ) {
  Node::Ptr root = named("root");
  Node::Ptr a = named("a");
  root->addChild(a, 1);
  a->addChild(named("a-below"), -5);
  a->addChild(named("a-above"), 5);
  root->addChild(named("under"), -1);
  Node::Ptr hidden = named("hidden");
  hidden->addChild(named("hidden-child"));
  hidden->setVisible(false);
  root->addChild(hidden, 2);
  std::vector<Node*> order;
  root->collectDrawOrder(order);
  // Each node draws its negative-z children, then itself, then its other children. For root that
  // gives under, root, then the subtree of a by the same rule. Hiding a node drops its whole
  // subtree, so hidden-child is missing although its own flag was never changed.
  EXPECT_EQ(names(order), (std::vector<std::string>{"under", "root", "a-below", "a", "a-above"}));

  root->getChildByName("under")->setGlobalZOrder(10);
  a->getChildByName("a-below")->setGlobalZOrder(10);
  a->getChildByName("a-above")->setGlobalZOrder(-3);
  hidden->setGlobalZOrder(20);  // hidden stays out whatever its order
  // The vector still holds the five earlier entries; the expected result is again five names, so
  // the call replaces old contents and does not append.
  root->collectDrawOrder(order);
  // Global z decides first and the tree walk breaks ties: a-above at -3, then root and a, which
  // were left alone, then under and a-below, both at 10, in the order the walk meets them.
  EXPECT_EQ(names(order), (std::vector<std::string>{"a-above", "root", "a", "under", "a-below"}));
}

TEST(NodeTree, RefusesChildrenThatWouldBreakTheTree) {
  Node::Ptr root = Node::create();
  Node::Ptr child = Node::create();
  Node::Ptr grandchild = Node::create();
  ASSERT_TRUE(root->addChild(child));
  ASSERT_TRUE(child->addChild(grandchild));
  EXPECT_FALSE(root->addChild(nullptr));
  EXPECT_FALSE(root->addChild(root));
  // The root sits two levels above grandchild, so looking at the direct parent alone would not
  // find this loop. A refused add must not apply the name argument either.
  EXPECT_FALSE(grandchild->addChild(root, 0, "renamed"));  // a cycle
  EXPECT_EQ(root->getName(), "");
  EXPECT_FALSE(root->addChild(grandchild));  // already has a parent
  // The refused add leaves the existing parent link as it was.
  EXPECT_EQ(grandchild->getParent(), child.get());
  EXPECT_EQ(root->getChildrenCount(), 1u);
}

TEST(NodeTree, NamesAndTagsFindDirectChildrenFirstInDrawOrder) {
  Node::Ptr root = Node::create();
  Node::Ptr later = Node::create();
  Node::Ptr earlier = Node::create();
  root->addChild(later, 5, "Message");
  root->addChild(earlier, 1, "Message");
  later->setTag(3);
  Node::Ptr deep = Node::create();
  earlier->addChild(deep, 0, "deep");
  // Two children share the name; later was added first but has z 5, so the one with z 1 wins.
  EXPECT_EQ(root->getChildByName("Message"), earlier.get());
  // The node named deep is a grandchild of root, and the search does not descend.
  EXPECT_EQ(root->getChildByName("deep"), nullptr);
  EXPECT_EQ(root->getChildByTag(3), later.get());
}

TEST(NodeTree, ChildAddedToARunningParentEntersAndFinishesItsTransition) {
  std::vector<std::string> log;  // outlives the fixture, which still reports on teardown
  EngineFixture f;
  Node::Ptr child = Node::create();
  Node::Ptr grandchild = Node::create();
  child->addChild(grandchild);
  recordEvents(*child, "child", log);
  recordEvents(*grandchild, "grand", log);
  // The handlers are attached before this call because adding to a running parent sends the events
  // at once, with no frame in between.
  f.scene->addChild(child);
  EXPECT_TRUE(child->isRunning());
  EXPECT_TRUE(grandchild->isRunning());
  // In each phase the child is told before its parent, and the whole subtree has entered before
  // any node hears that the transition finished.
  EXPECT_EQ(log, (std::vector<std::string>{"grand:enter", "child:enter", "grand:enterTransitionFinish",
                                           "child:enterTransitionFinish"}));
}

TEST(NodeTree, RemovalWithCleanupEndsLifeWithoutCleanupKeepsIt) {
  std::vector<std::string> log;  // outlives the fixture, which still reports on teardown
  EngineFixture f;
  Node::Ptr kept = Node::create();
  Node::Ptr dropped = Node::create();
  f.scene->addChild(kept);
  f.scene->addChild(dropped);
  // Recording begins after both nodes were added, so their enter events do not show up in the log.
  recordEvents(*kept, "kept", log);
  recordEvents(*dropped, "dropped", log);
  LifeWatch watch = dropped->lifeWatch();

  kept->removeFromParent(false);
  dropped->removeFromParent();
  EXPECT_EQ(log,
            (std::vector<std::string>{"kept:exitTransitionStart", "kept:exit", "dropped:exitTransitionStart",
                                      "dropped:exit", "dropped:cleanup"}));
  EXPECT_FALSE(kept->isDestroyed());
  EXPECT_TRUE(dropped->isDestroyed());
  // The local pointer still owns the object here, so being destroyed means that cleanup has run,
  // not that the memory is released.
  EXPECT_TRUE(watch.destroyed());
  EXPECT_EQ(kept->getParent(), nullptr);
  EXPECT_FALSE(kept->isRunning());
  EXPECT_EQ(f.scene->getChildrenCount(), 0u);
}

TEST(NodeTree, AParentlessNodeIgnoresRemoval) {
  Node::Ptr loose = Node::create();
  // Removal with cleanup is the default, but without a parent it stops before the cleanup, and the
  // node stays usable.
  loose->removeFromParent();
  EXPECT_FALSE(loose->isDestroyed());
}

TEST(NodeTree, CleanupDropsTheScriptHandlerSoCapturesDoNotLeak) {
  EngineFixture f;
  std::weak_ptr<Node> watch;
  {
    Node::Ptr node = Node::create();
    // The node owns the handler and the handler owns the node. This cycle keeps the node alive
    // until cleanup drops the handler.
    node->registerScriptHandler([node](const std::string&) {});  // a script holding its own view
    f.scene->addChild(node);
    watch = node;
  }
  f.scene->removeAllChildren();
  EXPECT_TRUE(watch.expired());
}

TEST(NodeTree, HandlersMayRemoveNodesWhileEventsTravel) {
  EngineFixture f;
  Node::Ptr parent = Node::create();
  Node::Ptr first = Node::create();
  Node::Ptr second = Node::create();
  parent->addChild(first);
  parent->addChild(second);
  f.scene->addChild(parent);
  // On exit, the first child throws out its sibling and the parent itself.
  first->registerScriptHandler([&](const std::string& e) {
    // The handler hears the other events too, and exitTransitionStart arrives earlier, so it has
    // to wait for the one it wants.
    if (e != "exit") return;
    second->removeFromParent();
    // This empties the child list while the parent's own removal is still under way, and it takes
    // out the very node whose handler is running.
    parent->removeAllChildren();
  });
  parent->removeFromParent();
  EXPECT_TRUE(parent->isDestroyed());
  EXPECT_TRUE(second->isDestroyed());
  EXPECT_FALSE(second->isRunning());
  EXPECT_EQ(parent->getChildrenCount(), 0u);
}

// Records the lifecycle hooks and adds up the time passed to update. The vector is public so that
// a script handler can write into it too, which puts hooks and script events into one sequence.
class CountingNode : public Node {
 public:
  std::vector<std::string> hooks;
  float updated = 0;

  void update(float dt) override { updated += dt; }

 protected:
  void onEnter() override { hooks.push_back("onEnter"); }
  void onExit() override { hooks.push_back("onExit"); }
  void onCleanup() override { hooks.push_back("onCleanup"); }
};

TEST(NodeTree, SubclassHooksRunBeforeTheScriptHandler) {
  EngineFixture f;
  auto node = std::make_shared<CountingNode>();
  // The shared pointer is captured by reference, so the handler does not become another owner of
  // its node.
  node->registerScriptHandler([&](const std::string& e) { node->hooks.push_back("script:" + e); });
  f.scene->addChild(node);
  node->removeFromParent();
  // The two transition events have script entries only, because CountingNode overrides no hook for
  // them.
  EXPECT_EQ(node->hooks, (std::vector<std::string>{"onEnter", "script:enter", "script:enterTransitionFinish",
                                                   "script:exitTransitionStart", "onExit", "script:exit",
                                                   "onCleanup", "script:cleanup"}));
}

TEST(NodeTree, NodeTimersRunOnlyWhileRunningAndEndWithCleanup) {
  EngineFixture f;
  auto node = std::make_shared<CountingNode>();
  int ticks = 0;
  int once = 0;
  node->schedule([&](float) { ++ticks; }, 0.5f, "tick");
  node->scheduleOnce([&](float) { ++once; }, 0, "once");
  node->scheduleUpdate();
  f.frames(60);
  EXPECT_EQ(ticks, 0);  // not in the scene yet

  f.scene->addChild(node);
  f.frames(60);
  // Sixty frames make about one second, which is two intervals of 0.5 s. The sixty frames before
  // the node joined the scene count for nothing.
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(once, 1);
  EXPECT_NEAR(node->updated, 1.0f, 1e-4);
  EXPECT_FALSE(node->isScheduled("once"));

  node->removeFromParent(false);
  f.frames(60);
  EXPECT_EQ(ticks, 2);
  // Removal without cleanup kept the timers, so another 30 frames, half a second, bring the third
  // tick.
  f.scene->addChild(node);
  f.frames(30);
  EXPECT_EQ(ticks, 3);

  std::size_t before = f.director.getScheduler().timerCount();
  node->removeFromParent();
  // The two that go are the tick timer and the per-frame update; the one-shot timer had already
  // ended by firing.
  EXPECT_EQ(f.director.getScheduler().timerCount(), before - 2);
  EXPECT_FALSE(node->isScheduled("tick"));
  f.frames(60);
  EXPECT_EQ(ticks, 3);
}

TEST(NodeTree, RescheduledKeyReplacesTheOldTimerAndATimerMayRemoveItsNode) {
  EngineFixture f;
  Node::Ptr node = Node::create();
  f.scene->addChild(node);
  std::vector<std::string> fired;
  node->schedule([&](float) { fired.push_back("old"); }, 0, "k");
  node->schedule([&](float) { fired.push_back("new"); }, 0, "k");
  // Interval 0 fires on every frame, so a surviving first timer would show up after this single
  // one.
  f.frames(1);
  EXPECT_EQ(fired, (std::vector<std::string>{"new"}));

  std::weak_ptr<Node> watch = node;
  Node* raw = node.get();
  // The raw pointer adds no owner, so the callback ends the life of its own node while it is still
  // running. Using the same key also replaces the timer that wrote to the vector.
  node->schedule([raw](float) { raw->removeFromParent(); }, 0, "k");
  node.reset();  // the scene is the only owner now
  f.frames(2);
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(f.director.getScheduler().timerCount(), 0u);
}

TEST(NodeTree, UserDataKeepsAScriptValue) {
  Node::Ptr node = Node::create();
  Value data = Value::table();
  data.set("id", 42);
  node->setUserData(data);
  EXPECT_EQ(node->getUserData(), data);
}

}  // namespace
}  // namespace felt
