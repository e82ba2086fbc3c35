#pragma once

struct lua_State;

namespace felt::script {

// Replaces string.find, match, gmatch and gsub with the same functions made
// to end when the entry's time budget runs out, however the pattern
// backtracks.
void openBoundedPatterns(lua_State* L);

}  // namespace felt::script
