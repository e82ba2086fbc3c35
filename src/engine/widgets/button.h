/*
 * Declares a widget that paints itself: press changes arrive through onPressStateChanged, which
 * adjusts the scale, while draw picks image and title from the state held here. Changing an image
 * or how it is stretched also asks for a redraw. The title label does not exist until a title
 * setter runs, so the getters answer without one.
 */
#pragma once

#include <memory>
#include <string>

#include "engine/render/drawable.h"
#include "engine/widgets/image_slot.h"
#include "engine/widgets/label.h"
#include "engine/widgets/widget.h"

namespace felt {

// A push button with normal, pressed and disabled images and an optional
// title. With the built-in press zoom on, a pressed button shows its resting
// scale (read when the press begins) plus the zoom scale.
class Button : public Widget, public Drawable {
 public:
  using Ptr = std::shared_ptr<Button>;

  explicit Button(Assets& assets);
  ~Button() override;
  static Ptr create(Assets& assets, const std::string& normal = "", const std::string& pressed = "",
                    const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);

  bool loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
  const std::string& getNormalFile() const { return normal_.path; }
  const std::string& getPressedFile() const { return pressed_.path; }
  const std::string& getDisabledFile() const { return disabled_.path; }

  // Leaves the content size alone; the flag is read by the next load of the normal image, by title
  // fitting and by draw.
  void setScale9Enabled(bool enabled) {
    scale9_ = enabled;
    setNeedsRedraw();
  }
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(Rect insets) {
    capInsets_ = insets;
    setNeedsRedraw();
  }
  Rect getCapInsets() const { return capInsets_; }

  // Read in onPressStateChanged, so changing it does not by itself rescale a button already
  // pressed.
  void setPressedActionEnabled(bool enabled) { zoomOnPress_ = enabled; }
  bool isPressedActionEnabled() const { return zoomOnPress_; }
  // Added to the scale of each axis, not multiplied: 0.1 turns a resting 2 into 2.1.
  void setZoomScale(float scale) { zoomScale_ = scale; }
  float getZoomScale() const { return zoomScale_; }

  void setTitleText(const std::string& text);
  std::string getTitleText() const { return title_ ? title_->getString() : ""; }
  void setTitleFontSize(int size);
  // Gives 0 while no title exists, although a new label starts at size 14.
  int getTitleFontSize() const { return title_ ? title_->getSystemFontSize() : 0; }
  void setTitleColor(Color3B color);
  Color3B getTitleColor() const;
  // Created with the first title; null before.
  Label* getTitleRenderer() const { return title_.get(); }

  void draw(Canvas& canvas, const AffineTransform& world, std::uint8_t opacity) override;

 protected:
  void onPressStateChanged() override;

 private:
  bool load(ImageSlot& slot, const std::string& name, TextureResType type);
  Label& title();
  void fitTitle();

  // Held by reference and used for later loads and for the title, so it must outlive the button.
  Assets& assets_;
  ImageSlot normal_, pressed_, disabled_;
  bool scale9_ = false;
  Rect capInsets_;
  bool zoomOnPress_ = false;
  float zoomScale_ = 0.1f;
  // True while the zoomed scale is applied; restScaleX_ and restScaleY_ are meaningful only then.
  bool zoomed_ = false;
  float restScaleX_ = 1, restScaleY_ = 1;
  Label::Ptr title_;
};

}  // namespace felt
