// Handlers stored on widgets, listeners and timelines may replace themselves
// or remove their own node while they run, and a destroyed node lets go of
// every handler it stored (a script closure in one often holds the node).
#include <gtest/gtest.h>

#include <memory>

#include "engine/layout/action_timeline.h"
#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/skeleton_animation.h"
#include "engine/widgets/table_view.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

// The base fixture is built first, so its assets exist when the member initializer loads the
// button.
struct ButtonScene : WidgetsFixture {
  Button::Ptr button = Button::create(assets, "rcommon/newPopup/ui_button_yes.png");

  ButtonScene() {
    button->setPosition(400, 300);
    scene->addChild(button);
  }
  // Sends a press and a release at the button's centre through the touch dispatcher, so a button
  // that has left the scene gets nothing.
  void tap() {
    touches().touchBegan(400, 300);
    touches().touchEnded(400, 300);
  }
};

TEST(CallbackSafety, AClickHandlerThatRemovesItsButtonFinishesAndIsDropped) {
  ButtonScene s;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  Button* raw = s.button.get();
  // The closure takes a raw pointer because a Button::Ptr stored in the button's own handler would
  // form a cycle. The scene struct's pointer keeps the button alive throughout.
  s.button->addClickEventListener([token, raw](Widget*) {
    ++*token;
    raw->removeFromParent();
    ++*token;  // still running after its own widget was cleaned up
  });
  // Once the test gives up its own reference, the closure holds the last one, so an expired weak
  // pointer proves the closure was destroyed.
  token.reset();
  s.tap();
  EXPECT_TRUE(s.button->isDestroyed());
  EXPECT_TRUE(held.expired()) << "the destroyed button still holds its click handler";
  s.tap();  // nothing there any more
}

TEST(CallbackSafety, HandlersThatReplaceThemselvesFinishTheirCall) {
  ButtonScene s;
  int first = 0, second = 0;
  // The test keeps a reference to this string too, so the size read after the swap depends on the
  // closure's captured pointer still being intact.
  auto big = std::make_shared<std::string>(256, 'x');  // a capture that lives on the heap
  s.button->addTouchEventListener([&, big](Widget* w, TouchEventType type) {
    if (type != TouchEventType::ENDED) return;
    // The new handler captures the test's own counter, not a member of the closure being replaced,
    // so it stays valid after the swap. On the first tap, began returns early and ended swaps
    // handlers, then adds 256.
    static_cast<Button*>(w)->addTouchEventListener([&](Widget*, TouchEventType) { ++second; });
    first += static_cast<int>(big->size());
  });
  s.tap();
  s.tap();
  EXPECT_EQ(first, 256);
  EXPECT_EQ(second, 2);  // began and ended of the second tap
}

TEST(CallbackSafety, ATouchListenerThatRemovesItsNodeFinishesAndDropsItsHandlers) {
  WidgetsFixture f;
  Node::Ptr panel = Node::create();
  panel->setContentSize({100, 100});
  f.scene->addChild(panel);
  auto listener = TouchListener::create();
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  // Both handlers hold the token, so it expires only if both are dropped. Clearing just the one
  // that ran would not be enough.
  listener->onTouchBegan = [token](const Touch&) { return true; };
  listener->onTouchEnded = [token, raw = panel.get()](const Touch&) {
    raw->removeFromParent();
    ++*token;
  };
  token.reset();
  panel->addTouchListener(listener);
  f.touches().touchBegan(50, 50);
  f.touches().touchEnded(50, 50);
  // The test still owns the listener, so the token cannot have expired through the listener's own
  // destruction: removing the node has to empty its handlers.
  EXPECT_TRUE(panel->isDestroyed());
  EXPECT_TRUE(held.expired());
  EXPECT_FALSE(listener->onTouchBegan);
}

TEST(CallbackSafety, TableHandlersMayReplaceThemselvesAndGoWithTheTable) {
  WidgetsFixture f;
  TableView::Ptr table = TableView::create({300, 200});
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  int cells = 0;
  // This copy of the token stays with the table until it is destroyed, while the copy in the first
  // cell handler may go as soon as that handler is replaced.
  table->setNumberOfCellsHandler([token](TableView*) { return 3; });
  table->setCellSizeHandler([](TableView*, int) { return Size(300, 40); });
  // The first call counts one cell and installs a replacement, which counts the other two: 1 + 2 =
  // 3. Three rows of 40 take 120 of the table's 200 points, so all fit in view.
  table->setCellAtIndexHandler([&cells, token](TableView* t, int) {
    t->setCellAtIndexHandler([&cells](TableView*, int) {
      ++cells;
      return TableViewCell::create();
    });
    ++cells;
    return TableViewCell::create();
  });
  token.reset();
  f.scene->addChild(table);
  table->reloadData();
  EXPECT_EQ(cells, 3);
  EXPECT_EQ(table->getInnerContainer()->getChildrenCount(), 3u);
  table->removeFromParent();
  EXPECT_TRUE(held.expired());
}

TEST(CallbackSafety, ACellHandlerThatRemovesItsTableStopsTheFill) {
  WidgetsFixture f;
  TableView::Ptr table = TableView::create({300, 200});
  int asked = 0;
  // Five rows of 40 fill the 200-point table exactly, so a fill that carried on after the removal
  // would ask for more than one cell.
  table->setNumberOfCellsHandler([](TableView*) { return 5; });
  table->setCellSizeHandler([](TableView*, int) { return Size(300, 40); });
  table->setCellAtIndexHandler([&asked](TableView* t, int) {
    ++asked;
    t->removeFromParent();
    // The handler still returns a cell after its table is destroyed, and the fill has to cope with
    // that result before it stops.
    return TableViewCell::create();
  });
  f.scene->addChild(table);
  table->reloadData();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(table->isDestroyed());
}

TEST(CallbackSafety, EditBoxAndSkeletonDropTheirHandlersWhenDestroyed) {
  WidgetsFixture f;
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  EditBox::Ptr box = EditBox::create(f.assets, {300, 60});
  box->registerScriptEditBoxHandler([token](const std::string&, EditBox*) {});
  auto skel = SkeletonAnimation::createWithJsonFile(f.assets, "ranimation/loading/loading.json",
                                                    "ranimation/loading/loading.atlas");
  ASSERT_TRUE(skel);
  skel->setCompleteListener([token](int, const std::string&, int) {});
  token.reset();
  f.scene->addChild(box);
  f.scene->addChild(skel);
  // Two closures share the token, so it must outlive the box and expire only with the skeleton.
  box->removeFromParent();
  EXPECT_FALSE(held.expired()) << "the skeleton still runs";
  skel->removeFromParent();
  EXPECT_TRUE(held.expired());
}

TEST(CallbackSafety, ATimelineOfADestroyedNodeDropsItsCallbacksButAStoppedOneKeepsThem) {
  WidgetsFixture f;
  auto timeline = std::make_shared<ActionTimeline>(60.0f, 10, std::vector<ActionTimeline::Track>{},
                                                   std::vector<ActionTimeline::AnimationInfo>{},
                                                   std::multimap<int, std::string>{});
  auto token = std::make_shared<int>(0);
  std::weak_ptr<int> held = token;
  timeline->setLastFrameCallFunc([token] {});
  token.reset();
  Node::Ptr root = Node::create();
  f.scene->addChild(root);
  root->runAction(timeline);
  // Stopping is not destruction: the callback has to survive so that the same timeline can be run
  // again.
  root->stopAction(timeline);
  EXPECT_FALSE(held.expired());
  // The timeline must be running on the node again for the removal to reach it. The test still
  // owns the timeline, so expiry means its callback was cleared, not that the timeline was freed.
  root->runAction(timeline);
  root->removeFromParent();
  EXPECT_TRUE(held.expired());
}

}  // namespace
}  // namespace felt
