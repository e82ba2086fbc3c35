#include "script/lua_shared_metatables.h"

#include <lua.hpp>

// Plain C-style functions: nothing here owns a C++ object, so Lua's errors
// may unwind through them.

namespace felt::script {

namespace {

// Registry key of the weak table: real metatable -> its stand-in.
const char kStandIns = 0;

// __index of a stand-in; upvalue 1 is the real metatable.
int readThrough(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_iscfunction(L, -1)) lua_pushnil(L);
  return 1;
}

int refuseWrite(lua_State* L) {
  return luaL_error(L, "attempt to modify a shared metatable (it is read-only)");
}

// Pushes the stand-in of the metatable on top of the stack, replacing it.
void replaceWithStandIn(lua_State* L) {
  const int real = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kStandIns);
  lua_pushvalue(L, real);
  if (lua_rawget(L, -2) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 3);
    lua_pushvalue(L, real);
    lua_pushcclosure(L, readThrough, 1);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, refuseWrite);
    lua_setfield(L, -2, "__newindex");
    lua_pushboolean(L, false);
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, real);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_replace(L, real);
  lua_settop(L, real);
}

// getmetatable(object)
int guardedGetMetatable(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  if (luaL_getmetafield(L, 1, "__metatable") != LUA_TNIL) return 1;
  if (lua_type(L, 1) != LUA_TTABLE) replaceWithStandIn(L);
  return 1;
}

}  // namespace

void installSharedMetatableGuard(lua_State* L) {
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "k");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kStandIns);
  lua_pushcfunction(L, guardedGetMetatable);
  lua_setglobal(L, "getmetatable");
}

void protectTableMetatable(lua_State* L, int index) {
  if (!lua_getmetatable(L, index)) return;
  const int real = lua_gettop(L);
  lua_pushvalue(L, real);
  replaceWithStandIn(L);
  lua_setfield(L, real, "__metatable");
  lua_pop(L, 1);
}

}  // namespace felt::script
