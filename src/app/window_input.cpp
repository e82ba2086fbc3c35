/*
 * Turns SDL text and key-down events into calls on the director's current text input target and
 * reports whether the event was used. Without a target every event is declined. Ordinary character
 * keys are declined too, because their text arrives separately as SDL_TEXTINPUT.
 */
#include "app/window_input.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "engine/director.h"

namespace felt {

bool deliverKeyboardEvent(const SDL_Event& event, Director& director) {
  if (event.type != SDL_TEXTINPUT && event.type != SDL_KEYDOWN) return false;
  // Holding a shared_ptr keeps the target alive through the call, even if its handler ends the
  // editing.
  std::shared_ptr<TextInputTarget> target = director.getTextInputTarget();
  if (!target) return false;
  if (event.type == SDL_TEXTINPUT) {
    // The text ends at its first zero byte, within the fixed buffer.
    const char* text = event.text.text;
    const void* end = std::memchr(text, 0, sizeof event.text.text);
    target->insertText(
        std::string(text, end ? static_cast<const char*>(end) : text + sizeof event.text.text));
    return true;
  }
  switch (event.key.keysym.sym) {
    case SDLK_BACKSPACE:
      target->deleteBackward();
      return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      target->pressReturn();
      return true;
    default:
      return false;
  }
}

}  // namespace felt
