#pragma once

namespace felt {

// True when standard output is a terminal that takes colour codes (and the
// NO_COLOR convention does not ask for none).
bool standardOutputTakesColour();

}  // namespace felt
