/*
 * Attaches click listeners to widgets together with a pressed look. Each public function refuses a
 * missing widget or listener, installs the click handler, then settles the press reaction: a
 * Button's built-in zoom where the function allows it, else a touch handler that sets scale and
 * texture by phase. A widget gets one reaction or the other from a call, not both.
 */
#include "ui/touch_feedback.h"

#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "ui/ui_context.h"

namespace felt {

namespace {

// Negative because it is added to the resting scale, not multiplied: a widget resting at 0.5 is
// pressed at 0.4.
constexpr float kButtonPressScale = -0.1f;
constexpr float kPlainPressScale = -0.06f;

// Pressed and released looks for a widget without the built-in zoom. The
// resting scale is the one the widget has now.
void installPhaseHandler(Widget& widget, float scale, std::string normalPath = "",
                         std::string highlightPath = "") {
  // Read once at installation, so give the widget its final scale first; a scale set later is
  // overwritten at the next touch.
  const float restX = widget.getScaleX(), restY = widget.getScaleY();
  auto* image = dynamic_cast<ImageView*>(&widget);
  auto look = [=](Widget* sender, bool pressed) {
    sender->setScale(pressed ? restX + scale : restX, pressed ? restY + scale : restY);
    const std::string& path = pressed ? highlightPath : normalPath;
    if (image && !path.empty()) image->loadTexture(path);
  };
  widget.addTouchEventListener([look](Widget* sender, TouchEventType type) {
    switch (type) {
      case TouchEventType::BEGAN:
        look(sender, true);
        break;
      case TouchEventType::MOVED:
        // Sliding off the widget shows the released look and sliding back on the pressed one,
        // before the touch has ended.
        look(sender, sender->isTouchInside(sender->getTouchMovePosition()));
        break;
      case TouchEventType::ENDED:
      case TouchEventType::CANCELED:
        look(sender, false);
        break;
    }
  });
}

bool useBuiltInZoom(Widget& widget, float scale) {
  auto* button = dynamic_cast<Button*>(&widget);
  if (!button) return false;
  button->setPressedActionEnabled(true);
  button->setZoomScale(scale);
  return true;
}

}  // namespace

void addBtnPressedListener(UiContext& ui, Widget* btn, std::function<void(Widget*)> listener,
                           std::optional<float> scale, std::optional<bool> hasSound) {
  if (!btn || !listener) return;
  const bool sound = hasSound.value_or(true);
  // The click handler keeps this pointer, so the sound player must still exist whenever the widget
  // is clicked.
  Sound* player = &ui.sound;
  btn->addClickEventListener([listener = std::move(listener), sound, player](Widget* sender) {
    if (sound) player->playClickBtnSound();
    listener(sender);
  });
  const float s = scale.value_or(kButtonPressScale);
  if (!useBuiltInZoom(*btn, s)) installPhaseHandler(*btn, s);
}

void addPressedListener(Widget* btn, std::function<void(Widget*)> listener, std::optional<float> scale) {
  if (!btn || !listener) return;
  btn->addClickEventListener(std::move(listener));
  installPhaseHandler(*btn, scale.value_or(kPlainPressScale));
}

void addClickEventListenerbtn(Widget* btn, std::function<void(Widget*, const Value&)> listener,
                              Value attachData, std::optional<float> scale, bool press,
                              const std::string& noramlPath, const std::string& highLightPath) {
  if (!btn || !listener) return;
  btn->addClickEventListener([listener = std::move(listener), attachData = std::move(attachData)](
                                 Widget* sender) { listener(sender, attachData); });
  // With press true only the click is installed, and the scale and both paths go unused. A Button
  // takes the zoom below and ignores the paths as well.
  if (press) return;
  const float s = scale.value_or(kPlainPressScale);
  if (!useBuiltInZoom(*btn, s)) installPhaseHandler(*btn, s, noramlPath, highLightPath);
}

}  // namespace felt
