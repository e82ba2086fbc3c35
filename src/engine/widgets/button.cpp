/*
 * Shows one of three images according to the button's state and draws the title label centred over
 * it. The label is made by the first title setter and painted from draw, with this button as its
 * look owner. Loading a normal image sets the size unless scale-9 is on; with neither, the title
 * sets it.
 */
#include "engine/widgets/button.h"

namespace felt {

Button::Button(Assets& assets) : assets_(assets) {}

// A label still held elsewhere must not keep pointing to a destroyed button.
Button::~Button() {
  if (title_) title_->setLookOwner(nullptr);
}

Button::Ptr Button::create(Assets& assets, const std::string& normal, const std::string& pressed,
                           const std::string& disabled, TextureResType type) {
  auto b = std::make_shared<Button>(assets);
  b->setAnchorPoint({0.5f, 0.5f});
  b->setTouchEnabled(true);
  if (!normal.empty()) b->loadTextureNormal(normal, type);
  if (!pressed.empty()) b->loadTexturePressed(pressed, type);
  if (!disabled.empty()) b->loadTextureDisabled(disabled, type);
  return b;
}

bool Button::load(ImageSlot& slot, const std::string& name, TextureResType type) {
  setNeedsRedraw();
  // An empty name keeps the slot's current image and counts as a failure.
  if (name.empty()) return false;
  return slot.load(assets_, name, type);
}

bool Button::loadTextureNormal(const std::string& name, TextureResType type) {
  if (!load(normal_, name, type)) return false;
  // Under scale-9 the size already set stays, so enable it before loading to keep a custom size.
  if (!scale9_) setContentSize(normal_.size());
  return true;
}

bool Button::loadTexturePressed(const std::string& name, TextureResType type) {
  return load(pressed_, name, type);
}
bool Button::loadTextureDisabled(const std::string& name, TextureResType type) {
  return load(disabled_, name, type);
}

Label& Button::title() {
  if (!title_) {
    title_ = Label::create(assets_, "", 14);
    title_->setHorizontalAlignment(TextHAlignment::CENTER);
    title_->setLookOwner(this);
  }
  return *title_;
}

// A button drawn by its title alone is as large as the title, so it can be
// pressed where it shows.
void Button::fitTitle() {
  if (normal_.empty() && !scale9_ && title_) setContentSize(title_->getContentSize());
}

void Button::setTitleText(const std::string& text) {
  title().setString(text);
  fitTitle();
}
void Button::setTitleFontSize(int size) {
  title().setSystemFontSize(size);
  fitTitle();
}
void Button::setTitleColor(Color3B color) {
  title().setTextColor({color.r, color.g, color.b, 255});
}
Color3B Button::getTitleColor() const {
  if (!title_) return {};
  Color4B c = title_->getTextColor();
  return {c.r, c.g, c.b};
}

void Button::onPressStateChanged() {
  // zoomed_ lets only the first highlighted call record the resting scale: rest 1 with zoom 0.1
  // shows 1.1, and a repeated call does not grow it to 1.2.
  if (isHighlighted() && zoomOnPress_ && !zoomed_) {
    restScaleX_ = getScaleX(), restScaleY_ = getScaleY();
    zoomed_ = true;
    setScale(restScaleX_ + zoomScale_, restScaleY_ + zoomScale_);
  } else if (!isHighlighted() && zoomed_) {
    // Decided by zoomed_, so turning the zoom off mid-press still restores the scale.
    zoomed_ = false;
    setScale(restScaleX_, restScaleY_);
  }
}

void Button::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  // Disabled comes before pressed, and a state without its own image falls through, in the end to
  // the normal one.
  const ImageSlot* slot = &normal_;
  if (!isEnabled() && !disabled_.empty())
    slot = &disabled_;
  else if (isHighlighted() && !pressed_.empty())
    slot = &pressed_;
  Size box = getContentSize();
  slot->draw(canvas, world, box, scale9_, capInsets_, opacity, getDisplayedColor());
  if (title_ && !title_->getString().empty()) {
    Size t = title_->getContentSize();
    // Half the spare room on each axis: a 60x20 title in a 100x40 box moves by 20 and 10. A larger
    // title gets negative offsets and overhangs evenly.
    AffineTransform at =
        world * AffineTransform{1, 0, 0, 1, (box.width - t.width) / 2, (box.height - t.height) / 2};
    title_->draw(canvas, at, opacity);
  }
}

}  // namespace felt
