#pragma once

// Every published part of the Lua API. Each bind_*.cpp defines one of these;
// publishAll (bindings.cpp) calls them all, in order.

struct lua_State;

namespace felt::script {

void publishAll(lua_State* L);

void publishHostInternals(lua_State* L);
void publishCoreBus(lua_State* L);
void publishCoreLog(lua_State* L);
void publishEngineNodes(lua_State* L);

}  // namespace felt::script
