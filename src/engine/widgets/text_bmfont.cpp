/*
 * Draws one line of text glyph by glyph from a bitmap font's texture. Changing the text or the
 * font measures again, so the content size follows both. Without a font the size is reset and
 * nothing is drawn, but the text is kept and measured once a font loads.
 */
#include "engine/widgets/text_bmfont.h"

#include "engine/cache/assets.h"

namespace felt {

TextBMFont::Ptr TextBMFont::create(Assets& assets, const std::string& text, const std::string& fntFile) {
  auto t = std::make_shared<TextBMFont>(assets);
  t->setAnchorPoint({0.5f, 0.5f});
  if (!fntFile.empty()) t->setFntFile(fntFile);
  t->setString(text);
  return t;
}

bool TextBMFont::setFntFile(const std::string& fntFile) {
  setNeedsRedraw();
  auto font = assets_.bitmapFont(fntFile);
  if (!font) return false;
  font_ = std::move(font);
  fntFile_ = fntFile;
  measure();
  return true;
}

void TextBMFont::setString(const std::string& text) {
  setNeedsRedraw();
  text_ = text;
  measure();
}

void TextBMFont::measure() {
  if (!font_) return setContentSize({});
  setContentSize({static_cast<float>(font_->lineWidth(text_)), static_cast<float>(font_->lineHeight)});
}

void TextBMFont::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  if (!font_ || !font_->texture) return;
  float x = 0;
  const float top = static_cast<float>(font_->lineHeight);
  for (char32_t c : decodeUtf8(text_)) {
    auto it = font_->glyphs.find(c);
    // A character the font lacks is skipped and leaves no gap, because x does not advance.
    if (it == font_->glyphs.end()) continue;
    const BitmapFont::Glyph& g = it->second;
    // A glyph without pixels, such as a space may be, draws nothing but still advances x below.
    if (g.width > 0 && g.height > 0) {
      // yoffset counts down from the top of the line, while y here counts up from the bottom. With
      // line height 32, yoffset 4 and height 20, the glyph's lower edge is at 32 - 4 - 20 = 8.
      Rect at{x + g.xoffset, top - g.yoffset - g.height, static_cast<float>(g.width),
              static_cast<float>(g.height)};
      canvas.drawImage(world, *font_->texture, {g.x, g.y, g.width, g.height}, at, opacity,
                       getDisplayedColor());
    }
    x += g.xadvance;
  }
}

}  // namespace felt
