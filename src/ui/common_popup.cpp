/*
 * Builds modal notice popups from a layout file and puts them on the running scene, in a common
 * and a game variety that share one build path. A create call makes the object, then build dims
 * the screen, fills in the texts, wires the buttons and adds the popup to the scene. Each variety
 * keeps its own count of open popups in the UI context; build raises it and onExit lowers it.
 * Closing by the player goes through close, which traces the reason and detaches the popup.
 */
#include "ui/common_popup.h"

#include <algorithm>

#include "engine/widgets/image_view.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_bmfont.h"
#include "ui/labels.h"
#include "ui/layouts.h"
#include "ui/mask_layer.h"
#include "ui/node_queries.h"
#include "ui/touch_feedback.h"
#include "ui/ui_context.h"

namespace felt {

namespace {

// The share of an upright screen's width a popup panel may take.
constexpr float kPortraitPanelShare = 0.95f;

struct ButtonColor {
  const char* name;
  const char* commonBackground;
  const char* gameBackground;
  const char* font;  // null: the font stays
};

constexpr const char* kButtonFont = "rcommon/rfont/common_btx_write.fnt";

// A common popup has just two pictures: yellow, purple and red share one, green and blue the
// other. The game column tells yellow, purple and red apart.
constexpr ButtonColor kButtonColors[] = {
    {"yellow", "rcommon/newPopup/ui_button_yes.png", "Common/popup/com_btn_org_n.png", kButtonFont},
    {"green", "rcommon/newPopup/ui_button_no.png", "rcommon/newPopup/ui_button_no.png", kButtonFont},
    {"purple", "rcommon/newPopup/ui_button_yes.png", "Common/popup/com_btn_pre_n.png", kButtonFont},
    {"red", "rcommon/newPopup/ui_button_yes.png", "Game/gameBase/NewTips_btn_red_n.png", nullptr},
    {"blue", "rcommon/newPopup/ui_button_no.png", "rcommon/newPopup/ui_button_no.png", nullptr},
};

// Null for an unknown name, in which case setUpButton leaves the layout's pictures and font alone.
const ButtonColor* findColor(const std::string& name) {
  for (const ButtonColor& c : kButtonColors) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

constexpr const char* kAgreementText =
    "By signing up,you agree to VE Roror  T&C and Privacy Policy.Resident's of the states of Assam, Odisha, "
    "Sikkim, Nagaland or Telangana,and where otherwise prohibited by law are not eligible to enter VE Roror "
    "Paid "
    "leagues.You need to be over 18+";

}  // namespace

CommonPopup::CommonPopup(UiContext& ui, Kind kind) : ui_(ui), kind_(kind) {}

// Returned by reference so that build and onExit change the same field for a given kind.
int& CommonPopup::counter() const {
  return kind_ == Kind::Game ? ui_.gameCommonPopupRetainCount : ui_.commonPopupRetainCount;
}

int CommonPopup::retainCount(const UiContext& ui) {
  return ui.commonPopupRetainCount;
}
int GameCommonPopup::retainCount(const UiContext& ui) {
  return ui.gameCommonPopupRetainCount;
}

CommonPopup::Ptr CommonPopup::create(UiContext& ui, CommonPopupArgs args) {
  return build(ui, std::make_shared<CommonPopup>(ui, Kind::Common), std::move(args));
}

// The downcast holds because build returns the very pointer it was given.
GameCommonPopup::Ptr GameCommonPopup::create(UiContext& ui, CommonPopupArgs args) {
  return std::static_pointer_cast<GameCommonPopup>(
      build(ui, std::make_shared<GameCommonPopup>(ui), std::move(args)));
}

void CommonPopup::onExit() {
  // Taken away by code or with its scene rather than by the player.
  traceClosed("removed");
  // The flag makes the decrement happen once per increment, even if the node exits again later.
  if (counted_) {
    counted_ = false;
    --counter();
  }
}

void CommonPopup::close(const char* how) {
  // Closing runs inside a handler of one of the popup's own controls.
  Node::Ptr keep = shared_from_this();
  // Must come before the removal: the exit would otherwise record "removed" first, and only the
  // first reason is kept.
  traceClosed(how);
  removeFromParent(true);
}

void CommonPopup::traceClosed(const char* how) {
  if (closeTraced_) return;
  closeTraced_ = true;
  if (!ui_.trace.enabled()) return;
  Value fields = Value::table();
  fields.set("name", getName());
  fields.set("how", how);
  ui_.trace.emit("popup_closed", fields);
}

CommonPopup::Ptr CommonPopup::build(UiContext& ui, Ptr popup, CommonPopupArgs args) {
  CommonPopup& self = *popup;
  const bool game = self.kind_ == Kind::Game;
  self.setName(game ? "GameCommonPopup" : "CommonPopup");
  initMaskLayer(ui, self, 0);

  self.counted_ = true;
  const int count = ++self.counter();
  // Only the first open popup of a kind darkens the screen, so stacked ones don't add up: the
  // second gets count 2 and alpha 0. An explicit m_opacity overrides this either way.
  int alpha = count == 1 ? ui.gt.MASK_LAYER_OPACITY : 0;
  if (args.m_opacity) alpha = *args.m_opacity;

  const char* layoutFile =
      args.isLittlePop ? "rcommon/newPopup/popupLittleNew.csb" : "rcommon/newPopup/popupMiddleNew.csb";
  self.panel_ = createCSNode(ui, layoutFile);
  // With no layout an empty node stands in, so the code below has a panel to work on and callers
  // still get a popup.
  if (!self.panel_) self.panel_ = Node::create();
  Node& panel = *self.panel_;
  panel.setAnchorPoint(Vec2(0.5f, 0.5f));
  panel.setPosition(ui.screenCenter());
  // Upright, the middle panel is wider than the screen's narrow side: it is
  // shrunk to fit with a margin, so its close button on the edge is reached.
  const float room = ui.screenSize().width * kPortraitPanelShare;
  // On a screen 720 wide the room is 684, so a panel 900 wide is scaled by 0.76.
  if (ui.gt.screen_portrait && panel.getContentSize().width > room)
    panel.setScale(room / panel.getContentSize().width);

  const Size dimSize = game ? ui.gt.winSize : ui.screenSize();
  // Clamped before the narrowing cast, since 300 would otherwise wrap round to 44.
  self.dim_ =
      LayerColor::create(Color4B(0, 0, 0, static_cast<std::uint8_t>(std::clamp(alpha, 0, 255))), dimSize);
  self.addChild(self.dim_);
  self.addChild(self.panel_);

  if (args.titlePath) {
    if (auto* title = dynamic_cast<ImageView*>(seekNodeByName(&panel, "Image_title"))) {
      title->loadTexture(*args.titlePath);
    }
  }
  auto* content = dynamic_cast<Text*>(seekNodeByName(&panel, "Text_content"));
  if (content) {
    content->setString(args.textStr);
    content->setTextHorizontalAlignment(args.textAlign);
    content->setFontSize(args.fontSize);
  }
  if (args.scrollText) {
    auto* scroll = dynamic_cast<ScrollView*>(seekNodeByName(&panel, "ScrollView_content"));
    if (content) content->setVisible(false);
    if (scroll) {
      Label::Ptr label = createTTFLabel(ui.assets, *args.scrollText, args.fontSize);
      label->setAnchorPoint(Vec2(0.5f, 1));
      label->setTextColor(Color4B(255, 255, 255, 255));
      label->setVerticalAlignment(TextVAlignment::TOP);
      label->setWidth(scroll->getContentSize().width);
      scroll->getInnerContainer()->addChild(label);
      scroll->setInnerContainerSize(label->getContentSize());
      // Read back from the scroll view, so the label, anchored at its top centre, hangs from the
      // top of the size actually in force.
      const Size inner = scroll->getInnerContainerSize();
      label->setPosition(inner.width / 2, inner.height);
      scroll->jumpToTop();
      scroll->setVisible(true);
    }
  }

  // A raw pointer, because a shared one held by the popup's own controls would form a cycle and
  // keep it alive for good.
  CommonPopup* raw = &self;
  self.closeBtn_ = dynamic_cast<Button*>(seekNodeByName(&panel, "Button_close"));
  addBtnPressedListener(ui, self.closeBtn_, [raw](Widget*) { raw->close("close button"); });

  if (args.clickBlankClosed) {
    addSwallowingListener(*self.dim_, {}, [raw](const Touch& touch) {
      Node* bg = seekNodeByName(raw->panel_.get(), "Image_bg");
      if (!bg) return;
      // Testing in the background's own space takes the panel's scale and position into account.
      const Vec2 p = bg->convertToNodeSpace(touch.getLocation());
      const Size s = bg->getContentSize();
      if (!Rect(0, 0, s.width, s.height).containsPoint(p)) raw->close("outside touch");
    });
  }

  // All slots start hidden; setUpButton shows those that have a config.
  for (const char* slot : {"btn_left", "btn_right", "btn_middle"}) {
    if (Node* button = seekNodeByName(&panel, slot)) button->setVisible(false);
  }
  if (args.btnLeftConfig) self.setUpButton("btn_left", ColorID::yellow, *args.btnLeftConfig);
  if (args.btnRightConfig) self.setUpButton("btn_right", ColorID::green, *args.btnRightConfig);
  if (args.btnMiddleConfig) self.setUpButton("btn_middle", ColorID::purple, *args.btnMiddleConfig);

  if (Scene* scene = ui.runningScene()) scene->addChild(popup, CommonZOrder::TIPS_VIEW);
  ui.traceText("popup", args.scrollText ? *args.scrollText : args.textStr);
  return popup;
}

// The press handler keeps `slot` as a bare pointer and passes it on as the close reason, so it
// must outlive the popup, as string literals do.
void CommonPopup::setUpButton(const char* slot, const char* defaultColor, const PopupButtonConfig& config) {
  auto* button = dynamic_cast<Button*>(seekNodeByName(panel_.get(), slot));
  if (!button) return;
  auto* word = dynamic_cast<TextBMFont*>(seekNodeByName(button, "BMFont_word"));
  // The slot's default colour loads nothing and keeps the layout's own look, as with the purple
  // middle button of popupAgreementView.
  if (config.bgColor && *config.bgColor != defaultColor) {
    if (const ButtonColor* color = findColor(*config.bgColor)) {
      const char* image = kind_ == Kind::Game ? color->gameBackground : color->commonBackground;
      button->loadTextureNormal(image);
      button->loadTexturePressed(image);
      if (color->font && word) word->setFntFile(color->font);
    }
  }
  if (config.btnText && word) word->setString(*config.btnText);
  CommonPopup* raw = this;
  addBtnPressedListener(
      ui_, button, [raw, slot, callback = config.callback, stay = config.clickRemoveSelf == false](Widget*) {
        // The callback may itself detach the popup; this reference keeps it alive for the close
        // that follows.
        Node::Ptr keep = raw->shared_from_this();
        if (callback) callback();
        if (!stay) raw->close(slot);
      });
  button->setVisible(true);
}

// The context is held by pointer and must still exist when the timer fires. Counting and dimming
// happen then, not at this call.
void delayCommonPopup(UiContext& ui, float time, bool isShowClose, CommonPopupArgs args) {
  UiContext* context = &ui;
  ui.scheduler().scheduleOnce(
      [context, isShowClose, args = std::move(args)](float) {
        CommonPopup::Ptr popup = CommonPopup::create(*context, args);
        if (Button* close = popup->getCloseBtn()) close->setVisible(isShowClose);
      },
      time);
}

// The OK button has no callback, so pressing it just closes the popup.
CommonPopup::Ptr popupAgreementView(UiContext& ui) {
  CommonPopupArgs args;
  args.fontSize = 32;
  PopupButtonConfig ok;
  ok.bgColor = CommonPopup::ColorID::purple;
  ok.btnText = "OK";
  args.btnMiddleConfig = ok;
  args.scrollText = kAgreementText;
  return CommonPopup::create(ui, std::move(args));
}

}  // namespace felt
