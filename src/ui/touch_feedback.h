#pragma once

#include <functional>
#include <optional>
#include <string>

#include "base/value.h"
#include "engine/widgets/widget.h"

namespace felt {

class UiContext;

// The click and press reactions every control shares. Missing widgets or
// listeners install nothing.

// Click sound (unless `hasSound` is false; absent counts as true), then
// `listener`. Pressed controls shrink by `scale` (default -0.1): buttons
// through their built-in press zoom, other widgets through a phase handler.
void addBtnPressedListener(UiContext& ui, Widget* btn, std::function<void(Widget*)> listener,
                           std::optional<float> scale = std::nullopt,
                           std::optional<bool> hasSound = std::nullopt);

// `listener` without sound; the phase handler (never the built-in zoom)
// shrinks the control by `scale` (default -0.06) while pressed.
void addPressedListener(Widget* btn, std::function<void(Widget*)> listener,
                        std::optional<float> scale = std::nullopt);

// `listener` with `attachData`, without sound. Unless `press` is true the
// control shows its pressed look (scale plus `scale`, default -0.06, and for
// image widgets `highLightPath`) while the touch is on it and its released
// look (resting scale, `noramlPath`) otherwise.
void addClickEventListenerbtn(Widget* btn, std::function<void(Widget*, const Value&)> listener,
                              Value attachData, std::optional<float> scale = std::nullopt, bool press = false,
                              const std::string& noramlPath = "", const std::string& highLightPath = "");

}  // namespace felt
