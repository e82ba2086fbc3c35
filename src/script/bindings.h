#pragma once

// Every published part of the Lua API. Each bind_*.cpp defines one of these;
// publishAll (bindings.cpp) calls them all, in order.

#include "engine/node.h"
#include "script/lua_ref.h"

struct lua_State;

namespace felt::script {

void publishAll(lua_State* L);

void publishHostInternals(lua_State* L);
void publishGtState(lua_State* L);
void publishCoreBus(lua_State* L);
// A node's event handler: the Lua class's hooks, then `moduleHandler` when
// it holds a function.
Node::ScriptHandler nodeEventHandler(lua_State* L, Node& node, LuaFunction moduleHandler);
// gt.eventsListener: the bus's subscriptions as a fresh table.
void pushEventsListener(lua_State* L);
void publishCoreLog(lua_State* L);
void publishEngineNodes(lua_State* L);
void publishEngineSprites(lua_State* L);
void publishEngineWidgets(lua_State* L);
void publishEngineTableAndEdit(lua_State* L);
void publishEngineActions(lua_State* L);
void publishEngineTouch(lua_State* L);
void publishEngineScheduler(lua_State* L);
void publishEngineLayout(lua_State* L);
void publishEngineCaches(lua_State* L);
void publishFilesDefaultsJson(lua_State* L);
void publishWeb(lua_State* L);
void publishNative(lua_State* L);
void publishDump(lua_State* L);
void publishFormatting(lua_State* L);
void publishLanguageString(lua_State* L);
void publishSound(lua_State* L);
void publishUiScene(lua_State* L);
void publishUiTouch(lua_State* L);
void publishUiPopups(lua_State* L);
void publishUiKeyboard(lua_State* L);
void publishUiToasts(lua_State* L);
void publishUiMarquee(lua_State* L);
void publishUpdate(lua_State* L);
void publishNetCodec(lua_State* L);
void publishNetSocket(lua_State* L);
void publishNetAddress(lua_State* L);
void publishSession(lua_State* L);
void publishShop(lua_State* L);
void publishConsole(lua_State* L);

}  // namespace felt::script
