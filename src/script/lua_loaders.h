#pragma once

#include <string_view>

struct lua_State;

namespace felt::script {

// Installs `load`, `loadfile` and `dofile` that accept Lua text only. The
// loader that would take a binary chunk is never stored where Lua can reach it.
void installTextLoaders(lua_State* L);

// Loads the text of a Lua file as `loadfile` does (a leading UTF-8 byte-order
// mark and a first line starting with '#' are skipped, line numbers kept;
// binary chunks refused). Pushes the function and returns LUA_OK, or pushes
// the error text and returns the error status.
int loadFileText(lua_State* L, std::string_view source, const char* chunkName);

}  // namespace felt::script
