#include "script/sandbox_files.h"

#include <fmt/format.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <lua.hpp>
#include <string>
#include <string_view>

#include "platform/file_utils.h"
#include "platform/private_files.h"
#include "script/lua_bind.h"
#include "script/script_context.h"

// The Lua-facing functions here hold no C++ object on their own frames, so
// Lua's errors may unwind through them; the C++ work happens in confine(),
// which has finished before any Lua call.

namespace felt::script {

namespace {

// The confined path confine() found, or why it refused. Kept across Lua's
// longjmps, so nothing on a C++ frame needs destroying.
thread_local std::string tPath;

bool confine(lua_State* L, const char* name, std::size_t size, FileAccess access) noexcept {
  try {
    std::string why;
    std::string path = contextOf(L).files.confinedPath(std::string(name, size), access, &why);
    if (path.empty()) {
      tPath = fmt::format("{}: {}", std::string_view(name, size), why);
      return false;
    }
    tPath = std::move(path);
    return true;
  } catch (...) {
    tPath.clear();
    return false;
  }
}

void pushPath(lua_State* L) {
  lua_pushlstring(L, tPath.data(), tPath.size());
}

// The failure triple of Lua's file functions for a refused name.
int refused(lua_State* L) {
  luaL_pushfail(L);
  pushPath(L);
  lua_pushinteger(L, EACCES);
  return 3;
}

// Replaces the name at `arg` with its confined path; raises the refusal.
void confineArgument(lua_State* L, int arg, FileAccess access) {
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, arg, &size);
  if (!confine(L, name, size, access)) {
    pushPath(L);
    lua_error(L);
  }
  pushPath(L);
  lua_replace(L, arg);
}

// The library functions the wrappers call once a name is confined, kept in
// the registry (which modules cannot reach) under these keys, so the
// wrappers hold no upvalue that would hand out the unwalled function.
const char kOriginalLines = 0;
const char kOriginalInput = 0;
const char kOriginalOutput = 0;
const char kOriginalLoadFile = 0;
const char kOriginalDoFile = 0;

// Calls the original under `key` with the arguments as they now are.
int callOriginal(lua_State* L, const char* key) {
  lua_rawgetp(L, LUA_REGISTRYINDEX, key);
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// Lua's own mode check: "r", "w" or "a", an optional "+", then only "b"s.
bool isOpenMode(const char* mode) {
  if (*mode == '\0' || std::strchr("rwa", *mode++) == nullptr) return false;
  if (*mode == '+') ++mode;
  return std::strspn(mode, "b") == std::strlen(mode);
}

int closeFile(lua_State* L) {
  auto* stream = static_cast<luaL_Stream*>(luaL_checkudata(L, 1, LUA_FILEHANDLE));
  return luaL_fileresult(L, std::fclose(stream->f) == 0, nullptr);
}

int openFile(lua_State* L) {
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, 1, &size);
  const char* mode = luaL_optstring(L, 2, "r");
  luaL_argcheck(L, isOpenMode(mode), 2, "invalid mode");
  const bool reading = mode[0] == 'r' && std::strchr(mode, '+') == nullptr;
  if (!confine(L, name, size, reading ? FileAccess::Read : FileAccess::Change)) return refused(L);
  auto* stream = static_cast<luaL_Stream*>(lua_newuserdatauv(L, sizeof(luaL_Stream), 0));
  stream->closef = nullptr;  // a handle Lua may collect before it is open
  luaL_setmetatable(L, LUA_FILEHANDLE);
  stream->f = openPrivateStream(tPath, mode);
  if (!stream->f) return luaL_fileresult(L, 0, name);
  stream->closef = closeFile;
  return 1;
}

int lines(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) confineArgument(L, 1, FileAccess::Read);
  return callOriginal(L, &kOriginalLines);
}

int input(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) confineArgument(L, 1, FileAccess::Read);
  return callOriginal(L, &kOriginalInput);
}

int output(lua_State* L) {
  if (lua_type(L, 1) == LUA_TSTRING) confineArgument(L, 1, FileAccess::Change);
  return callOriginal(L, &kOriginalOutput);
}

int loadFile(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) {
    std::size_t size = 0;
    const char* name = luaL_checklstring(L, 1, &size);
    if (!confine(L, name, size, FileAccess::Read)) {
      luaL_pushfail(L);
      pushPath(L);
      return 2;
    }
    pushPath(L);
    lua_replace(L, 1);
  }
  return callOriginal(L, &kOriginalLoadFile);
}

int doFileContinue(lua_State* L, int, lua_KContext) {
  return lua_gettop(L);
}

int doFile(lua_State* L) {
  if (!lua_isnoneornil(L, 1)) confineArgument(L, 1, FileAccess::Read);
  lua_settop(L, 1);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kOriginalDoFile);
  lua_insert(L, 1);
  lua_callk(L, 1, LUA_MULTRET, 0, doFileContinue);
  return doFileContinue(L, 0, 0);
}

int removeFile(lua_State* L) {
  std::size_t size = 0;
  const char* name = luaL_checklstring(L, 1, &size);
  if (!confine(L, name, size, FileAccess::Change)) return refused(L);
  return luaL_fileresult(L, std::remove(tPath.c_str()) == 0, name);
}

int renameFile(lua_State* L) {
  std::size_t fromSize = 0, toSize = 0;
  const char* from = luaL_checklstring(L, 1, &fromSize);
  const char* to = luaL_checklstring(L, 2, &toSize);
  if (!confine(L, from, fromSize, FileAccess::Change)) return refused(L);
  pushPath(L);
  if (!confine(L, to, toSize, FileAccess::Change)) return refused(L);
  return luaL_fileresult(L, std::rename(lua_tostring(L, -1), tPath.c_str()) == 0, nullptr);
}

int outsideFolders(lua_State* L) {
  return luaL_error(L, "%s is not available: name a file under the writable directory instead",
                    lua_tostring(L, lua_upvalueindex(1)));
}

// Sets table.name (the global `name` when `table` is null) to `f`, keeping
// the function it replaces under `originalKey` when one is given.
void setFunction(lua_State* L, const char* table, const char* name, lua_CFunction f,
                 const char* originalKey = nullptr) {
  if (table) {
    lua_getglobal(L, table);
  } else {
    lua_pushglobaltable(L);
  }
  if (originalKey) {
    lua_getfield(L, -1, name);
    lua_rawsetp(L, LUA_REGISTRYINDEX, originalKey);
  }
  lua_pushcfunction(L, f);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

void setRefusal(lua_State* L, const char* table, const char* name) {
  lua_getglobal(L, table);
  lua_pushfstring(L, "%s.%s", table, name);
  lua_pushcclosure(L, outsideFolders, 1);
  lua_setfield(L, -2, name);
  lua_pop(L, 1);
}

}  // namespace

void confineFileLibraries(lua_State* L) {
  setFunction(L, "io", "open", openFile);
  setFunction(L, "io", "lines", lines, &kOriginalLines);
  setFunction(L, "io", "input", input, &kOriginalInput);
  setFunction(L, "io", "output", output, &kOriginalOutput);
  setRefusal(L, "io", "tmpfile");
  setFunction(L, "os", "remove", removeFile);
  setFunction(L, "os", "rename", renameFile);
  setRefusal(L, "os", "tmpname");
  setFunction(L, nullptr, "loadfile", loadFile, &kOriginalLoadFile);
  setFunction(L, nullptr, "dofile", doFile, &kOriginalDoFile);
  lua_getglobal(L, "package");
  lua_pushnil(L);
  lua_setfield(L, -2, "searchpath");
  lua_pop(L, 1);
}

}  // namespace felt::script
