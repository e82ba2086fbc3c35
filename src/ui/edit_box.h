#pragma once

#include <functional>
#include <optional>
#include <string>

#include "engine/widgets/edit_box.h"

namespace felt {

class UiContext;

// A native-style edit box with the client's defaults: transparent
// background, font sizes 22, placeholder "PlaceHolder", named "editBox",
// centred at (0, 0), at most 100 characters, white "simhei" text, a Done
// return key and free text. Every event is logged, then passed on.
EditBox::Ptr createEditBox(
    UiContext& ui, float width, float height,
    std::function<void(const std::string& event, EditBox* sender)> eventCallbackFuc = {},
    const std::string& bgPath = "", std::optional<int> fontSize = std::nullopt,
    const std::string& placeHolderWord = "");

}  // namespace felt
