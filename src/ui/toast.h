#pragma once

#include <string>

namespace felt {

class UiContext;

// Shows `content` as a toast in the middle of the running scene for `time`
// seconds, then fades it out in 0.5 s and removes it (published as
// Messageage). An empty text, or the text the current toast already shows,
// shows nothing; a different text goes above the current one.
void Messageage(UiContext& ui, const std::string& content, float time = 3);

// Shows the toast `time` seconds from now, for the default 3 seconds.
void delayMessageText(UiContext& ui, float time, const std::string& content);

}  // namespace felt
