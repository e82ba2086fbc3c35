#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/cache/assets.h"
#include "engine/node.h"
#include "engine/render/drawable.h"
#include "engine/render/text_layout.h"

namespace felt {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

// A text drawn with a TrueType face (DejaVu Sans, or Noto Sans Devanagari
// for Devanagari texts). Its content size comes from the face's metrics:
// the widest line by the line count (plus line spacing), or the fixed
// dimensions when both are set; a width alone wraps the text on word
// boundaries and the height follows the lines.
class Label : public Node, public Drawable {
 public:
  using Ptr = std::shared_ptr<Label>;

  explicit Label(Assets& assets);
  static Ptr create(Assets& assets, const std::string& text = "", int fontSize = 18, Size dimensions = {},
                    TextHAlignment hAlign = TextHAlignment::LEFT,
                    TextVAlignment vAlign = TextVAlignment::TOP);
  // The engine's default face serves every font name.
  static Ptr createWithSystemFont(Assets& assets, const std::string& text, const std::string& font,
                                  int fontSize, Size dimensions = {},
                                  TextHAlignment hAlign = TextHAlignment::LEFT,
                                  TextVAlignment vAlign = TextVAlignment::TOP);

  const std::string& getString() const { return text_; }
  void setString(const std::string& text);
  int getSystemFontSize() const { return fontSize_; }
  void setSystemFontSize(int size);
  const std::string& getSystemFontName() const { return fontName_; }
  void setSystemFontName(const std::string& name) { fontName_ = name; }

  Size getDimensions() const { return dimensions_; }
  void setDimensions(float width, float height);
  float getWidth() const { return dimensions_.width; }
  void setWidth(float width) { setDimensions(width, dimensions_.height); }
  float getHeight() const { return dimensions_.height; }
  void setHeight(float height) { setDimensions(dimensions_.width, height); }
  void setMaxLineWidth(float width) { setWidth(width); }
  float getLineSpacing() const { return lineSpacing_; }
  void setLineSpacing(float spacing);
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  void setHorizontalAlignment(TextHAlignment a) {
    hAlign_ = a;
    setNeedsRedraw();
  }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }
  void setVerticalAlignment(TextVAlignment a) {
    vAlign_ = a;
    setNeedsRedraw();
  }
  void setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h, vAlign_ = v;
    setNeedsRedraw();
  }

  Color4B getTextColor() const { return textColor_; }
  void setTextColor(Color4B color) {
    textColor_ = color;
    setNeedsRedraw();
  }
  // Outline of `size` pixels around every glyph; the label grows by it.
  void enableOutline(Color4B color, int size = -1);
  void enableShadow(Color4B color = {0, 0, 0, 255}, Size offset = {2, -2}, int blurRadius = 0);
  void disableEffect();
  bool isOutlineEnabled() const { return outlineSize_ > 0; }
  int getOutlineSize() const { return outlineSize_; }
  Color4B getOutlineColor() const { return outlineColor_; }
  bool isShadowEnabled() const { return shadow_; }
  Color4B getShadowColor() const { return shadowColor_; }
  Size getShadowOffset() const { return shadowOffset_; }
  int getShadowBlurRadius() const { return shadowBlur_; }

  int getStringNumLines() const { return static_cast<int>(layout_.lines.size()); }
  const TextLayout& getTextLayout() const { return layout_; }
  // Content size set directly acts as fixed dimensions.
  void setContentSize(Size size) override;

  // Told after every change of the text's measured size; widgets that show
  // a label inside them keep their own size with it.
  void setRelayoutObserver(std::function<void()> observer) { relayoutObserver_ = std::move(observer); }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 private:
  static constexpr float kMaxRasterScale = 4;
  // How many pixels a point of this label covers where it is drawn, in
  // quarter steps from one.
  static float rasterScaleFor(const AffineTransform& world);
  void relayout();
  void renderLines(float rasterScale);

  Assets& assets_;
  std::string text_;
  std::string fontName_;
  int fontSize_ = 18;
  Size dimensions_;
  float lineSpacing_ = 0;
  TextHAlignment hAlign_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  Color4B textColor_{255, 255, 255, 255};
  int outlineSize_ = 0;
  Color4B outlineColor_{0, 0, 0, 255};
  bool shadow_ = false;
  Color4B shadowColor_{0, 0, 0, 255};
  Size shadowOffset_;
  int shadowBlur_ = 0;
  TextLayout layout_;
  // Rendered lines (white glyphs, tinted at draw time) and their outlines.
  std::vector<TexturePtr> glyphs_;
  std::vector<TexturePtr> outlines_;
  bool rendered_ = false;
  float rasterScale_ = 1;    // pixels per point the lines were made at
  int rasterFontSize_ = 18;  // the font size that made them
  bool settingSize_ = false;
  std::function<void()> relayoutObserver_;
};

}  // namespace felt
