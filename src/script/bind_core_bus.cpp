// gt's event bus for Lua: the five functions over the shell's one EventBus,
// so Lua and C++ subscribers share every rule (dedup by target and method,
// newest first, destroyed node targets skipped and removed).

#include <vector>

#include "core/event_bus.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_runtime.h"
#include "script/lua_value.h"

namespace felt::script {

namespace {

// A target and its method as the bus keys them; destroyed-node watch for handles.
ListenerKey keyOf(lua_State* L, int target, int method) {
  return {lua_topointer(L, target), lua_topointer(L, method)};
}

bool missing(lua_State* L, int i) {
  return !lua_toboolean(L, i);
}

// Targets and methods by the address the bus keys them with, weakly, so
// gt.eventsListener can show them.
char kKnownObjects;

void remember(lua_State* L, int i) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kKnownObjects) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kKnownObjects);
  }
  lua_pushvalue(L, i);
  lua_rawsetp(L, -2, lua_topointer(L, i));
  lua_pop(L, 1);
}

LuaRef refTo(lua_State* L, int i) {
  lua_pushvalue(L, i);
  return LuaRef::fromTop(L);
}

// Arguments of a dispatch made from Lua: its listeners in Lua get these very
// values; C++ listeners get them as Values. Running dispatches chain through
// their C++ frames (innermost first), so a C++ dispatch looks at one pointer.
struct LuaDispatch {
  const Value* values;
  lua_State* from;
  int first;
  const LuaDispatch* outer;
};
thread_local const LuaDispatch* tInnermost = nullptr;

void pushArgs(lua_State* L, std::span<const Value> args) {
  for (const LuaDispatch* d = tInnermost; d && !args.empty(); d = d->outer) {
    if (d->values != args.data()) continue;
    for (std::size_t i = 0; i < args.size(); ++i) {
      lua_pushvalue(d->from, d->first + static_cast<int>(i));
      lua_xmove(d->from, L, 1);
    }
    return;
  }
  for (const Value& arg : args) pushValue(L, arg);
}

int registerEventListener(lua_State* L) {
  if (missing(L, 1) || missing(L, 2) || missing(L, 3)) return 0;
  if (!lua_isfunction(L, 3)) throw ArgError(3, "function expected");
  const Value name = toKey(L, 1);
  if (!name.isText() && !name.isNumber()) throw ArgError(1, "event name (string or number) expected");
  LifeWatch life;
  if (detail::Handle* handle = detail::toHandle(L, 2)) life = handle->ops->watch(handle->object);
  EventBus& bus = contextOf(L).bus;
  ListenerEntry entry{keyOf(L, 2, 3), std::move(life),
                      [&bus, target = refTo(L, 2), method = refTo(L, 3), eventName = refTo(L, 1)](
                          const Value&, std::span<const Value> args) {
                        ScriptHost* host = method.host();
                        if (!host) return;
                        lua_State* S = host->state();
                        if (!roomFor(S, static_cast<int>(args.size()) + 4)) return;
                        host->pushMessageHandler();
                        method.push(S);
                        target.push(S);
                        eventName.push(S);
                        pushArgs(S, args);
                        if (!host->callAboveHandler(static_cast<int>(args.size()) + 2, 0)) bus.endDispatch();
                      }};
  remember(L, 2);
  remember(L, 3);
  bus.registerEventListener(name, std::move(entry));
  return 0;
}

int dispatchEvent(lua_State* L) {
  if (missing(L, 1)) return 0;
  const Value name = toKey(L, 1);
  const int count = lua_gettop(L) - 1;
  std::vector<Value> args;
  args.reserve(static_cast<std::size_t>(count));
  for (int i = 2; i <= count + 1; ++i) args.push_back(toValue(L, i, false));
  const LuaDispatch dispatch{args.data(), L, 2, tInnermost};
  tInnermost = &dispatch;
  struct Pop {
    const LuaDispatch& d;
    ~Pop() { tInnermost = d.outer; }
  } pop{dispatch};
  contextOf(L).bus.dispatchEvent(name, std::span<const Value>(args));
  return 0;
}

int removeTargetEventListenerByType(lua_State* L) {
  if (missing(L, 1) || missing(L, 2)) return 0;
  contextOf(L).bus.removeTargetEventListenerByType(lua_topointer(L, 1), toKey(L, 2));
  return 0;
}

int removeTargetAllEventListener(lua_State* L) {
  if (missing(L, 1)) return 0;
  contextOf(L).bus.removeTargetAllEventListener(lua_topointer(L, 1));
  return 0;
}

int removeAllEventListener(lua_State* L) {
  contextOf(L).bus.removeAllEventListener();
  return 0;
}

}  // namespace

// A fresh table on each read: event name -> its live entries oldest first,
// each {target, method}; entries the shell's C++ services made show as
// empty tables.
void pushEventsListener(lua_State* L) {
  lua_newtable(L);
  const int result = lua_gettop(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kKnownObjects);
  const int known = lua_gettop(L);
  contextOf(L).bus.forEachListener([&](const Value& eventType, const ListenerKey& key) {
    pushValue(L, eventType);
    if (lua_rawget(L, result) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      pushValue(L, eventType);
      lua_pushvalue(L, -2);
      lua_rawset(L, result);
    }
    if (key.target || key.method) {
      lua_createtable(L, 2, 0);
      if (lua_istable(L, known)) {
        lua_rawgetp(L, known, key.target);
        lua_rawseti(L, -2, 1);
        lua_rawgetp(L, known, key.method);
        lua_rawseti(L, -2, 2);
      }
      lua_rawseti(L, -2, static_cast<lua_Integer>(lua_rawlen(L, -2)) + 1);
    }
    lua_pop(L, 1);
  });
  lua_settop(L, result);
}

namespace {

const Binding kBus[] = {
    {"registerEventListener", registerEventListener,
     "(eventType: string|number, target: table|userdata, method: function)",
     "Subscribes method of target to the event; a second identical subscription is ignored."},
    {"dispatchEvent", dispatchEvent, "(eventType: string|number, ...: any)",
     "Calls every subscriber, newest first, as method(target, eventType, ...)."},
    {"removeTargetEventListenerByType", removeTargetEventListenerByType,
     "(target: table|userdata, eventType: string|number)",
     "Removes every subscription of target to the event."},
    {"removeTargetAllEventListener", removeTargetAllEventListener, "(target: table|userdata)",
     "Removes every subscription of target."},
    {"removeAllEventListener", removeAllEventListener, "()", "Drops every subscription."},
};

}  // namespace

void publishCoreBus(lua_State* L) {
  publishFunctions(L, "gt", kBus);
}

}  // namespace felt::script
