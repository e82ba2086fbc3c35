/*
 * Builds a digit keypad and turns its key presses into a string for the owner. Digit and delete
 * presses edit numberStr_ and then go through checkFinish, which reports the string and, at the
 * limit, calls removeSelf; a touch outside the panel calls removeSelf directly. closed_ makes that
 * ending happen once. Without a limit checkFinish returns at once, so the owner hears nothing
 * until the closing report.
 */
#include "ui/keyboard.h"

#include "engine/widgets/widget.h"
#include "ui/layouts.h"
#include "ui/mask_layer.h"
#include "ui/node_queries.h"
#include "ui/touch_feedback.h"
#include "ui/ui_context.h"

namespace felt {

namespace {

// The digits stay out of the trace: they may be codes or amounts.
void traceState(UiContext& ui, const char* state) {
  if (!ui.trace.enabled()) return;
  Value fields = Value::table();
  fields.set("state", state);
  ui.trace.emit("keyboard", fields);
}

}  // namespace

Keyboard::Keyboard(UiContext& ui, std::optional<int> limitedLenth, Callback callback, std::string inputStr)
    : ui_(ui), limitedLenth_(limitedLenth), callback_(std::move(callback)), numberStr_(std::move(inputStr)) {}

Keyboard::Ptr Keyboard::create(UiContext& ui, std::optional<int> limitedLenth, Callback callback,
                               std::optional<std::string> inputStr) {
  auto keyboard = std::make_shared<Keyboard>(ui, limitedLenth, std::move(callback), inputStr.value_or(""));
  keyboard->build();
  return keyboard;
}

void Keyboard::build() {
  setName("Keyboard");
  initMaskLayer(ui_, *this, 0);
  const Size screen = ui_.screenSize();

  LayerColor::Ptr layer = LayerColor::create(Color4B(0, 0, 0, 0), screen);
  addChild(layer);

  panel_ = createCSNode(ui_, ui_.gt.screen_portrait ? "rcommon/rkeyboard/rkeyboard_s_portait.csb"
                                                    : "rcommon/rkeyboard/rkeyboard_s.csb");
  if (!panel_) panel_ = Node::create();
  panel_->setContentSize(screen);
  panel_->setAnchorPoint(Vec2(0.5f, 0.5f));
  panel_->setPosition(screen.width / 2, screen.height / 2);
  addChild(panel_);
  panel_->setGlobalZOrder(10);

  // The handlers capture a raw pointer because they hang on the keypad's own descendants; a shared
  // pointer there would keep the keypad alive through itself.
  Keyboard* self = this;
  addSwallowingListener(*layer, {}, [self](const Touch& touch) {
    Node* bg = seekNodeByName(self->panel_.get(), "Image_bg");
    if (!bg) return;
    // The touch is converted to the background's own space, so the test against (0, 0, width,
    // height) holds wherever the panel stands.
    const Vec2 p = bg->convertToNodeSpace(touch.getLocation());
    const Size s = bg->getContentSize();
    if (!Rect(0, 0, s.width, s.height).containsPoint(p)) self->removeSelf();
  });

  for (char digit = '0'; digit <= '9'; ++digit) {
    auto* key = dynamic_cast<Widget*>(seekNodeByName(panel_.get(), std::string("number_") + digit));
    addBtnPressedListener(ui_, key, [self, digit](Widget*) { self->pressDigit(digit); });
  }
  auto* del = dynamic_cast<Widget*>(seekNodeByName(panel_.get(), "number_del"));
  addBtnPressedListener(ui_, del, [self](Widget*) { self->pressDelete(); });
}

void Keyboard::pressDigit(char digit) {
  Node::Ptr keep = shared_from_this();
  // Must come before the append: with a limit of 4, a prefilled "1234" followed by 7 becomes "7",
  // not "12347".
  clearFullStr();
  numberStr_ += digit;
  checkFinish();
}

void Keyboard::pressDelete() {
  Node::Ptr keep = shared_from_this();
  if (!numberStr_.empty()) {
    // Drop one whole character, so a prefilled text never ends mid-character.
    std::size_t end = numberStr_.size() - 1;
    while (end > 0 && (static_cast<unsigned char>(numberStr_[end]) & 0xC0) == 0x80) --end;
    // For the bytes 31 32 C3 A9, end steps back from A9 to C3 and both go, leaving "12".
    numberStr_.erase(end);
  }
  checkFinish();
}

void Keyboard::clearFullStr() {
  // The size is cast to a signed type so that a negative limit is not turned into a huge unsigned
  // number by the comparison.
  if (limitedLenth_ && static_cast<long long>(numberStr_.size()) >= *limitedLenth_) numberStr_.clear();
}

void Keyboard::checkFinish() {
  if (!limitedLenth_) return;
  // A copy: the owner may close the keypad from its callback, which drops it.
  if (const Callback callback = callback_) callback(numberStr_, false);
  // With a limit of 4, the fourth digit reports "1234" with false above and again with true from
  // removeSelf. If the callback has already closed the keypad through removeSelf, closed_ stops
  // this second call.
  if (static_cast<long long>(numberStr_.size()) >= *limitedLenth_) removeSelf();
}

void Keyboard::removeSelf() {
  if (closed_) return;
  // Set before the callback runs, so a callback that calls removeSelf again returns at the check
  // above.
  closed_ = true;
  // Detaching may release the last other owner, and ui_ is still read for the trace afterwards.
  Node::Ptr keep = shared_from_this();
  if (const Callback callback = callback_) callback(numberStr_, true);
  removeFromParent(true);
  traceState(ui_, "close");
}

Keyboard::Ptr showKeyboard(UiContext& ui, std::optional<int> limitedLenth, Keyboard::Callback callback,
                           std::optional<std::string> inputStr, Node* root) {
  Keyboard::Ptr keyboard = Keyboard::create(ui, limitedLenth, std::move(callback), std::move(inputStr));
  // With neither a root nor a running scene the keypad stays detached, and the returned pointer is
  // what keeps it alive.
  Node* parent = root ? root : ui.runningScene();
  if (parent) parent->addChild(keyboard, kKeyboardZOrder);
  traceState(ui, "show");
  return keyboard;
}

}  // namespace felt
