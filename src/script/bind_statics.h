#pragma once

#include <lua.hpp>

namespace felt::script {

// The index of a static's first argument: classes are made with the class
// helper, whose create is called as `Class:create(...)` as often as
// `Class.create(...)`, so a class table in front is skipped.
inline int firstArg(lua_State* L) {
  if (lua_type(L, 1) != LUA_TTABLE) return 1;
  lua_pushliteral(L, "__cname");
  const bool isClass = lua_rawget(L, 1) == LUA_TSTRING;
  lua_pop(L, 1);
  return isClass ? 2 : 1;
}

}  // namespace felt::script
