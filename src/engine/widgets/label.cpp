/*
 * Lays out text and caches each line as a texture, then draws those textures with colour, outline
 * and shadow applied. Setters that affect measurement end in relayout, which updates the content
 * size and marks the cached lines stale; draw renders them again when they are stale or when the
 * transform asks for another raster scale. Colour, alignment and shadow changes need only a
 * redraw. Layout works in points while textures are in pixels, and draw converts between the two.
 */
#include "engine/widgets/label.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace felt {

Label::Label(Assets& assets) : assets_(assets) {}

Label::Ptr Label::create(Assets& assets, const std::string& text, int fontSize, Size dimensions,
                         TextHAlignment hAlign, TextVAlignment vAlign) {
  // Fields are filled directly so that the text is laid out once, not once per setter.
  auto label = std::make_shared<Label>(assets);
  label->setAnchorPoint({0.5f, 0.5f});
  label->text_ = text;
  label->fontSize_ = std::max(1, fontSize);
  label->dimensions_ = dimensions;
  label->hAlign_ = hAlign;
  label->vAlign_ = vAlign;
  label->relayout();
  return label;
}

Label::Ptr Label::createWithSystemFont(Assets& assets, const std::string& text, const std::string& font,
                                       int fontSize, Size dimensions, TextHAlignment hAlign,
                                       TextVAlignment vAlign) {
  auto label = create(assets, text, fontSize, dimensions, hAlign, vAlign);
  // The name is only stored; relayout does not pass it on, so setting it late changes nothing in
  // the layout.
  label->fontName_ = font;
  return label;
}

void Label::setString(const std::string& text) {
  // Unchanged text keeps its layout and its rendered lines.
  if (text == text_) return;
  text_ = text;
  relayout();
}

void Label::setSystemFontSize(int size) {
  fontSize_ = std::max(1, size);
  relayout();
}

void Label::setDimensions(float width, float height) {
  dimensions_ = {std::max(0.0f, width), std::max(0.0f, height)};
  relayout();
}

void Label::setLineSpacing(float spacing) {
  lineSpacing_ = spacing;
  relayout();
}

void Label::setContentSize(Size size) {
  // During relayout the measured size goes straight to the node. Any other caller's size becomes
  // fixed dimensions; without the flag the two functions would call each other forever.
  if (settingSize_) return Node::setContentSize(size);
  setDimensions(size.width, size.height);
}

void Label::enableOutline(Color4B color, int size) {
  setNeedsRedraw();
  outlineColor_ = color;
  outlineSize_ = std::max(0, size);
  relayout();
}

void Label::enableShadow(Color4B color, Size offset, int blurRadius) {
  setNeedsRedraw();
  shadow_ = true;
  shadowColor_ = color;
  shadowOffset_ = offset;
  shadowBlur_ = blurRadius;
}

void Label::disableEffect() {
  shadow_ = false;
  outlineSize_ = 0;
  relayout();
}

// The outline takes its size on both sides: with outline 2 and width 100, pad is 4 and the text
// wraps at 96. A dimension of 0 means measured, and a wrap of 0 means no width limit. The observer
// runs last, when the new size is already in place.
void Label::relayout() {
  float pad = 2.0f * outlineSize_;
  float wrap = dimensions_.width > 0 ? std::max(1.0f, dimensions_.width - pad) : 0;
  layout_ = layoutText(assets_.fonts(), text_, fontSize_, wrap, lineSpacing_);
  Size size{layout_.width + pad, layout_.height + pad};
  if (dimensions_.width > 0) size.width = dimensions_.width;
  if (dimensions_.height > 0) size.height = dimensions_.height;
  settingSize_ = true;
  setContentSize(size);
  settingSize_ = false;
  rendered_ = false;
  setNeedsRedraw();
  if (relayoutObserver_) relayoutObserver_();
}

float Label::rasterScaleFor(const AffineTransform& world) {
  // Quarter steps, so a panel's pop-in overshoot draws the text again at
  // most once or twice; never below one, so a shrunk label keeps its look.
  const float scale = std::sqrt(std::abs(world.a * world.d - world.b * world.c));
  // Written as a negated test so that NaN also gives 1.
  if (!(scale > 1)) return 1;
  // The 0.05 lets a scale just past a step stay on it: 1.26 gives ceil(4.99) / 4 = 1.25, while 1.3
  // gives ceil(5.15) / 4 = 1.5.
  return std::min(std::ceil(scale * 4 - 0.05f) / 4, kMaxRasterScale);
}

void Label::renderLines(float rasterScale) {
  rendered_ = true;
  rasterScale_ = rasterScale;
  glyphs_.clear();
  outlines_.clear();
  rasterFontSize_ = std::max(1, static_cast<int>(std::lround(fontSize_ * rasterScale)));
  const int outline = static_cast<int>(std::lround(outlineSize_ * rasterScale));
  for (const auto& line : layout_.lines) {
    glyphs_.push_back(Texture::adopt(renderLine(assets_.fonts(), line, rasterFontSize_), ""));
    // A null entry keeps outlines_ in step with glyphs_, as draw uses one index for both.
    outlines_.push_back(outlineSize_ > 0
                            ? Texture::adopt(renderLine(assets_.fonts(), line, rasterFontSize_, outline), "")
                            : nullptr);
  }
  // Lines share atlas pages on the GPU, so a screen of labels is one draw.
  for (auto* list : {&glyphs_, &outlines_})
    for (const TexturePtr& t : *list)
      if (t) t->setPackable();
}

void Label::draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) {
  if (text_.empty()) return;
  // Drawn onto more pixels than points (a dense screen), the glyphs are
  // made at the pixels' size, not scaled up from the points'.
  const float rasterScale = rasterScaleFor(world);
  if (!rendered_ || rasterScale != rasterScale_) renderLines(rasterScale);
  // Turns texture pixels back into points using the rounded font size: 18 points at scale 1.5 are
  // made at 27, so unit is 2/3.
  const float unit = static_cast<float>(fontSize_) / static_cast<float>(rasterFontSize_);
  const Size box = getContentSize();
  const float pad = static_cast<float>(outlineSize_);
  const float textHeight = layout_.height;
  float top = box.height - pad;
  // y grows upwards and top is the upper edge of the first line: a 20-high text in a 40-high box
  // starts at 30 and ends at 10.
  if (vAlign_ == TextVAlignment::CENTER) top = (box.height + textHeight) / 2;
  if (vAlign_ == TextVAlignment::BOTTOM) top = textHeight + pad;
  const Color3B node = getDisplayedColor();
  // Multiplies the colour by the node's own: 200 under a node channel of 128 gives 100.
  auto tinted = [&](Color4B c) {
    return Color3B(static_cast<std::uint8_t>(c.r * node.r / 255),
                   static_cast<std::uint8_t>(c.g * node.g / 255),
                   static_cast<std::uint8_t>(c.b * node.b / 255));
  };
  auto alpha = [&](Color4B c) { return static_cast<std::uint8_t>(c.a * opacity / 255); };
  for (std::size_t i = 0; i < glyphs_.size(); ++i) {
    const TexturePtr& glyph = glyphs_[i];
    if (!glyph) continue;
    float lineTop = top - i * (layout_.lineHeight + lineSpacing_);
    float w = glyph->width() * unit, h = glyph->height() * unit;
    float avail = box.width - 2 * pad;
    float x = pad;
    if (hAlign_ == TextHAlignment::CENTER) x = pad + (avail - w) / 2;
    if (hAlign_ == TextHAlignment::RIGHT) x = pad + avail - w;
    PixelRect all{0, 0, glyph->width(), glyph->height()};
    // Shadow, outline and glyph are drawn in that order, so the letter's face ends up on top.
    if (shadow_) {
      Rect at{x + shadowOffset_.width, lineTop - h + shadowOffset_.height, w, h};
      canvas.drawImage(world, *glyph, all, at, alpha(shadowColor_), tinted(shadowColor_));
    }
    if (const TexturePtr& outline = outlines_[i]) {
      float ow = outline->width() * unit, oh = outline->height() * unit;
      // The outline image is shifted left and down by pad so that its border surrounds the glyph.
      canvas.drawImage(world, *outline, {0, 0, outline->width(), outline->height()},
                       {x - pad, lineTop - h - pad, ow, oh}, alpha(outlineColor_), tinted(outlineColor_));
    }
    canvas.drawImage(world, *glyph, all, {x, lineTop - h, w, h}, alpha(textColor_), tinted(textColor_));
  }
}

}  // namespace felt
