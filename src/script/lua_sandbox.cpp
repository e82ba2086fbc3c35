/*
 * Opens Lua's standard libraries, then clears or replaces entry points that load native code, run
 * commands, end the process or accept binary chunks. The new load wraps the stock one, captured as
 * its upvalue, while loadfile and dofile go to luaL_loadfilex directly with the mode fixed to
 * text.
 */
#include "script/lua_sandbox.h"

#include <cstring>
#include <lua.hpp>

// Plain C-style functions: nothing here owns a C++ object, so Lua's errors
// may unwind through them.

namespace felt::script {

namespace {

constexpr const char* kBinaryRefused = "binary chunks are refused: only Lua source loads";

int loadResult(lua_State* L, int status, int envIndex) {
  if (status == LUA_OK) {
    if (envIndex != 0) {
      lua_pushvalue(L, envIndex);
      // lua_setupvalue pops the environment only on success, so a failure has to drop it here to
      // leave the chunk on top.
      if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    return 1;
  }
  luaL_pushfail(L);
  lua_insert(L, -2);
  return 2;
}

// load(chunk [, chunkname [, mode [, env]]]) with the mode forced to "t".
int loadText(lua_State* L) {
  const int n = lua_gettop(L);
  if (lua_type(L, 1) == LUA_TSTRING) {
    std::size_t size = 0;
    const char* chunk = lua_tolstring(L, 1, &size);
    if (size > 0 && chunk[0] == LUA_SIGNATURE[0]) {
      luaL_pushfail(L);
      lua_pushstring(L, kBinaryRefused);
      return 2;
    }
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  lua_pushliteral(L, "t");
  // An explicit nil env differs from none: it would make nil the chunk's environment, so the
  // argument count decides.
  if (n >= 4) {
    lua_pushvalue(L, 4);
    lua_call(L, 4, LUA_MULTRET);
  } else {
    lua_call(L, 3, LUA_MULTRET);
  }
  return lua_gettop(L) - n;
}

int loadFileText(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  const int envIndex = !lua_isnone(L, 3) ? 3 : 0;
  return loadResult(L, luaL_loadfilex(L, path, "t"), envIndex);
}

int doFileContinue(lua_State* L, int, lua_KContext) {
  return lua_gettop(L) - 1;
}

int doFileText(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  // Slot 1 now holds the path or nil, so the chunk's results start at slot 2 and doFileContinue
  // returns everything above slot 1.
  lua_settop(L, 1);
  if (luaL_loadfilex(L, path, "t") != LUA_OK) return lua_error(L);
  // The continuation lets the chunk yield: after a resume Lua enters doFileContinue instead of
  // coming back to this frame.
  lua_callk(L, 0, LUA_MULTRET, 0, doFileContinue);
  return doFileContinue(L, 0, 0);
}

void clearField(lua_State* L, const char* table, const char* field) {
  lua_getglobal(L, table);
  lua_pushnil(L);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

}  // namespace

void openSandboxedLibraries(lua_State* L) {
  luaL_openlibs(L);
  clearField(L, "package", "loadlib");
  clearField(L, "io", "popen");
  clearField(L, "os", "execute");
  clearField(L, "os", "exit");
  lua_getglobal(L, "package");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  // Only the preload searcher stays; the host adds its own behind it.
  lua_getfield(L, -1, "searchers");
  lua_rawgeti(L, -1, 1);
  lua_createtable(L, 2, 0);
  lua_insert(L, -2);
  lua_rawseti(L, -2, 1);
  lua_setfield(L, -3, "searchers");
  lua_pop(L, 2);

  lua_getglobal(L, "load");
  lua_pushcclosure(L, loadText, 1);
  lua_setglobal(L, "load");
  lua_pushcfunction(L, loadFileText);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, doFileText);
  lua_setglobal(L, "dofile");
}

}  // namespace felt::script
