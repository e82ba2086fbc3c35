/*
 * Checks the loading overlay, the skeleton animation helper and the table view helper in a
 * simulated scene. The overlay is looked up by node name among the scene's direct children and its
 * spinner by type, so renaming the overlay or nesting it deeper breaks these tests. Animation
 * timing is checked by running the rig for set spans around the expected moment.
 */
#include <gtest/gtest.h>

#include "engine/widgets/button.h"
#include "ui/loading_tips_view.h"
#include "ui/scene_helpers.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

using test::UiRig;

// Looks at direct children only; each comparison adds 1 on a match and 0 otherwise.
int overlays(Scene& scene) {
  int n = 0;
  for (const auto& child : scene.getChildren()) n += child->getName() == "CCLoadingTipsView";
  return n;
}

// Gives the first skeleton animation directly under the overlay, or null if there is none. The
// overlay still owns it.
SkeletonAnimation* spinnerOf(Node& overlay) {
  for (const auto& child : overlay.getChildren()) {
    if (auto* s = dynamic_cast<SkeletonAnimation*>(child.get())) return s;
  }
  return nullptr;
}

TEST(LoadingTips, OneOverlayAtATimeAndRemovingTwiceIsHarmless) {
  UiRig rig;
  showLoadingTips(rig.ui, "Connecting");
  showLoadingTips(rig.ui, "Still connecting");
  ASSERT_EQ(overlays(rig.scene()), 1);
  Node* overlay = rig.scene().getChildByName("CCLoadingTipsView");
  EXPECT_EQ(overlay->getLocalZOrder(), CommonZOrder::LOADING_TIPS);
  EXPECT_EQ(overlay->getGlobalZOrder(), 100001);
  EXPECT_EQ(overlay->getOpacity(), 160);
  SkeletonAnimation* spinner = spinnerOf(*overlay);
  ASSERT_NE(spinner, nullptr);
  EXPECT_EQ(spinner->getCurrentAnimationName(), "loading");
  EXPECT_TRUE(spinner->isLooping());
  // One above the overlay's 100001, so the spinner is drawn over the dimmed layer and not under
  // it.
  EXPECT_EQ(spinner->getGlobalZOrder(), 100002);
  EXPECT_EQ(spinner->getPosition(), rig.gt.winCenter);

  removeLoadingTips(rig.ui);
  EXPECT_EQ(overlays(rig.scene()), 0);
  removeLoadingTips(rig.ui);
  EXPECT_EQ(overlays(rig.scene()), 0);
}

TEST(LoadingTips, NothingBelowRespondsWhileShown) {
  UiRig rig;
  Button::Ptr below = Button::create(rig.assets, "rcommon/newPopup/ui_button_yes.png");
  below->setPosition(300, 300);
  int clicks = 0;
  below->addClickEventListener([&](Widget*) { ++clicks; });
  rig.scene().addChild(below);
  showLoadingTips(rig.ui);
  // The same tap is made with and without the overlay. The second one counting proves that the
  // button was reachable and that the overlay stopped the first.
  rig.tapNode(*below);
  EXPECT_EQ(clicks, 0);
  removeLoadingTips(rig.ui);
  rig.tapNode(*below);
  EXPECT_EQ(clicks, 1);
}

TEST(SkeletonHelper, LoopsForeverUnlessAskedToPlayOnceAndRemoveItself) {
  UiRig rig;
  Node::Ptr holder = Node::create();
  rig.scene().addChild(holder);
  int done = 0;
  // Leaving the loop argument empty means looping. Both animations bump the same counter, so a
  // final count of 1 also shows that the looping one never called back.
  SkeletonAnimation::Ptr looping =
      addSkeletonAnimation(rig.ui, "ranimation/loading/loading.json", "ranimation/loading/loading.atlas",
                           "loading", holder.get(), std::nullopt, true, [&] { ++done; });
  // Plays once, then waits 0.5 s before removal: still attached at duration + 0.4 s, gone at
  // duration + 0.6 s.
  SkeletonAnimation::Ptr once = addSkeletonAnimation(
      rig.ui, "ranimation/loading/loading.json", "ranimation/loading/loading.atlas", "loading", holder.get(),
      false, true, [&] { ++done; }, 0.5f);
  ASSERT_TRUE(looping && once);
  EXPECT_EQ(looping->getLocalZOrder(), 999999);
  EXPECT_EQ(looping->getPosition(), rig.gt.winCenter);
  const float duration = once->getAnimationDuration("loading");
  ASSERT_GT(duration, 0);

  rig.run(duration + 0.4);
  EXPECT_EQ(once->getParent(), holder.get());
  rig.run(0.2);
  EXPECT_EQ(once->getParent(), nullptr);
  EXPECT_EQ(done, 1);
  rig.run(duration * 3);
  EXPECT_EQ(looping->getParent(), holder.get());
  EXPECT_EQ(done, 1);

  // Files that can't be loaded give a null result, so callers have to check it before use.
  EXPECT_EQ(addSkeletonAnimation(rig.ui, "ranimation/none.json", "ranimation/none.atlas", "x", holder.get()),
            nullptr);
}

TEST(TableHelper, VerticalTopDownTableAtThePosition) {
  TableView::Ptr table = createTableView(Size(300, 400), 20, 30);
  EXPECT_EQ(table->getContentSize(), Size(300, 400));
  EXPECT_EQ(table->getPosition(), Vec2(20, 30));
  EXPECT_EQ(table->getDirection(), ScrollView::Direction::VERTICAL);
  EXPECT_EQ(table->getVerticalFillOrder(), TableView::VerticalFillOrder::TOP_DOWN);
  EXPECT_TRUE(table->isTouchEnabled());
}

}  // namespace
}  // namespace felt
