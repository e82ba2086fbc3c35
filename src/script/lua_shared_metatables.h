#pragma once

struct lua_State;

namespace felt::script {

// Makes the metatables that many values share (strings, file handles, the
// shell's handles and views) read-only to Lua: `getmetatable` on anything but
// a plain table gives a stand-in that reads through to the real metatable,
// refuses writes and withholds C metamethods (they trust the type of their
// first argument, which only the VM guarantees).
void installSharedMetatableGuard(lua_State* L);

// Gives the metatable of the table at `index` the same stand-in, so
// `getmetatable` returns it and `setmetatable` refuses to replace it.
void protectTableMetatable(lua_State* L, int index);

}  // namespace felt::script
