#include "ui/auto_size_label.h"

#include "engine/widgets/text.h"

namespace felt {

void setAutoSizeLabel(Text* Label, const std::string& LabelText, float LineSpace) {
  if (!Label) return;
  felt::Label* renderer = Label->getVirtualRenderer();
  renderer->setLineSpacing(LineSpace);
  const Size box = Label->getContentSize();
  Label->ignoreContentAdaptWithSize(true);
  Label->setString(LabelText);
  // Wrap at the box's width and let the height follow the lines.
  renderer->setDimensions(box.width, 0);
  Label->setContentSize(Size(box.width, 0));
  const float wrappedHeight = Label->getContentSize().height;
  // A box of no height cannot be fitted; scaling by it would hide the text.
  if (box.height > 0 && wrappedHeight > box.height) {
    renderer->setMaxLineWidth(box.width * wrappedHeight / box.height);
    Label->setScale(box.height / wrappedHeight);
  }
}

}  // namespace felt
