#include "engine/widgets/text.h"

namespace felt {

Text::Text(Assets& assets) : label_(Label::create(assets)) {
  label_->setLookOwner(this);
}

Text::~Text() {
  label_->setLookOwner(nullptr);
}

Text::Ptr Text::create(Assets& assets, const std::string& text, const std::string& fontName, int fontSize) {
  auto t = std::make_shared<Text>(assets);
  t->setAnchorPoint({0.5f, 0.5f});
  // The widget owns the label and the label keeps this observer, so a shared pointer here would
  // keep both alive forever.
  std::weak_ptr<Node> weak = t;
  t->label_->setRelayoutObserver([weak] {
    if (auto self = weak.lock()) std::static_pointer_cast<Text>(self)->sync();
  });
  t->label_->setSystemFontName(fontName);
  t->label_->setSystemFontSize(fontSize);
  t->label_->setString(text);
  t->sync();
  return t;
}

void Text::sync() {
  if (!isIgnoreContentAdaptWithSize()) return;
  // While set, a setContentSize() call made during the resize goes straight to Node instead of
  // being ignored.
  syncing_ = true;
  Node::setContentSize(label_->getContentSize());
  syncing_ = false;
}

void Text::setContentSize(Size size) {
  if (syncing_) return Node::setContentSize(size);
  if (isIgnoreContentAdaptWithSize()) return;
  label_->setDimensions(size.width, size.height);
  Node::setContentSize(size);
}

void Text::setTextAreaSize(Size size) {
  // Must come first, since setContentSize() ignores requests while the widget adapts.
  ignoreContentAdaptWithSize(false);
  setContentSize(size);
}

void Text::onAdaptChanged() {
  sync();
}

void Text::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  Size box = getContentSize(), t = label_->getContentSize();
  label_->setColor(getDisplayedColor());
  // Centres the text in the box: 120 by 20 text in a 200 by 50 box is shifted by (40, 15).
  AffineTransform at =
      world * AffineTransform{1, 0, 0, 1, (box.width - t.width) / 2, (box.height - t.height) / 2};
  label_->draw(canvas, at, opacity);
}

}  // namespace felt
