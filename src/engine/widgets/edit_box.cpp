/*
 * Keeps an edited UTF-8 string and draws it through a label that the box owns but never adds as a
 * child. A tap inside leads to openKeyboard, which makes the box the director's text input target;
 * insertText and deleteBackward then change the text while editing_ is set. Both decode to code
 * points, edit at the end and encode again, so limits and deletions never split a character.
 * Handler events go through send, and finish or onExit gives the input target back.
 */
#include "engine/widgets/edit_box.h"

#include <algorithm>

#include "engine/director.h"

namespace felt {
namespace {

// Packs each code point into one to four bytes by its size: U+00E9 is below 0x800, so it becomes
// 0xC3 (0xC0 | 3) and 0xA9 (0x80 | 0x29).
std::string encodeUtf8(const std::u32string& s) {
  std::string out;
  for (char32_t c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

EditBox::EditBox(Assets& assets) : label_(Label::create(assets)) {
  label_->setVerticalAlignment(TextVAlignment::CENTER);
  label_->setLookOwner(this);
}

EditBox::~EditBox() {
  // The label is shared and could outlive the box, so it must not keep the raw pointer given to it
  // in the constructor.
  label_->setLookOwner(nullptr);
}

EditBox::Ptr EditBox::create(Assets& assets, Size size, const std::string& background) {
  auto box = std::make_shared<EditBox>(assets);
  box->setAnchorPoint({0.5f, 0.5f});
  box->ignoreContentAdaptWithSize(false);
  box->setContentSize(size);
  if (!background.empty()) box->background_.load(assets, background, TextureResType::LOCAL);
  box->setTouchEnabled(true);
  return box;
}

// Cuts to the length limit but does not apply the input mode, and sends no "changed", so a handler
// may call it without calling itself again.
void EditBox::setText(const std::string& text) {
  setNeedsRedraw();
  std::u32string chars = decodeUtf8(text);
  if (maxLength_ > 0 && chars.size() > static_cast<std::size_t>(maxLength_)) chars.resize(maxLength_);
  text_ = encodeUtf8(chars);
}

void EditBox::setPlaceHolder(const std::string& text) {
  setNeedsRedraw();
  placeholder_ = text;
}
void EditBox::setFontSize(int size) {
  setNeedsRedraw();
  fontSize_ = std::max(1, size);
}
void EditBox::setPlaceholderFontSize(int size) {
  setNeedsRedraw();
  placeholderFontSize_ = std::max(1, size);
}

void EditBox::setMaxLength(int length) {
  maxLength_ = length;
  // Setting the current text again cuts it to the new limit.
  setText(text_);
}

void EditBox::send(const char* event) {
  if (!handler_) return;
  // Runs a copy, since a handler may unregister or replace itself, which would destroy the
  // function while it runs.
  Handler handler = handler_;
  handler(event, this);
}

void EditBox::openKeyboard() {
  if (editing_) return;
  // Set before the event goes out, so a handler that calls openKeyboard again returns at once.
  editing_ = true;
  if (Director* director = getDirector())
    director->setTextInputTarget(std::static_pointer_cast<EditBox>(shared_from_this()));
  send("began");
}

void EditBox::finish() {
  if (!editing_) return;
  editing_ = false;
  if (Director* director = getDirector()) director->releaseTextInputTarget(this);
  auto keep = weak_from_this().lock();  // a handler may remove the box
  send("ended");
  send("return");
}

bool EditBox::accepts(char32_t c) const {
  switch (inputMode_) {
    case InputMode::NUMERIC:
      return c >= '0' && c <= '9';
    case InputMode::DECIMAL:
      return (c >= '0' && c <= '9') || c == '.';
    case InputMode::PHONE_NUMBER:
      return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == ' ' || c == '(' || c == ')';
    case InputMode::SINGLE_LINE:
      return c != '\n' && c != '\r';
    default:
      return true;
  }
}

void EditBox::insertText(const std::string& utf8) {
  if (!editing_) return;
  std::u32string chars = decodeUtf8(text_);
  std::size_t before = chars.size();
  // A refused character is skipped, while a full box ends the loop: in numeric mode with limit 3,
  // "a34" typed after "12" gives "123".
  for (char32_t c : decodeUtf8(utf8)) {
    if (maxLength_ > 0 && chars.size() >= static_cast<std::size_t>(maxLength_)) break;
    if (accepts(c)) chars.push_back(c);
  }
  if (chars.size() == before) return;
  text_ = encodeUtf8(chars);
  send("changed");
}

void EditBox::deleteBackward() {
  if (!editing_ || text_.empty()) return;
  std::u32string chars = decodeUtf8(text_);
  chars.pop_back();
  text_ = encodeUtf8(chars);
  send("changed");
}

bool EditBox::onTouchBegan(const Touch& touch) {
  if (isTouchInside(touch.getLocation())) return Widget::onTouchBegan(touch);
  // A tap elsewhere ends editing but is left to whatever lies there.
  finish();
  return false;
}

void EditBox::onTouchEnded(const Touch& touch) {
  // Read before the base class handles the release, which may change the highlight.
  bool inside = isHighlighted();
  Widget::onTouchEnded(touch);
  if (inside && isEnabled()) openKeyboard();
}

// A box that leaves the scene stops taking keys. Quietly: its handler may
// belong to whatever is being torn down with the scene.
void EditBox::onExit() {
  if (!editing_) return;
  editing_ = false;
  if (Director* director = getDirector()) director->releaseTextInputTarget(this);
}

void EditBox::onCleanup() {
  // A handler that captured a shared pointer to the box would otherwise keep it alive in a cycle.
  handler_ = nullptr;
  Widget::onCleanup();
}

std::string EditBox::shown() const {
  if (inputFlag_ != InputFlag::PASSWORD) return text_;
  // One star per code point, not per byte, so a two-byte letter shows as one star.
  return std::string(decodeUtf8(text_).size(), '*');
}

void EditBox::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  Size box = getContentSize();
  background_.draw(canvas, world, box, true, {}, opacity, getDisplayedColor());
  bool placeholder = text_.empty();
  // The placeholder does not go through shown(), so a password box still displays it readably.
  label_->setString(placeholder ? placeholder_ : shown());
  label_->setSystemFontSize(placeholder ? placeholderFontSize_ : fontSize_);
  label_->setTextColor(placeholder ? placeholderColor_ : fontColor_);
  label_->setDimensions(box.width, box.height);
  label_->draw(canvas, world, opacity);
}

}  // namespace felt
