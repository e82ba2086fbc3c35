#include "script/lua_memory_cap.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

namespace felt::script {

namespace {

// Raw Lua (no C++ frames): collectgarbage with "stop" and "restart" turned
// into no-ops; the real function is upvalue 1.
int guardedCollect(lua_State* L) {
  const char* option = luaL_optstring(L, 1, "collect");
  if (std::strcmp(option, "stop") == 0 || std::strcmp(option, "restart") == 0) {
    lua_pushinteger(L, 0);
    return 1;
  }
  const int n = lua_gettop(L);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, n, LUA_MULTRET);
  return lua_gettop(L);
}

}  // namespace

std::size_t MemoryCap::bytesFromSettings(const Value& settings) {
  const Value& mib = settings.get(kSettingKey);
  // Whole MiB from 1 to a million: no shift overflows.
  if (!mib.isInteger() || mib.asInteger() < 1 || mib.asInteger() > (1 << 20)) return kDefaultBytes;
  return static_cast<std::size_t>(mib.asInteger()) << 20;
}

void* MemoryCap::allocate(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
  auto* cap = static_cast<MemoryCap*>(ud);
  // Without a block, oldSize is the kind of object Lua is making, not a size.
  const std::size_t held = block ? oldSize : 0;
  if (newSize == 0) {
    std::free(block);
    cap->used_ -= held;
    return nullptr;
  }
  if (newSize > held && newSize - held > cap->limit_ - std::min(cap->used_, cap->limit_)) return nullptr;
  void* grown = std::realloc(block, newSize);
  if (!grown) return nullptr;
  cap->used_ = cap->used_ - held + newSize;
  return grown;
}

void MemoryCap::guardCollector(lua_State* L) {
  lua_getglobal(L, "collectgarbage");
  lua_pushcclosure(L, guardedCollect, 1);
  lua_setglobal(L, "collectgarbage");
}

}  // namespace felt::script
