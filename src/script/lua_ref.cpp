/*
 * Ties a Lua registry slot to a shared C++ box, so the last copy to go frees the slot.
 */
#include "script/lua_ref.h"

#include <lua.hpp>

#include "script/lua_bind.h"
#include "script/lua_runtime.h"

namespace felt::script {

LuaRef::Box::~Box() {
  // After life ends, L and host may both dangle, so neither may be touched.
  if (life.expired()) return;
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  --host->liveRefs_;
}

LuaRef LuaRef::fromTop(lua_State* L) {
  LuaRef result;
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return result;
  }
  ScriptHost& host = hostOf(L);
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  result.box_ = std::make_shared<Box>(host.runtime().life, &host, host.state(), ref);
  ++host.liveRefs_;
  return result;
}

void LuaRef::push(lua_State* L) const {
  if (valid()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, box_->ref);
  } else {
    lua_pushnil(L);
  }
}

}  // namespace felt::script
