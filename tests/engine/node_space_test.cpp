/*
 * Checks the geometry and look of nodes with no director or scene, as both follow from a node's
 * own values and those of its parents. A table maps points from a turned, scaled and anchored
 * child to the world and back. Further tests cover the bounding box, hit testing, and how opacity
 * and colour pass down the tree.
 */
#include <gtest/gtest.h>

#include "engine/node.h"

namespace felt {
namespace {

struct SpaceCase {
  const char* what;
  Vec2 position;
  Vec2 anchor;
  float scaleX;
  float scaleY;
  float rotation;
  Vec2 local;     // a point in the child's space
  Vec2 expected;  // where it lands in the parent's (world) space
};

class NodeSpace : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(NodeSpace, MapsLocalPointsToWorldAndBack) {
  const SpaceCase& c = GetParam();
  Node::Ptr root = Node::create();
  root->setPosition(100, 50);
  Node::Ptr node = Node::create();
  node->setContentSize({40, 20});
  node->setPosition(c.position);
  node->setAnchorPoint(c.anchor);
  node->setScale(c.scaleX, c.scaleY);
  node->setRotation(c.rotation);
  root->addChild(node);

  Vec2 world = node->convertToWorldSpace(c.local);
  // The cases give their result in root's space. Root is neither turned nor scaled, so its
  // position is simply added.
  EXPECT_NEAR(world.x, c.expected.x + 100, 1e-3) << c.what;
  EXPECT_NEAR(world.y, c.expected.y + 50, 1e-3) << c.what;
  Vec2 back = node->convertToNodeSpace(world);
  EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.what;
  EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.what;
}

// The anchor is a fraction of the 40 by 20 content and marks the point that sits on the position
// and stays fixed under scale and turn. Scaling by 2 about (20, 10) takes (40, 20) to (20, 10) * 2
// = (40, 20) from the position. Positive rotation is clockwise with y pointing up, so a quarter
// turn sends (10, 0) to (0, -10).
INSTANTIATE_TEST_SUITE_P(
    Cases, NodeSpace,
    ::testing::Values(SpaceCase{"plain offset", {10, 10}, {0, 0}, 1, 1, 0, {5, 5}, {15, 15}},
                      SpaceCase{"centre anchor", {10, 10}, {0.5f, 0.5f}, 1, 1, 0, {20, 10}, {10, 10}},
                      SpaceCase{"scale about anchor", {0, 0}, {0.5f, 0.5f}, 2, 2, 0, {40, 20}, {40, 20}},
                      SpaceCase{"flipped x", {0, 0}, {0, 0}, -1, 1, 0, {10, 5}, {-10, 5}},
                      SpaceCase{"clockwise quarter turn", {0, 0}, {0, 0}, 1, 1, 90, {10, 0}, {0, -10}},
                      SpaceCase{"turn about centre", {20, 10}, {0.5f, 0.5f}, 1, 1, 180, {0, 0}, {40, 20}}));

TEST(NodeSpaceBox, BoundingBoxCoversTheTurnedAndScaledContent) {
  Node::Ptr node = Node::create();
  node->setContentSize({40, 20});
  node->setAnchorPoint({0.5f, 0.5f});
  node->setPosition(100, 100);
  node->setRotation(90);
  Rect box = node->getBoundingBox();
  // The quarter turn about the centre swaps the sides: 20 wide and 40 high around (100, 100), so x
  // starts at 90 and y at 80.
  EXPECT_NEAR(box.getMinX(), 90, 1e-3);
  EXPECT_NEAR(box.getMinY(), 80, 1e-3);
  EXPECT_NEAR(box.size.width, 20, 1e-3);
  EXPECT_NEAR(box.size.height, 40, 1e-3);
}

TEST(NodeSpaceBox, HitTestUsesTheContentRectangleAndACollapsedNodeIsNeverHit) {
  Node::Ptr parent = Node::create();
  parent->setPosition(200, 100);
  Node::Ptr node = Node::create();
  node->setContentSize({50, 30});
  // The node sits on its parent's origin, so in world space it covers (200, 100) to (250, 130).
  parent->addChild(node);
  EXPECT_TRUE(node->hitTest({200, 100}));  // edges count
  EXPECT_TRUE(node->hitTest({250, 130}));
  EXPECT_FALSE(node->hitTest({251, 115}));
  // A zero scale cannot be undone, so no world point maps back into the node, not even its own
  // corner.
  node->setScale(0);
  EXPECT_FALSE(node->hitTest({200, 100}));
}

TEST(NodeAppearance, OpacityAndColourCascadeOnlyFromACascadingParent) {
  Node::Ptr parent = Node::create();
  Node::Ptr child = Node::create();
  Node::Ptr grandchild = Node::create();
  parent->addChild(child);
  child->addChild(grandchild);
  parent->setOpacity(128);
  child->setOpacity(128);
  parent->setColor({255, 0, 128});
  // The parent does not cascade yet, so the child shows its own 128.
  EXPECT_EQ(child->getDisplayedOpacity(), 128);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 255, 255));
  parent->setCascadeOpacityEnabled(true);
  parent->setCascadeColorEnabled(true);
  // The two values multiply as fractions of 255: 128 * 128 / 255 is about 64.
  EXPECT_EQ(child->getDisplayedOpacity(), 64);
  EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 255);  // the child itself does not cascade
  child->setCascadeOpacityEnabled(true);
  // Its own opacity is full, so it shows what the child displays, the parent's share included.
  EXPECT_EQ(grandchild->getDisplayedOpacity(), 64);
}

}  // namespace
}  // namespace felt
