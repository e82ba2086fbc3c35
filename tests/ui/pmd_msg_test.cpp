/*
 * Runs the scrolling marquee against its real bar layout in simulated time, and checks the default
 * welcome text. MarqueeRig builds the bar and the marquee under a hidden holder; tests push texts,
 * call start, then alternate waitForPass with timed runs to look at a pass in progress or just
 * finished. The queue decides which text comes next and how often, while the marquee adds the
 * timing, the movement and the callback after a pass.
 */
#include "ui/pmd_msg.h"

#include <gtest/gtest.h>

#include "engine/widgets/text.h"
#include "native/identity.h"
#include "platform/native_bridge.h"
#include "ui/layouts.h"
#include "ui/node_queries.h"
#include "ui/ui_rig.h"
#include "util/random.h"

namespace felt {
namespace {

// A lobby holder with the shipped marquee bar and a marquee beside it.
struct MarqueeRig : test::UiRig {
  MarqueeRig() {
    holder = Node::create();
    // Starts hidden so that the visibility check in the middle of a pass shows the marquee itself
    // turns the holder on.
    holder->setVisible(false);
    bar = createCSNode(ui, "rcommon/pmd/pmdPanel.csb");
    holder->addChild(bar);
    pmd = PMDMsg::create(bar);
    // This pointer is owned by the bar, which the rig keeps alive through its own reference.
    text = dynamic_cast<Text*>(seekNodeByName(bar.get(), "Text_pmd"));
    barWidth = seekNodeByName(bar.get(), "Panel_pmd")->getContentSize().width;
  }
  void start() {
    pmd->showMsg([this] { ++passesEnded; });
    holder->addChild(pmd);
    scene().addChild(holder);
  }
  // Steps frames until a pass is under way (the text is shown); the seconds waited.
  double waitForPass(double limit = 10) {
    double waited = 0;
    // The limit is in simulated seconds and ends the wait quietly, so callers need their own check
    // that a pass began.
    while (!text->isVisible() && waited < limit) {
      director.step(1.0f / 60);
      waited += 1.0 / 60;
    }
    return waited;
  }

  Node::Ptr holder, bar;
  PMDMsg::Ptr pmd;
  Text* text = nullptr;
  float barWidth = 0;
  int passesEnded = 0;
};

TEST(Marquee, EachPassCrossesTheBarInTwentySeconds) {
  MarqueeRig rig;
  rig.pmd->pushMsg("Big win at table 7!", 3);
  rig.start();
  for (int pass = 1; pass <= 3; ++pass) {
    rig.waitForPass();
    ASSERT_TRUE(rig.text->isVisible()) << pass;
    EXPECT_EQ(rig.text->getString(), "Big win at table 7!");
    // The x position runs from barWidth + T/2 to -T/2, a distance of barWidth + T. With a bar of
    // 400 and a text of 200 that is 500 down to -100, so 200 after 10 s. The tolerance of a
    // hundredth of the distance equals 0.2 s of travel.
    const float T = rig.text->getContentSize().width;
    EXPECT_FLOAT_EQ(rig.text->getPositionX(), rig.barWidth + T / 2);
    rig.run(10);
    EXPECT_TRUE(rig.holder->isVisible());
    EXPECT_NEAR(rig.text->getPositionX(), (rig.barWidth + T / 2 + -T / 2) / 2, (rig.barWidth + T) / 100);
    // The two runs bracket the end of the pass: still showing at 19.9 s, over by 20.05 s.
    rig.run(9.9);
    EXPECT_TRUE(rig.text->isVisible()) << pass;
    rig.run(0.15);
    EXPECT_FALSE(rig.text->isVisible()) << pass;
    EXPECT_EQ(rig.passesEnded, pass);
    EXPECT_FLOAT_EQ(rig.text->getPositionX(), rig.barWidth + T / 2);
  }
  EXPECT_TRUE(rig.pmd->queue().empty());
  rig.run(5);
  EXPECT_FALSE(rig.text->isVisible());
  EXPECT_EQ(rig.passesEnded, 3);
}

TEST(Marquee, FirstPassStartsAtOnceAndLaterOnesWaitTwoSecondsForWaitingTexts) {
  MarqueeRig rig;
  rig.pmd->pushMsg("first", 2);
  rig.pmd->pushMsg("second", 1);
  rig.start();
  EXPECT_LE(rig.waitForPass(), 1.05);
  rig.run(20.05);
  ASSERT_EQ(rig.passesEnded, 1);
  // "first" is still due once and "second" waits: the start is held 2 s.
  rig.waitForPass();
  EXPECT_EQ(rig.text->getString(), "first");
  const float start = rig.text->getPositionX();
  // The text is shown but stands still for 2 s: unmoved after 1.9 s, moving by 2.2 s. The next 20
  // s then cover the rest of the pass.
  rig.run(1.9);
  EXPECT_FLOAT_EQ(rig.text->getPositionX(), start);
  rig.run(0.3);
  EXPECT_LT(rig.text->getPositionX(), start);
  rig.run(20);
  ASSERT_EQ(rig.passesEnded, 2);
  // Alone now: no delay.
  rig.waitForPass();
  EXPECT_EQ(rig.text->getString(), "second");
  const float alone = rig.text->getPositionX();
  rig.run(0.2);
  EXPECT_LT(rig.text->getPositionX(), alone);
}

TEST(Marquee, RepeatingTextGivesWayAfterItsPassToAPushedOne) {
  MarqueeRig rig;
  rig.pmd->pushMsg("welcome", -1);
  rig.start();
  rig.waitForPass();
  rig.run(20.05);
  rig.waitForPass();
  EXPECT_EQ(rig.text->getString(), "welcome");
  // Pushed in the middle of a pass, the new text must not cut off the current one. When the pass
  // ends the repeating text leaves the queue, so one entry remains.
  rig.pmd->pushMsg("jackpot", 1);
  rig.run(10);
  EXPECT_EQ(rig.text->getString(), "welcome");
  rig.run(10.05);
  EXPECT_EQ(rig.pmd->queue().size(), 1u);
  rig.waitForPass();
  EXPECT_EQ(rig.text->getString(), "jackpot");
  const float start = rig.text->getPositionX();
  rig.run(0.2);
  EXPECT_LT(rig.text->getPositionX(), start);
}

TEST(Marquee, LeavingTheSceneStopsTheTimerAndKeepsTheQueue) {
  MarqueeRig rig;
  rig.start();
  rig.run(3);
  EXPECT_EQ(rig.passesEnded, 0);
  // Passing false detaches the holder without cleanup, so it can be added again below; the rig's
  // reference keeps it alive meanwhile.
  rig.holder->removeFromParent(false);
  rig.pmd->pushMsg("later", 1);
  rig.run(3);
  EXPECT_FALSE(rig.text->isVisible());
  EXPECT_EQ(rig.pmd->queue().size(), 1u);
  rig.scene().addChild(rig.holder);
  EXPECT_LE(rig.waitForPass(), 1.05);
  EXPECT_EQ(rig.text->getString(), "later");
}

TEST(DefaultMarqueeText, WelcomesToTheEditionWithAFullWidthExclamation) {
  test::UiRig rig;
  rig.gt.appName = "Teen Patti";
  DesktopHost host;
  Random random;
  Identity identity(rig.gt, host, rig.store, rig.log, rig.clock, random);
  setDefaultPmdMsg(rig.ui, identity);
  // The escaped bytes are the UTF-8 form of U+FF01, the full-width exclamation mark.
  EXPECT_EQ(rig.gt.pmdMsg, "Welcome to Teen Patti Game\xEF\xBC\x81");
  EXPECT_EQ(rig.log.lines.back(), rig.gt.pmdMsg);
}

}  // namespace
}  // namespace felt
