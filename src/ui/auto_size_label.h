#pragma once

#include <string>

namespace felt {

class Text;

// Sets `LabelText` on the text widget, wrapped at the widget's width; when
// the wrapped text is taller than the widget's box, it is laid out wider and
// scaled down so it fits the box the widget had. A widget without height
// only takes the text.
void setAutoSizeLabel(Text* Label, const std::string& LabelText, float LineSpace = 8);

}  // namespace felt
