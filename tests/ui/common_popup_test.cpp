#include "ui/common_popup.h"

#include <gtest/gtest.h>

#include <sstream>

#include "base/json.h"

#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_bmfont.h"
#include "ui/node_queries.h"
#include "ui/ui_rig.h"

namespace felt {
namespace {

using test::UiRig;

template <typename T>
T* find(Node* root, const std::string& name) {
  return dynamic_cast<T*>(seekNodeByName(root, name));
}

// A lobby control under where popups open, counting its clicks.
Button::Ptr lobbyButton(UiRig& rig, Vec2 at, int& clicks) {
  Button::Ptr b = Button::create(rig.assets, "rcommon/newPopup/ui_button_yes.png");
  b->setPosition(at);
  b->addClickEventListener([&clicks](Widget*) { ++clicks; });
  rig.scene().addChild(b);
  return b;
}

TEST(CommonPopupTouch, BlocksTouchesBelowUntilClosed) {
  UiRig rig;
  int clicks = 0;
  Button::Ptr below = lobbyButton(rig, Vec2(120, 100), clicks);
  rig.tapNode(*below);
  ASSERT_EQ(clicks, 1);

  CommonPopupArgs args;
  args.m_opacity = 0;
  CommonPopup::Ptr popup = CommonPopup::create(rig.ui, args);
  EXPECT_EQ(popup->getParent(), &rig.scene());
  EXPECT_EQ(popup->getLocalZOrder(), CommonZOrder::TIPS_VIEW);
  rig.tapNode(*below);
  EXPECT_EQ(clicks, 1);

  rig.tapNode(*popup->getCloseBtn());
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_EQ(rig.takeSounds(), 1u);
  rig.tapNode(*below);
  EXPECT_EQ(clicks, 2);
}

TEST(CommonPopupDimming, OnlyTheFirstOpenPopupOfItsClassDims) {
  struct Step {
    const char* what;
    bool game;
    std::optional<int> opacity;
    int expectedAlpha;
  };
  UiRig rig;
  std::vector<CommonPopup::Ptr> open;
  auto openOne = [&](const Step& s) {
    CommonPopupArgs args;
    args.m_opacity = s.opacity;
    CommonPopup::Ptr p = s.game ? GameCommonPopup::create(rig.ui, args) : CommonPopup::create(rig.ui, args);
    open.push_back(p);
    EXPECT_EQ(p->getDimLayer()->getOpacity(), s.expectedAlpha) << s.what;
    EXPECT_EQ(p->getOpacity(), 0) << s.what;
  };
  for (const Step& s :
       {Step{"first popup", false, {}, 160}, Step{"second over it", false, {}, 0},
        Step{"game popup beside them", true, {}, 160}, Step{"explicit opacity", false, 90, 90}}) {
    openOne(s);
  }
  EXPECT_EQ(CommonPopup::retainCount(rig.ui), 3);
  EXPECT_EQ(GameCommonPopup::retainCount(rig.ui), 1);

  for (auto& p : open) p->removeFromParent();
  EXPECT_EQ(CommonPopup::retainCount(rig.ui), 0);
  EXPECT_EQ(GameCommonPopup::retainCount(rig.ui), 0);
  for (const Step& s :
       {Step{"again after all closed", false, {}, 160}, Step{"zero while alone", false, 0, 0}}) {
    openOne(s);
  }
  rig.replaceScene("CCLoginScene");
  EXPECT_EQ(CommonPopup::retainCount(rig.ui), 0);
}

TEST(CommonPopupButtons, ConfiguredSlotsShowRecolourAndCloseAsAsked) {
  UiRig rig;
  int yes = 0, stay = 0;
  CommonPopupArgs args;
  args.textStr = "Leave the table?";
  args.btnLeftConfig = PopupButtonConfig{"yellow", "Yes", [&] { ++yes; }, {}};
  args.btnRightConfig = PopupButtonConfig{"red", "Stay", [&] { ++stay; }, false};
  CommonPopup::Ptr popup = CommonPopup::create(rig.ui, args);
  Node* panel = popup->getPanel();

  auto* left = find<Button>(panel, "btn_left");
  auto* right = find<Button>(panel, "btn_right");
  EXPECT_TRUE(left->isVisible());
  EXPECT_TRUE(right->isVisible());
  EXPECT_FALSE(find<Button>(panel, "btn_middle")->isVisible());
  EXPECT_EQ(find<Text>(panel, "Text_content")->getString(), "Leave the table?");
  EXPECT_EQ(left->getNormalFile(), "rcommon/newPopup/ui_button_yes.png");
  EXPECT_EQ(right->getNormalFile(), "rcommon/newPopup/ui_button_yes.png");
  EXPECT_EQ(find<TextBMFont>(left, "BMFont_word")->getString(), "Yes");

  rig.tapNode(*right);
  EXPECT_EQ(stay, 1);
  EXPECT_EQ(popup->getParent(), &rig.scene());
  rig.tapNode(*left);
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(popup->getParent(), nullptr);
}

TEST(CommonPopupButtons, GamePopupUsesItsOwnButtonImages) {
  UiRig rig;
  CommonPopupArgs args;
  args.btnLeftConfig = PopupButtonConfig{"purple", {}, {}, {}};
  args.btnRightConfig = PopupButtonConfig{"green", {}, {}, {}};
  args.btnMiddleConfig = PopupButtonConfig{"red", {}, {}, {}};
  GameCommonPopup::Ptr popup = GameCommonPopup::create(rig.ui, args);
  EXPECT_EQ(popup->getName(), "GameCommonPopup");
  Node* panel = popup->getPanel();
  EXPECT_EQ(find<Button>(panel, "btn_left")->getNormalFile(), "Common/popup/com_btn_pre_n.png");
  EXPECT_EQ(find<Button>(panel, "btn_right")->getNormalFile(), "rcommon/newPopup/ui_button_no.png");
  EXPECT_EQ(find<Button>(panel, "btn_middle")->getNormalFile(), "Game/gameBase/NewTips_btn_red_n.png");
}

TEST(CommonPopupBlank, TapOutsideClosesOnlyWhenAsked) {
  for (bool closesOnBlank : {true, false}) {
    UiRig rig;
    CommonPopupArgs args;
    args.clickBlankClosed = closesOnBlank;
    CommonPopup::Ptr popup = CommonPopup::create(rig.ui, args);
    rig.tapNode(*seekNodeByName(popup->getPanel(), "Image_bg"));
    EXPECT_EQ(popup->getParent(), &rig.scene());
    rig.tap(Vec2(20, 20));
    EXPECT_EQ(popup->getParent() == nullptr, closesOnBlank);
  }
}

// The trace tells how each popup went away: by the player (which control)
// or with its scene.
TEST(CommonPopupTrace, RecordsHowEachPopupClosed) {
  UiRig rig;
  ASSERT_TRUE(rig.trace.open(rig.writable.file("trace.jsonl")));
  CommonPopupArgs blank;
  blank.clickBlankClosed = true;
  CommonPopup::Ptr outside = CommonPopup::create(rig.ui, blank);
  rig.tap(Vec2(20, 20));
  CommonPopup::Ptr byClose = CommonPopup::create(rig.ui, {});
  rig.tapNode(*byClose->getCloseBtn());
  CommonPopupArgs withOk;
  withOk.btnMiddleConfig = PopupButtonConfig{};
  CommonPopup::Ptr byButton = CommonPopup::create(rig.ui, withOk);
  rig.tapNode(*find<Button>(byButton->getPanel(), "btn_middle"));
  CommonPopup::Ptr left = CommonPopup::create(rig.ui, {});
  rig.replaceScene("CCLoginScene");
  rig.trace.close();

  std::vector<std::string> hows;
  std::istringstream lines(rig.writable.read("trace.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    auto v = parseJson(line);
    if (v && v->get("kind").asText() == "popup_closed") hows.push_back(v->get("how").asText());
  }
  EXPECT_EQ(hows, (std::vector<std::string>{"outside touch", "close button", "btn_middle", "removed"}));
}

TEST(CommonPopupViews, AgreementScrollsTheTermsWithOneOkButton) {
  UiRig rig;
  CommonPopup::Ptr popup = popupAgreementView(rig.ui);
  Node* panel = popup->getPanel();
  auto* scroll = find<ScrollView>(panel, "ScrollView_content");
  EXPECT_TRUE(scroll->isVisible());
  EXPECT_FALSE(find<Text>(panel, "Text_content")->isVisible());
  auto* terms = dynamic_cast<Label*>(scroll->getInnerContainer()->getChildren().at(0).get());
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(terms->getString().rfind("By signing up,you agree to VE Roror  T&C", 0), 0u);
  EXPECT_GT(terms->getStringNumLines(), 1);
  EXPECT_LE(terms->getContentSize().width, scroll->getContentSize().width);
  auto* ok = find<Button>(panel, "btn_middle");
  EXPECT_TRUE(ok->isVisible());
  EXPECT_EQ(find<TextBMFont>(ok, "BMFont_word")->getString(), "OK");
  EXPECT_TRUE(popup->getCloseBtn()->isVisible());
  rig.tapNode(*ok);
  EXPECT_EQ(popup->getParent(), nullptr);
}

TEST(CommonPopupViews, DelayedPopupAppearsLaterWithItsCloseButtonHidden) {
  UiRig rig;
  CommonPopupArgs args;
  args.textStr = "Server busy";
  delayCommonPopup(rig.ui, 1.5f, false, args);
  rig.run(1.4);
  EXPECT_EQ(rig.scene().getChildByName("CommonPopup"), nullptr);
  rig.run(0.2);
  Node* popup = rig.scene().getChildByName("CommonPopup");
  ASSERT_NE(popup, nullptr);
  EXPECT_FALSE(static_cast<CommonPopup*>(popup)->getCloseBtn()->isVisible());
}

}  // namespace
}  // namespace felt
