/*
 * Sends touches at fixed points to buttons and edit boxes and checks the events, scale and text
 * that follow. Two scenes each place one widget at (400, 300) with listeners that record what they
 * are told; a test taps, moves or types, then reads the record. An edit box must be tapped before
 * it takes text.
 */
#include <gtest/gtest.h>

#include "engine/widgets/button.h"
#include "engine/widgets/edit_box.h"
#include "engine/widgets/scroll_view.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

// The listeners capture `this`, so a scene has to stay where it was built while its button is in
// use. The base is constructed first, which makes `assets` ready for the button's initializer.
struct ButtonScene : WidgetsFixture {
  Button::Ptr button = Button::create(assets, "rcommon/newPopup/ui_button_yes.png");
  std::vector<TouchEventType> phases;
  int clicks = 0;

  ButtonScene() {
    button->setPosition(400, 300);  // 220 x 80, centred: x 290..510, y 260..340
    button->setPressedActionEnabled(true);
    // The zoom is added to the resting scale: 1 - 0.1 gives 0.9 while pressed.
    button->setZoomScale(-0.1f);
    button->addTouchEventListener([this](Widget*, TouchEventType t) { phases.push_back(t); });
    button->addClickEventListener([this](Widget*) { ++clicks; });
    scene->addChild(button);
  }
};

TEST(ButtonTouch, PressZoomsSlideOffRestoresReleaseInsideClicks) {
  ButtonScene s;
  s.touches().touchBegan(400, 300);
  EXPECT_TRUE(s.button->isHighlighted());
  EXPECT_FLOAT_EQ(s.button->getScale(), 0.9f);
  // x 700 is beyond the button's right edge at 510. The press is not lost: moving back inside
  // zooms again, and a release there still clicks.
  s.touches().touchMoved(700, 300);
  EXPECT_FALSE(s.button->isHighlighted());
  EXPECT_FLOAT_EQ(s.button->getScale(), 1.0f);
  s.touches().touchMoved(410, 310);
  EXPECT_FLOAT_EQ(s.button->getScale(), 0.9f);
  s.touches().touchEnded(410, 310);
  EXPECT_FLOAT_EQ(s.button->getScale(), 1.0f);
  EXPECT_EQ(s.clicks, 1);
  EXPECT_EQ(s.phases, (std::vector<TouchEventType>{TouchEventType::BEGAN, TouchEventType::MOVED,
                                                   TouchEventType::MOVED, TouchEventType::ENDED}));
}

TEST(ButtonTouch, ATitleWithoutAnImageGivesTheSizeAndThePressArea) {
  WidgetsFixture f;
  auto button = Button::create(f.assets);
  button->setTitleText("Dragon Tiger");
  button->setTitleFontSize(30);
  const Size size = button->getContentSize();
  EXPECT_EQ(size, button->getTitleRenderer()->getContentSize());
  EXPECT_GT(size.width, 100);
  button->setPosition(400, 300);
  int clicks = 0;
  button->addClickEventListener([&clicks](Widget*) { ++clicks; });
  f.scene->addChild(button);
  // The button is centred on x 400, so a tap 2 units inside its right edge hits and one 4 units
  // beyond it misses.
  f.touches().touchBegan(400 + size.width / 2 - 2, 300);
  f.touches().touchEnded(400 + size.width / 2 - 2, 300);
  f.touches().touchBegan(400 + size.width / 2 + 4, 300);
  f.touches().touchEnded(400 + size.width / 2 + 4, 300);
  EXPECT_EQ(clicks, 1);
}

TEST(ButtonTouch, ReleaseOutsideCancelsWithoutClick) {
  ButtonScene s;
  s.touches().touchBegan(400, 300);
  s.touches().touchMoved(700, 300);
  s.touches().touchEnded(700, 300);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_EQ(s.phases.back(), TouchEventType::CANCELED);
}

TEST(ButtonTouch, RestingScaleIsReadWhenThePressBegins) {
  ButtonScene s;
  s.button->setScale(2);
  s.touches().touchBegan(400, 300);
  // 2 - 0.1 is 1.9; were the zoom a factor, this would be 1.8.
  EXPECT_FLOAT_EQ(s.button->getScale(), 1.9f);
  s.touches().touchEnded(400, 300);
  EXPECT_FLOAT_EQ(s.button->getScale(), 2.0f);
}

TEST(ButtonTouch, DisabledOrOutsideButtonsIgnoreTouches) {
  ButtonScene s;
  s.touches().touchBegan(100, 100);
  s.touches().touchEnded(100, 100);
  // The first tap missed the button; the next would hit, so only the disabled state keeps it from
  // the listeners.
  s.button->setEnabled(false);
  s.touches().touchBegan(400, 300);
  s.touches().touchEnded(400, 300);
  EXPECT_EQ(s.clicks, 0);
  EXPECT_TRUE(s.phases.empty());
}

TEST(ButtonTouch, ButtonScrolledOutOfItsListCannotBePressed) {
  WidgetsFixture f;
  auto list = ScrollView::create();
  list->setContentSize({300, 100});
  list->setInnerContainerSize({300, 400});
  auto button = Button::create(f.assets, "rcommon/newPopup/ui_button_yes.png");
  // The view is 100 high and the container 400, so at first only heights 300 to 400 show, while
  // the button spans 0 to 80.
  button->setPosition(150, 40);  // near the container's bottom, far below the view
  int clicks = 0;
  button->addClickEventListener([&](Widget*) { ++clicks; });
  list->getInnerContainer()->addChild(button);
  f.scene->addChild(list);
  // Its world position lies outside the view's clip; a tap there misses.
  Vec2 at = button->convertToWorldSpace({110, 40});
  f.touches().touchBegan(at.x, at.y);
  f.touches().touchEnded(at.x, at.y);
  EXPECT_EQ(clicks, 0);
  list->jumpToBottom();
  // Scrolling moved the button, so the world position of its centre has to be worked out again.
  at = button->convertToWorldSpace({110, 40});
  f.touches().touchBegan(at.x, at.y);
  f.touches().touchEnded(at.x, at.y);
  EXPECT_EQ(clicks, 1);
}

struct EditScene : WidgetsFixture {
  EditBox::Ptr box = EditBox::create(assets, {300, 60}, "Common/transparent.png");
  std::vector<std::string> events;

  EditScene() {
    box->setPosition(400, 300);
    box->registerScriptEditBoxHandler([this](const std::string& e, EditBox*) { events.push_back(e); });
    scene->addChild(box);
  }
  void tap(float x, float y) {
    touches().touchBegan(x, y);
    touches().touchEnded(x, y);
  }
};

TEST(EditBoxEvents, TapTypeAndReturnReportInOrder) {
  EditScene s;
  s.tap(400, 300);
  EXPECT_TRUE(s.box->isEditing());
  s.box->insertText("ab");
  s.box->deleteBackward();
  s.box->pressReturn();
  EXPECT_EQ(s.box->getText(), "a");
  // Two letters inserted at once make one change, the deletion another. Return ends the editing
  // first and is reported last.
  EXPECT_EQ(s.events, (std::vector<std::string>{"began", "changed", "changed", "ended", "return"}));
  EXPECT_FALSE(s.box->isEditing());
}

TEST(EditBoxEvents, TapOutsideEndsEditing) {
  EditScene s;
  s.tap(400, 300);
  s.tap(50, 50);
  // Leaving by a tap elsewhere also sends "return", so that event alone does not mean the key was
  // pressed.
  EXPECT_EQ(s.events, (std::vector<std::string>{"began", "ended", "return"}));
}

TEST(EditBoxEvents, MaxLengthAndInputModeLimitWhatIsTyped) {
  struct Case {
    EditBox::InputMode mode;
    int maxLength;
    std::string typed;
    std::string expected;
  };
  // A maximum of 0 means no limit, as the numeric and phone cases show. Phone input keeps the plus
  // sign and the space.
  const std::vector<Case> cases = {
      {EditBox::InputMode::ANY, 5, "hello world", "hello"},
      {EditBox::InputMode::NUMERIC, 0, "12ab34", "1234"},
      {EditBox::InputMode::PHONE_NUMBER, 0, "+91 98x", "+91 98"},
      // Limits count characters, not bytes: three Devanagari letters of three bytes each.
      {EditBox::InputMode::ANY, 2, "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8", "\xe0\xa4\xa8\xe0\xa4\xae"},
  };
  for (const auto& c : cases) {
    EditScene s;
    s.box->setInputMode(c.mode);
    s.box->setMaxLength(c.maxLength);
    s.tap(400, 300);
    s.box->insertText(c.typed);
    EXPECT_EQ(s.box->getText(), c.expected) << c.typed;
  }
}

TEST(EditBoxEvents, TypingWhileNotEditingOrBeyondTheLimitReportsNothing) {
  EditScene s;
  s.box->insertText("x");
  s.box->setMaxLength(1);
  s.tap(400, 300);
  s.box->insertText("a");
  s.box->insertText("b");
  EXPECT_EQ(s.box->getText(), "a");
  // Neither the text typed before the tap nor the letter over the limit reports "changed". There
  // is no "ended" because the box is still being edited.
  EXPECT_EQ(s.events, (std::vector<std::string>{"began", "changed"}));
}

}  // namespace
}  // namespace felt
