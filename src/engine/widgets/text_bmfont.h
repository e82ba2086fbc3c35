#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/widgets/widget.h"

namespace felt {

class Assets;
struct BitmapFont;

// A one-line text drawn with a bitmap font (.fnt); its size is the sum of
// the glyph advances by the font's line height.
class TextBMFont : public Widget, public Drawable {
 public:
  using Ptr = std::shared_ptr<TextBMFont>;

  explicit TextBMFont(Assets& assets) : assets_(assets) {}
  static Ptr create(Assets& assets, const std::string& text = "", const std::string& fntFile = "");

  // False, with the old font kept, when the font cannot be loaded.
  bool setFntFile(const std::string& fntFile);
  const std::string& getFntFile() const { return fntFile_; }
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 private:
  void measure();

  Assets& assets_;
  std::shared_ptr<const BitmapFont> font_;
  std::string fntFile_;
  std::string text_;
};

}  // namespace felt
