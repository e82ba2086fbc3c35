#include "script/lua_loaders.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

// Plain C-style functions: nothing here owns a C++ object, so Lua's errors
// may unwind through them.

namespace felt::script {

namespace {

constexpr const char* kBinaryRefused = "binary chunks are refused: only Lua source loads";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBinary(const char* text, std::size_t size) {
  return size > 0 && text[0] == LUA_SIGNATURE[0];
}

// What load parses: the arguments stay alive on load's own stack.
struct LoadRequest {
  const char* text = nullptr;
  std::size_t size = 0;
  const char* chunkName = nullptr;
  const char* mode = nullptr;
  bool first = true;
};

// parseChunk's stack: the request, the reader function, then the slot that
// keeps the reader's latest piece alive.
constexpr int kReaderSlot = 2;
constexpr int kPieceSlot = 3;

// Raises `message` at the position of load's caller (the parse and load are
// the two C levels above it).
[[noreturn]] void readerError(lua_State* L, const char* message) {
  luaL_where(L, 2);
  lua_pushstring(L, message);
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

const char* readPiece(lua_State* L, void* data, std::size_t* size) {
  auto* request = static_cast<LoadRequest*>(data);
  luaL_checkstack(L, 2, "too many nested functions");
  lua_pushvalue(L, kReaderSlot);
  lua_call(L, 0, 1);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    *size = 0;
    return nullptr;
  }
  if (!lua_isstring(L, -1)) readerError(L, "reader function must return a string");
  lua_replace(L, kPieceSlot);
  const char* piece = lua_tolstring(L, kPieceSlot, size);
  if (request->first && *size > 0) {
    request->first = false;
    if (isBinary(piece, *size)) readerError(L, kBinaryRefused);
  }
  return piece;
}

// Mode "t" unless the caller asked for a mode without text (then Lua refuses
// the text chunk in its own words); binary chunks never get that far.
const char* textMode(const char* mode) {
  return std::strchr(mode, 't') ? "t" : mode;
}

// The parse itself, called with no message handler so that every failure
// comes back as the plain error value, as from a bare state.
int parseChunk(lua_State* L) {
  auto* request = static_cast<LoadRequest*>(lua_touserdata(L, 1));
  int status = LUA_OK;
  if (request->text) {
    if (isBinary(request->text, request->size)) {
      lua_pushstring(L, kBinaryRefused);
      status = LUA_ERRSYNTAX;
    } else {
      status = luaL_loadbufferx(L, request->text, request->size, request->chunkName, textMode(request->mode));
    }
  } else {
    lua_settop(L, kPieceSlot);
    status = lua_load(L, readPiece, request, request->chunkName, textMode(request->mode));
  }
  lua_pushinteger(L, status);
  return 2;
}

int finishLoad(lua_State* L, int status, int envIndex) {
  if (status != LUA_OK) {
    luaL_pushfail(L);
    lua_insert(L, -2);
    return 2;
  }
  if (envIndex != 0) {
    lua_pushvalue(L, envIndex);
    if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
  }
  return 1;
}

// load(chunk [, chunkname [, mode [, env]]])
int loadText(lua_State* L) {
  LoadRequest request;
  request.text = lua_tolstring(L, 1, &request.size);
  request.mode = luaL_optstring(L, 3, "bt");
  const int envIndex = !lua_isnone(L, 4) ? 4 : 0;
  if (request.text) {
    request.chunkName = luaL_optstring(L, 2, request.text);
  } else {
    request.chunkName = luaL_optstring(L, 2, "=(load)");
    luaL_checktype(L, 1, LUA_TFUNCTION);
  }
  lua_pushcfunction(L, parseChunk);
  lua_pushlightuserdata(L, &request);
  if (request.text) {
    lua_pushnil(L);
  } else {
    lua_pushvalue(L, 1);
  }
  if (lua_pcall(L, 2, 2, 0) != LUA_OK) return lua_error(L);  // out of memory before the parse
  const int status = static_cast<int>(lua_tointeger(L, -1));
  lua_pop(L, 1);
  return finishLoad(L, status, envIndex);
}

// loadfile([filename [, mode [, env]]])
int loadFileFunction(lua_State* L) {
  const char* path = luaL_optstring(L, 1, nullptr);
  const char* mode = textMode(luaL_optstring(L, 2, "bt"));
  const int envIndex = !lua_isnone(L, 3) ? 3 : 0;
  return finishLoad(L, luaL_loadfilex(L, path, mode), envIndex);
}

int doFileContinue(lua_State* L, int, lua_KContext) {
  return lua_gettop(L) - 1;
}

// dofile([filename])
int doFileFunction(lua_State* L) {
  lua_settop(L, 1);
  if (luaL_loadfilex(L, luaL_optstring(L, 1, nullptr), "t") != LUA_OK) return lua_error(L);
  lua_callk(L, 0, LUA_MULTRET, 0, doFileContinue);
  return doFileContinue(L, 0, 0);
}

}  // namespace

int loadFileText(lua_State* L, std::string_view source, const char* chunkName) {
  if (source.starts_with(kByteOrderMark)) source.remove_prefix(kByteOrderMark.size());
  // A first line starting with '#' is skipped; its line end stays so line
  // numbers match the file.
  if (source.starts_with('#')) source.remove_prefix(std::min(source.find('\n'), source.size()));
  const std::string_view afterLineEnd = source.substr(source.starts_with('\n') ? 1 : 0);
  if (isBinary(afterLineEnd.data(), afterLineEnd.size())) {
    lua_pushstring(L, kBinaryRefused);
    return LUA_ERRSYNTAX;
  }
  return luaL_loadbufferx(L, source.data(), source.size(), chunkName, "t");
}

void installTextLoaders(lua_State* L) {
  lua_pushcfunction(L, loadText);
  lua_setglobal(L, "load");
  lua_pushcfunction(L, loadFileFunction);
  lua_setglobal(L, "loadfile");
  lua_pushcfunction(L, doFileFunction);
  lua_setglobal(L, "dofile");
}

}  // namespace felt::script
