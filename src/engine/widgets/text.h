#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/widgets/label.h"
#include "engine/widgets/widget.h"

namespace felt {

// A text widget over a Label (its virtual renderer). While it adapts to its
// content (the default) its content size is the text's measured size; with a
// text area size it keeps that size and wraps the text inside it.
class Text : public Widget, public Drawable {
 public:
  using Ptr = std::shared_ptr<Text>;

  explicit Text(Assets& assets);
  ~Text() override;
  static Ptr create(Assets& assets, const std::string& text = "", const std::string& fontName = "",
                    int fontSize = 20);

  void setString(const std::string& text) { label_->setString(text); }
  const std::string& getString() const { return label_->getString(); }
  void setFontSize(int size) { label_->setSystemFontSize(size); }
  int getFontSize() const { return label_->getSystemFontSize(); }
  void setFontName(const std::string& name) { label_->setSystemFontName(name); }
  const std::string& getFontName() const { return label_->getSystemFontName(); }
  void setTextColor(Color4B color) { label_->setTextColor(color); }
  Color4B getTextColor() const { return label_->getTextColor(); }
  void setTextHorizontalAlignment(TextHAlignment a) { label_->setHorizontalAlignment(a); }
  TextHAlignment getTextHorizontalAlignment() const { return label_->getHorizontalAlignment(); }
  void setTextVerticalAlignment(TextVAlignment a) { label_->setVerticalAlignment(a); }
  TextVAlignment getTextVerticalAlignment() const { return label_->getVerticalAlignment(); }
  // Fixes the widget's size and wraps the text in it (stops adapting).
  void setTextAreaSize(Size size);
  Size getTextAreaSize() const { return label_->getDimensions(); }
  Label* getVirtualRenderer() const { return label_.get(); }
  Size getVirtualRendererSize() const { return label_->getContentSize(); }

  // While adapting, the size follows the text and requests are ignored;
  // otherwise the size becomes the text area.
  void setContentSize(Size size) override;

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 protected:
  void onAdaptChanged() override;

 private:
  void sync();

  Label::Ptr label_;
  bool syncing_ = false;
};

}  // namespace felt
