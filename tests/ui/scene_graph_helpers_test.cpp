/*
 * Checks the helpers that work directly on the node tree: the layer stack, lookup by name, global
 * draw order, world position and effective visibility. Most tests share a fixture with a running
 * scene and build small trees by hand, so the expected result can be read off the tree. One test
 * builds a director without a scene, to cover layers that have nowhere to attach.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/director.h"
#include "platform/clock.h"
#include "ui/layer_stack.h"
#include "ui/node_queries.h"

namespace felt {
namespace {

class SceneGraphHelpers : public ::testing::Test {
 protected:
  SceneGraphHelpers() : director(clock) {
    director.runWithScene(Scene::create("CCMainScene"));
    // A step of zero length processes a frame without moving time, before any test asks for the
    // running scene.
    director.step(0);
  }

  Node::Ptr named(const std::string& name) {
    Node::Ptr n = Node::create();
    n->setName(name);
    return n;
  }

  // The order of these members matters: the director is built from the clock and the stack from
  // the director, and members are initialised in the order of declaration.
  ManualClock clock;
  Director director;
  LayerStack stack{director};
};

TEST_F(SceneGraphHelpers, PopOnEmptyStackChangesNothing) {
  stack.popLayer();
  EXPECT_TRUE(stack.empty());
  EXPECT_EQ(director.getRunningScene()->getChildrenCount(), 0u);
}

TEST_F(SceneGraphHelpers, LayerStackHidesAndShowsTheLayerBelow) {
  Node::Ptr a = named("A"), b = named("B"), c = named("C");
  stack.pushLayer(a);
  // With true the layer below stays visible. The push of c leaves the flag out and so hides b
  // until c is popped.
  stack.pushLayer(b, true);
  EXPECT_TRUE(a->isVisible());
  stack.pushLayer(c);
  EXPECT_FALSE(b->isVisible());
  EXPECT_EQ(c->getParent(), director.getRunningScene());
  EXPECT_EQ(c->getLocalZOrder(), 1);

  stack.popLayer();
  EXPECT_TRUE(b->isVisible());
  EXPECT_EQ(c->getParent(), nullptr);
  // The test still holds c, so this checks that popping destroys the layer explicitly instead of
  // leaving it to the last reference.
  EXPECT_TRUE(c->isDestroyed());
  stack.popLayer();
  EXPECT_TRUE(a->isVisible());
  EXPECT_EQ(stack.size(), 1u);
}

TEST_F(SceneGraphHelpers, LayerGoesUnderTheGivenRootAtTheGivenOrder) {
  Node::Ptr root = named("root");
  director.getRunningScene()->addChild(root);
  Node::Ptr layer = named("layer");
  stack.pushLayer(layer, false, root.get(), 7);
  EXPECT_EQ(layer->getParent(), root.get());
  EXPECT_EQ(layer->getLocalZOrder(), 7);
}

TEST(LayerStackWithoutScene, KeepsAnUnattachedLayerAndStillDestroysIt) {
  ManualClock clock;
  Director director(clock);
  LayerStack stack(director);
  Node::Ptr layer = Node::create();
  bool destroyed = false;
  // With no running scene and no root given, the layer is stacked but gets no parent. Popping must
  // run the destroy callback all the same.
  stack.pushLayer(layer, false, nullptr, 1, [&] { destroyed = true; });
  EXPECT_EQ(stack.size(), 1u);
  EXPECT_EQ(layer->getParent(), nullptr);
  stack.popLayer();
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(stack.empty());
}

TEST_F(SceneGraphHelpers, SeekFindsTheRootFirstThenPreOrder) {
  Node::Ptr root = named("x");
  EXPECT_EQ(seekNodeByName(root.get(), "x"), root.get());

  Node::Ptr tree = named("tree");
  Node::Ptr first = named("branch");
  Node::Ptr deep = named("leaf");
  Node::Ptr second = named("leaf");
  tree->addChild(first);
  first->addChild(deep);
  tree->addChild(second);
  // Depth-first order enters "branch" before its sibling, so the deeper leaf wins. A
  // level-by-level search would return the second one.
  EXPECT_EQ(seekNodeByName(tree.get(), "leaf"), deep.get());
  EXPECT_EQ(seekNodeByName(tree.get(), "none"), nullptr);
  EXPECT_EQ(seekNodeByName(nullptr, "leaf"), nullptr);
  EXPECT_EQ(seekNodeByName(tree.get(), ""), nullptr);
}

TEST_F(SceneGraphHelpers, GlobalZOrdersReachEveryDescendantButNotTheNode) {
  Node::Ptr node = Node::create(), child = Node::create(), grandchild = Node::create();
  node->addChild(child);
  child->addChild(grandchild);
  // The value goes to the descendants only, so a node without children is left unchanged.
  setGlobalZOrders(node.get(), 42);
  EXPECT_EQ(node->getGlobalZOrder(), 0);
  EXPECT_EQ(child->getGlobalZOrder(), 42);
  EXPECT_EQ(grandchild->getGlobalZOrder(), 42);

  Node::Ptr lone = Node::create();
  setGlobalZOrders(lone.get(), 5);
  EXPECT_EQ(lone->getGlobalZOrder(), 0);
  setGlobalZOrders(nullptr, 5);
}

TEST_F(SceneGraphHelpers, WorldPosCorrectsByParentAnchorsBelowTheTop) {
  Node::Ptr top = Node::create();
  top->setPosition(100, 50);
  top->setContentSize(Size(200, 100));
  top->setAnchorPoint(Vec2(0.5f, 0.5f));
  top->setScale(3);  // scale is not taken into account
  director.getRunningScene()->addChild(top);
  EXPECT_EQ(getWorldPos(*top), Vec2(100, 50));

  Node::Ptr inner = Node::create();
  inner->setPosition(10, 20);
  top->addChild(inner);
  // Each parent's position is added and its anchor offset, anchor times size, is taken off. For x
  // that is 100 + 10 - 0.5 * 200 = 10, for y 50 + 20 - 0.5 * 100 = 20.
  EXPECT_EQ(getWorldPos(*inner), Vec2(100 + 10 - 100, 50 + 20 - 50));

  Node::Ptr orphan = Node::create();
  orphan->setPosition(7, 8);
  EXPECT_EQ(getWorldPos(*orphan), Vec2(7, 8));
}

TEST_F(SceneGraphHelpers, DisplayVisibilityFollowsEveryAncestor) {
  Node::Ptr outer = Node::create(), inner = Node::create();
  outer->addChild(inner);
  director.getRunningScene()->addChild(outer);
  EXPECT_TRUE(isDisplayVisible(inner.get()));
  outer->setVisible(false);
  // The inner node's own flag is untouched; the hidden ancestor alone makes the answer false. A
  // null node counts as visible.
  EXPECT_FALSE(isDisplayVisible(inner.get()));
  EXPECT_TRUE(isDisplayVisible(nullptr));
}

}  // namespace
}  // namespace felt
