/*
 * Builds a text input in one call, with empty texts and an absent font size standing for the
 * defaults, and sends its events to the log before the caller's handler.
 */
#include "ui/edit_box.h"

#include "ui/ui_context.h"

namespace felt {

EditBox::Ptr createEditBox(UiContext& ui, float width, float height,
                           std::function<void(const std::string& event, EditBox* sender)> eventCallbackFuc,
                           const std::string& bgPath, std::optional<int> fontSize,
                           const std::string& placeHolderWord) {
  // Only an absent size becomes 22; an explicit 0 is passed on.
  const int size = fontSize.value_or(22);
  EditBox::Ptr box =
      EditBox::create(ui.assets, Size(width, height), bgPath.empty() ? "Common/transparent.png" : bgPath);
  box->setName("editBox");
  box->setAnchorPoint(Vec2(0.5f, 0.5f));
  box->setPosition(0, 0);
  box->setPlaceHolder(placeHolderWord.empty() ? "PlaceHolder" : placeHolderWord);
  box->setFontSize(size);
  box->setPlaceholderFontSize(size);
  box->setMaxLength(100);
  box->setFontColor(Color4B(255, 255, 255, 255));
  box->setFontName("simhei");
  box->setReturnType(EditBox::KeyboardReturnType::DONE);
  box->setInputMode(EditBox::InputMode::ANY);
  // The handler keeps a plain pointer to the log, which must therefore outlive the box.
  LineSink* log = &ui.log;
  box->registerScriptEditBoxHandler(
      [log, callback = std::move(eventCallbackFuc)](const std::string& event, EditBox* sender) {
        log->line(event);
        if (callback) callback(event, sender);
      });
  return box;
}

}  // namespace felt
