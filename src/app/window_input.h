#pragma once

union SDL_Event;

namespace felt {

class Director;

// Hands a window's keyboard to the edit box being edited: typed text,
// Backspace, and Return (or keypad Enter) as the return key. True when the
// event was one of these and a box took it; other events are left alone.
bool deliverKeyboardEvent(const SDL_Event& event, Director& director);

}  // namespace felt
