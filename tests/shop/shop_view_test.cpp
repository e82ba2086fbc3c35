#include "shop/shop_view.h"

#include <gtest/gtest.h>

#include "engine/director.h"
#include "platform/clock.h"

namespace felt {
namespace {

struct ShopViewTest : ::testing::Test {
  ManualClock clock;
  Director director{clock};
  std::vector<std::string> built;
  ViewFactory factory = [this](const std::string& module) {
    built.push_back(module);
    Node::Ptr view = Node::create();
    view->setName("ShopView");
    return view;
  };
};

TEST_F(ShopViewTest, OpensOnTheNextFrameAndDetachesTheViewItReplaces) {
  Node::Ptr parent = Node::create();
  Node::Ptr lobby = Node::create();
  parent->addChild(lobby);
  showShopView(director.getScheduler(), factory, parent, lobby);
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(lobby->getParent(), parent.get());
  director.step(1.0f / 60);
  EXPECT_EQ(built, std::vector<std::string>{"lmain/shop/ShopView"});
  ASSERT_EQ(parent->getChildrenCount(), 1u);
  EXPECT_EQ(parent->getChildren()[0]->getName(), "ShopView");
  EXPECT_EQ(lobby->getParent(), nullptr);
}

TEST_F(ShopViewTest, NoParentOrAParentGoneByTheNextFrameOpensNothing) {
  showShopView(director.getScheduler(), factory, nullptr);
  Node::Ptr parent = Node::create();
  showShopView(director.getScheduler(), factory, parent);
  parent.reset();
  director.step(1.0f / 60);
  EXPECT_TRUE(built.empty());
}

TEST_F(ShopViewTest, AMissingModuleLeavesTheParentAsItWas) {
  Node::Ptr parent = Node::create();
  showShopView(
      director.getScheduler(), [](const std::string&) { return Node::Ptr(); }, parent);
  director.step(1.0f / 60);
  EXPECT_EQ(parent->getChildrenCount(), 0u);
}

}  // namespace
}  // namespace felt
