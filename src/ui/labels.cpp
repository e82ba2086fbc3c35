/*
 * Creates labels through Label::create and applies outline or shadow to existing ones, passing a
 * blur of 0 for the shadow.
 */
#include "ui/labels.h"

namespace felt {

Label::Ptr createTTFLabel(Assets& assets, const std::string& text, int fontSize) {
  return Label::create(assets, text, fontSize, Size(), TextHAlignment::LEFT);
}

void setTTFLabelStroke(Label* ttfLabel, Color4B color, int size) {
  if (ttfLabel) ttfLabel->enableOutline(color, size);
}

void setTTFLabelShadow(Label* ttfLabel, Color4B color, Size offset) {
  if (ttfLabel) ttfLabel->enableShadow(color, offset, 0);
}

}  // namespace felt
