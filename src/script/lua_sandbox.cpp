#include "script/lua_sandbox.h"

#include <lua.hpp>
#include <string_view>

#include "script/lua_loaders.h"
#include "script/lua_shared_metatables.h"

// Plain C-style functions: nothing here owns a C++ object, so Lua's errors
// may unwind through them.

namespace felt::script {

namespace {

// Registry key of the flag that `warn("@on")` and `warn("@off")` set.
const char kWarningsOn = 0;

// warn(message, ...): off at start; "@on" and "@off" switch it, other control
// messages are ignored. The shell's own warnings (errors in finalizers) are
// not switched off: they reach the trap whatever a module asked.
int warnIfOn(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_checkstring(L, 1);
  for (int i = 2; i <= n; ++i) luaL_checkstring(L, i);
  const char* first = lua_tostring(L, 1);
  if (n == 1 && first[0] == '@') {
    const std::string_view control(first + 1);
    if (control == "on" || control == "off") {
      lua_pushboolean(L, control == "on");
      lua_rawsetp(L, LUA_REGISTRYINDEX, &kWarningsOn);
    }
    return 0;
  }
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kWarningsOn);
  const bool on = lua_toboolean(L, -1);
  lua_pop(L, 1);
  if (!on) return 0;
  for (int i = 1; i < n; ++i) lua_warning(L, lua_tostring(L, i), 1);
  lua_warning(L, lua_tostring(L, n), 0);
  return 0;
}

void clearField(lua_State* L, const char* table, const char* field) {
  lua_getglobal(L, table);
  lua_pushnil(L);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

// Of the debug library, modules keep what reads the stack for messages. The
// rest reaches what the sandbox walls off: upvalues and locals (the shell's
// own functions, a loader), the registry, hooks (the shell's budgets), the
// metatables and user values of other types.
constexpr const char* kKeptDebugFunctions[] = {"traceback", "getinfo"};

void cutDebugLibrary(lua_State* L) {
  lua_getglobal(L, "debug");
  const int full = lua_gettop(L);
  lua_createtable(L, 0, 2);
  for (const char* name : kKeptDebugFunctions) {
    lua_getfield(L, full, name);
    lua_setfield(L, -2, name);
  }
  lua_pushvalue(L, -1);
  lua_setglobal(L, "debug");
  luaL_getsubtable(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);
  lua_insert(L, -2);
  lua_setfield(L, -2, "debug");
  lua_settop(L, full - 1);
}

void keepOnlyPreloadSearcher(lua_State* L) {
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
}

}  // namespace

void openSandboxedLibraries(lua_State* L) {
  luaL_openlibs(L);
  clearField(L, "package", "loadlib");
  clearField(L, "io", "popen");
  clearField(L, "os", "execute");
  clearField(L, "os", "exit");
  keepOnlyPreloadSearcher(L);
  cutDebugLibrary(L);
  installTextLoaders(L);
  installSharedMetatableGuard(L);
  lua_pushcfunction(L, warnIfOn);
  lua_setglobal(L, "warn");
}

}  // namespace felt::script
