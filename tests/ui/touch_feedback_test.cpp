/*
 * Checks how widgets respond to touch, how mask layers block it, and how panels and nodes animate.
 * FeedbackRig splits a tap into press, move and release, so a test can look at scale and image
 * while the finger is still down. The click tests compare three ways to add a listener, which
 * differ in press effect, sound and the data they deliver. Masks then serve as parents in the
 * closing animations, and the animation tests advance simulated time around the expected end.
 */
#include "ui/touch_feedback.h"

#include <gtest/gtest.h>

#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "ui/mask_layer.h"
#include "ui/panel_animation.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

using test::UiRig;

struct FeedbackRig : UiRig {
  // Returns the pointer it was given, keeping its concrete type, so creating and placing fit in
  // one expression.
  template <typename W>
  std::shared_ptr<W> place(std::shared_ptr<W> w, Vec2 at = Vec2(400, 300)) {
    w->setPosition(at);
    scene().addChild(w);
    return w;
  }
  // Converts the middle of the content box to world space, the coordinates in which the touch
  // dispatcher is fed here.
  Vec2 centreOf(const Node& n) {
    Size s = n.getContentSize();
    return n.convertToWorldSpace(Vec2(s.width / 2, s.height / 2));
  }
  void press(const Node& n) {
    Vec2 p = centreOf(n);
    director.getTouchDispatcher().touchBegan(p.x, p.y);
  }
  void moveTo(Vec2 p) { director.getTouchDispatcher().touchMoved(p.x, p.y); }
  void release(Vec2 p) { director.getTouchDispatcher().touchEnded(p.x, p.y); }
};

TEST(ClickFeedback, ButtonShrinksByATenthAndClicksWithSoundUnlessTurnedOff) {
  struct Case {
    const char* what;
    // Empty leaves the choice to the listener, which then plays the sound just as it does for
    // true.
    std::optional<bool> hasSound;
    std::size_t sounds;
  };
  for (const Case& c :
       {Case{"default", std::nullopt, 1}, Case{"sound on", true, 1}, Case{"sound off", false, 0}}) {
    FeedbackRig rig;
    auto button = rig.place(Button::create(rig.assets, "rcommon/newPopup/ui_button_yes.png"));
    button->setScale(1.2f);
    int clicks = 0;
    addBtnPressedListener(
        rig.ui, button.get(), [&](Widget*) { ++clicks; }, std::nullopt, c.hasSound);
    rig.press(*button);
    // The press takes a fixed 0.1 off the scale, so 1.2 becomes 1.1; a shrink by ten percent would
    // give 1.08.
    EXPECT_FLOAT_EQ(button->getScale(), 1.1f) << c.what;
    rig.release(rig.centreOf(*button));
    EXPECT_FLOAT_EQ(button->getScale(), 1.2f) << c.what;
    EXPECT_EQ(clicks, 1) << c.what;
    EXPECT_EQ(rig.takeSounds(), c.sounds) << c.what;
  }
}

TEST(ClickFeedback, ImageWidgetSwapsImagesAsTheTouchSlidesOffAndOn) {
  FeedbackRig rig;
  auto image = rig.place(ImageView::create(rig.assets, "Common/popup/com_btn_org_n.png"));
  image->setTouchEnabled(true);
  Value got;
  addClickEventListenerbtn(
      image.get(), [&](Widget*, const Value& data) { got = data; }, Value("seat-3"), std::nullopt, false,
      "Common/popup/com_btn_org_n.png", "Common/popup/com_btn_pre_n.png");
  // Worked out before the press, so sliding back and releasing use the same point whatever the
  // scale is by then.
  const Vec2 on = rig.centreOf(*image);
  rig.press(*image);
  EXPECT_FLOAT_EQ(image->getScale(), 0.94f);
  EXPECT_EQ(image->getRenderFile(), "Common/popup/com_btn_pre_n.png");
  // Leaving the widget with the finger down undoes both the shrink and the image swap; coming back
  // puts the pressed image on again. The release over the widget then delivers the data.
  rig.moveTo(Vec2(5, 5));
  EXPECT_FLOAT_EQ(image->getScale(), 1.0f);
  EXPECT_EQ(image->getRenderFile(), "Common/popup/com_btn_org_n.png");
  rig.moveTo(on);
  EXPECT_EQ(image->getRenderFile(), "Common/popup/com_btn_pre_n.png");
  rig.release(on);
  EXPECT_FLOAT_EQ(image->getScale(), 1.0f);
  EXPECT_EQ(image->getRenderFile(), "Common/popup/com_btn_org_n.png");
  EXPECT_EQ(got, Value("seat-3"));
  EXPECT_EQ(rig.takeSounds(), 0u);
}

TEST(ClickFeedback, PressOffKeepsTheLookButStillDeliversTheData) {
  FeedbackRig rig;
  auto image = rig.place(ImageView::create(rig.assets, "Common/popup/com_btn_org_n.png"));
  image->setTouchEnabled(true);
  Value got;
  // The true before the image names turns the press look off: no shrink and no swap, although a
  // pressed image is given. The callback still gets its data.
  addClickEventListenerbtn(
      image.get(), [&](Widget*, const Value& data) { got = data; }, Value(7), std::nullopt, true,
      "Common/popup/com_btn_org_n.png", "Common/popup/com_btn_pre_n.png");
  rig.press(*image);
  EXPECT_FLOAT_EQ(image->getScale(), 1.0f);
  EXPECT_EQ(image->getRenderFile(), "Common/popup/com_btn_org_n.png");
  rig.release(rig.centreOf(*image));
  EXPECT_EQ(got, Value(7));
}

TEST(ClickFeedback, PressedListenerUsesThePhaseHandlerEvenOnButtons) {
  FeedbackRig rig;
  auto button = rig.place(Button::create(rig.assets, "rcommon/newPopup/ui_button_yes.png"));
  int clicks = 0;
  addPressedListener(button.get(), [&](Widget*) { ++clicks; });
  // The button's own press effect stays off and the listener shrinks it to 0.94 itself, the same
  // figure as for images. This way of listening plays no sound.
  EXPECT_FALSE(button->isPressedActionEnabled());
  rig.press(*button);
  EXPECT_FLOAT_EQ(button->getScale(), 0.94f);
  rig.release(rig.centreOf(*button));
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(rig.takeSounds(), 0u);
}

TEST(MaskLayer, InvisibleMaskStillStopsTouchesBelow) {
  FeedbackRig rig;
  auto button = rig.place(Button::create(rig.assets, "rcommon/newPopup/ui_button_yes.png"));
  int clicks = 0, maskTouches = 0;
  button->addClickEventListener([&](Widget*) { ++clicks; });
  LayerColor::Ptr mask = createMaskLayer(rig.ui, 0, [&](LayerColor&) { ++maskTouches; });
  EXPECT_EQ(mask->getOpacity(), 0);
  EXPECT_EQ(mask->getContentSize(), rig.gt.winSize);
  rig.scene().addChild(mask);
  // The mask lies over the button and takes the touch even at opacity 0, so the tap counts for the
  // mask and not for the button.
  rig.tapNode(*button);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(maskTouches, 1);
  // Closing has to take the mask out of the way, as the next tap on the button shows. Null is
  // accepted and does nothing.
  closeMaskLayer(mask.get());
  closeMaskLayer(nullptr);
  rig.tapNode(*button);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(createMaskLayer(rig.ui)->getOpacity(), 160);
  // The size is chosen when the mask is created, so the flag is set first; width and height are
  // then swapped.
  rig.gt.screen_portrait = true;
  EXPECT_EQ(createMaskLayer(rig.ui)->getContentSize(), Size(rig.gt.winSize.height, rig.gt.winSize.width));
}

TEST(PanelAnimation, PopsInToTheRestingScaleThenCallsBack) {
  FeedbackRig rig;
  Node::Ptr panel = rig.place(Node::create());
  panel->setScale(0.8f);
  bool called = false;
  ASSERT_TRUE(popupPanelAnimation(rig.log, panel.get(), [&] { called = true; }));
  // The panel drops to zero at once, before any frame runs. The 0.8 it had is where the animation
  // ends, so the resting scale must be set before the call.
  EXPECT_EQ(panel->getScale(), 0);
  rig.run(0.1);
  EXPECT_GT(panel->getScale(), 0);
  rig.run(0.15);
  EXPECT_FLOAT_EQ(panel->getScale(), 0.8f);
  EXPECT_TRUE(called);
}

TEST(PanelAnimation, ClosingHidesOrDetachesTheMask) {
  for (bool hide : {true, false}) {
    FeedbackRig rig;
    LayerColor::Ptr mask = rig.place(createMaskLayer(rig.ui), Vec2());
    Node::Ptr panel = Node::create();
    mask->addChild(panel);
    // With hide the mask stays attached but invisible, ready to be shown again. Without it the
    // mask is detached and its own visible flag stays true; the test's reference keeps it
    // readable.
    ASSERT_TRUE(removePanelAnimation(rig.log, panel.get(), mask.get(), hide));
    rig.run(0.25);
    EXPECT_EQ(panel->getScale(), 0);
    EXPECT_EQ(mask->getParent() != nullptr, hide);
    EXPECT_EQ(mask->isVisible(), !hide);
  }
}

TEST(PanelAnimation, MissingPanelIsReportedWithItsMessageAndChangesNothing) {
  FeedbackRig rig;
  Node::Ptr node = Node::create();
  // Both functions refuse a null argument by returning false and logging. For closing, a missing
  // mask and a missing panel give the same message.
  EXPECT_FALSE(popupPanelAnimation(rig.log, nullptr));
  EXPECT_EQ(rig.log.lines.back(), "panel should not be nil.");
  EXPECT_FALSE(removePanelAnimation(rig.log, node.get(), nullptr));
  EXPECT_EQ(rig.log.lines.back(), "panel and parentMaskLayer should not be nil.");
  EXPECT_FALSE(removePanelAnimation(rig.log, nullptr, node.get()));
  EXPECT_EQ(rig.log.lines.back(), "panel and parentMaskLayer should not be nil.");
}

TEST(Shake, RunsWholeCyclesThenSettlesAtTheOrigin) {
  struct Case {
    float time;
    // Seconds by which the node must rest at the origin. At 0.1 s the shake settles almost at
    // once, while 0.5 s leaves room for cycles to be seen.
    double settlesBy;
  };
  for (const Case& c : {Case{0.1f, 0.05}, Case{0.5f, 0.48}}) {
    FeedbackRig rig;
    Node::Ptr node = rig.place(Node::create(), Vec2(50, 60));
    shakeNode(node.get(), c.time, Vec2(10, 20));
    // The short case has no movement worth sampling, so it goes straight to the final check.
    if (c.settlesBy > 0.1) {
      rig.run(0.03 + 0.5 / 60);
      // First step of a cycle: up and to the left.
      EXPECT_LT(node->getPositionX(), 50) << c.time;
      EXPECT_GT(node->getPositionY(), 60) << c.time;
      // Brings the total to about 0.458 s, shortly before the node settles, so it must not be at
      // the origin yet. The last 0.06 s carries it past 0.48 s.
      rig.run(c.settlesBy - 0.06);
      EXPECT_NE(node->getPosition(), Vec2(10, 20)) << c.time;
    }
    rig.run(0.06);
    // The node was placed at (50, 60), so resting at (10, 20) shows that it ends at the origin
    // passed in and not where it started.
    EXPECT_EQ(node->getPosition(), Vec2(10, 20)) << c.time;
  }
}

}  // namespace
}  // namespace felt
