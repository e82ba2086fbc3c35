#include "script/lua_ref.h"

#include <lua.hpp>

#include "script/lua_bind.h"
#include "script/lua_runtime.h"

namespace felt::script {

struct LuaRef::Box {
  std::weak_ptr<const char> life;
  ScriptHost* host;
  lua_State* L;
  int ref;

  Box(std::weak_ptr<const char> hostLife, ScriptHost* owner, lua_State* state, int registryRef)
      : life(std::move(hostLife)), host(owner), L(state), ref(registryRef) {}
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;
  ~Box() {
    if (life.expired()) return;
    luaL_unref(L, LUA_REGISTRYINDEX, ref);
    --host->liveRefs_;
  }
};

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

bool LuaRef::valid() const {
  return box_ && !box_->life.expired();
}

void LuaRef::push(lua_State* L) const {
  if (valid()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, box_->ref);
  } else {
    lua_pushnil(L);
  }
}

ScriptHost* LuaRef::host() const {
  return valid() ? box_->host : nullptr;
}

}  // namespace felt::script
