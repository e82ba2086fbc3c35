/*
 * Shows toasts in a simulated scene and checks their lifetime, stacking, background and wrapping.
 * The helpers find toasts by node name among the scene's direct children, then pick out the
 * background by type and the label by name. Tests move time with the rig and look again, since a
 * toast removes itself and a pointer to it is good only while it is shown.
 */
#include "ui/toast.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/widgets/scale9_sprite.h"
#include "engine/widgets/text.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

using test::UiRig;

// Keeps the order of the scene's children, which lets a test treat the last entry as the newest
// toast.
std::vector<Node*> toasts(Scene& scene) {
  std::vector<Node*> out;
  for (const auto& child : scene.getChildren()) {
    if (child->getName() == "Message") out.push_back(child.get());
  }
  return out;
}

Scale9Sprite* backgroundOf(Node* toast) {
  for (const auto& child : toast->getChildren()) {
    if (auto* bg = dynamic_cast<Scale9Sprite*>(child.get())) return bg;
  }
  return nullptr;
}

// Null if the child is missing or is not a Text.
Text* textOf(Node* toast) {
  return dynamic_cast<Text*>(toast->getChildByName("labContent"));
}

TEST(Toast, StaysThreeSecondsThenFadesForHalfASecond) {
  UiRig rig;
  Messageage(rig.ui, "Balance updated");
  ASSERT_EQ(toasts(rig.scene()).size(), 1u);
  Node* toast = toasts(rig.scene())[0];
  EXPECT_EQ(toast->getPosition(), rig.gt.winCenter);

  // The checks fall at 2.95 s, still opaque, at 3.25 s, halfway through the fade, and at 3.55 s,
  // just after the end at 3.5 s.
  rig.run(2.95);
  EXPECT_EQ(textOf(toast)->getDisplayedOpacity(), 255);
  rig.run(0.3);
  ASSERT_EQ(toasts(rig.scene()).size(), 1u);
  EXPECT_LT(textOf(toast)->getDisplayedOpacity(), 255);
  EXPECT_GT(textOf(toast)->getDisplayedOpacity(), 0);
  rig.run(0.3);
  EXPECT_TRUE(toasts(rig.scene()).empty());
}

TEST(Toast, ShowsOneToastPerTextAndStacksDifferentTexts) {
  UiRig rig;
  Messageage(rig.ui, "");
  EXPECT_TRUE(toasts(rig.scene()).empty());

  Messageage(rig.ui, "Saved");
  rig.run(1);
  // The first toast is only 1 s old and still showing, so the same text adds no second one.
  Messageage(rig.ui, "Saved");
  EXPECT_EQ(toasts(rig.scene()).size(), 1u);

  Messageage(rig.ui, "Network slow");
  auto shown = toasts(rig.scene());
  ASSERT_EQ(shown.size(), 2u);
  // The newer background must lie above the older text, otherwise the two toasts would mix on
  // screen. Both stay below 100001, the global order of the loading overlay.
  EXPECT_GT(backgroundOf(shown[1])->getGlobalZOrder(), textOf(shown[0])->getGlobalZOrder());
  EXPECT_GT(textOf(shown[1])->getGlobalZOrder(), backgroundOf(shown[1])->getGlobalZOrder());
  EXPECT_LT(textOf(shown[1])->getGlobalZOrder(), 100001);
}

TEST(Toast, BackgroundFollowsTheSceneAndTheByteLength) {
  struct Case {
    const char* scene;
    const char* image;
  };
  for (const Case& c :
       {Case{"CCLoginScene", "login/common_img_ts1.png"}, Case{"CCMainScene", "login/common_img_ts1.png"},
        Case{"CCRummyScene", "login/common_img_ts2.png"}}) {
    UiRig rig(c.scene);
    Messageage(rig.ui, "abcdefghij");
    Scale9Sprite* bg = backgroundOf(toasts(rig.scene())[0]);
    ASSERT_NE(bg, nullptr) << c.scene;
    EXPECT_EQ(bg->getSpriteFrame()->texture->key(), c.image) << c.scene;
    // Ten bytes at 13 each plus 70 give the width of 200.
    EXPECT_EQ(bg->getContentSize(), Size(200, 60)) << c.scene;
  }
}

TEST(Toast, WrapsInsideACappedWidthInPortrait) {
  UiRig rig;
  rig.gt.screen_portrait = true;
  Messageage(rig.ui, std::string(100, 'a'));
  Node* toast = toasts(rig.scene())[0];
  EXPECT_EQ(toast->getPosition(), Vec2(rig.gt.winCenter.y, rig.gt.winCenter.x));
  // The turned screen is as wide as winSize.height, so the cap is taken from the height. The label
  // is 70 narrower than its background.
  const float width = 0.95f * rig.gt.winSize.height;
  EXPECT_FLOAT_EQ(backgroundOf(toast)->getContentSize().width, width);
  EXPECT_EQ(backgroundOf(toast)->getContentSize().height, 120);
  EXPECT_FLOAT_EQ(textOf(toast)->getContentSize().width, width - 70);
  EXPECT_GT(textOf(toast)->getVirtualRenderer()->getStringNumLines(), 1);
}

TEST(Toast, DelayedToastAppearsLaterForTheDefaultTime) {
  UiRig rig;
  delayMessageText(rig.ui, 0.8f, "Reconnecting");
  rig.run(0.75);
  EXPECT_TRUE(toasts(rig.scene()).empty());
  rig.run(0.1);
  ASSERT_EQ(toasts(rig.scene()).size(), 1u);
  EXPECT_EQ(textOf(toasts(rig.scene())[0])->getString(), "Reconnecting");
  // By now 4.4 s have passed, just beyond the 0.8 s delay plus 3.5 s of display and fade.
  rig.run(3.55);
  EXPECT_TRUE(toasts(rig.scene()).empty());
}

}  // namespace
}  // namespace felt
