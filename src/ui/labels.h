#pragma once

#include <string>

#include "engine/color.h"
#include "engine/geometry.h"
#include "engine/widgets/label.h"

namespace felt {

class Assets;

// A left-aligned label in the engine's default face. The font name of the
// original call has no effect and is not taken.
Label::Ptr createTTFLabel(Assets& assets, const std::string& text = "", int fontSize = 18);
// Outline of `size` pixels; nothing for a null label.
void setTTFLabelStroke(Label* ttfLabel, Color4B color = Color4B(27, 27, 27, 255), int size = 1);
// Drop shadow without blur; nothing for a null label.
void setTTFLabelShadow(Label* ttfLabel, Color4B color, Size offset);

}  // namespace felt
