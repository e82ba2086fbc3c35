#pragma once

// Value <-> Lua. Tables are copied: a C++ table reaches Lua as a fresh Lua
// table, a Lua table reaches C++ as a fresh Value table.

#include "base/value.h"

struct lua_State;

namespace felt::script {

// The Lua value at `index` as a Value. Strict: a function, userdata, thread
// or a table cycle is an ArgError naming the argument. Lenient: those read
// as nil (for values that only pass by, such as bus arguments for C++
// listeners).
Value toValue(lua_State* L, int index, bool strict);

// Event names and table keys: integral floats are the integer they equal.
Value toKey(lua_State* L, int index);

}  // namespace felt::script
