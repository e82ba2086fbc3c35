// felt.Touch, felt.TouchListener and felt.TouchDispatcher: single touches,
// the listeners that hear their four phases, and the dispatcher that routes
// them (which tests and tools also drive by hand).
#include <cstdint>
#include <memory>

#include "engine/node.h"
#include "engine/touch_dispatcher.h"
#include "engine/touch_listener.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {
namespace {

// Each phase hands Lua its own copy: a handler may keep the touch.
std::shared_ptr<Touch> copyOf(const Touch& touch) {
  // The callbacks get the touch by reference, so the copy is also what gives Lua an object of its
  // own to hold. A touch kept from the began phase at (10, 20) still reports (10, 20) after the
  // finger has moved on to (50, 20).
  return std::make_shared<Touch>(touch);
}

// --- Touch -----------------------------------------------------------------

int touchGetId(lua_State* L) {
  // Touch is published without a parent class, and such types name themselves as the second
  // template argument, which the Node classes leave out. registerType below uses the same pair, as
  // do the listener and the dispatcher.
  lua_pushinteger(L, self<Touch, Touch>(L, "getId").getId());
  return 1;
}
int touchGetLocation(lua_State* L) {
  pushVec2(L, self<Touch, Touch>(L, "getLocation").getLocation());
  return 1;
}
int touchGetPreviousLocation(lua_State* L) {
  pushVec2(L, self<Touch, Touch>(L, "getPreviousLocation").getPreviousLocation());
  return 1;
}
int touchGetStartLocation(lua_State* L) {
  pushVec2(L, self<Touch, Touch>(L, "getStartLocation").getStartLocation());
  return 1;
}
int touchGetDelta(lua_State* L) {
  pushVec2(L, self<Touch, Touch>(L, "getDelta").getDelta());
  return 1;
}

const Binding kTouchMethods[] = {
    {"getId", touchGetId, "(): integer", "Counts up with every new touch."},
    {"getLocation", touchGetLocation, "(): Vec2",
     "Where the finger is, in design points from the lower left."},
    {"getPreviousLocation", touchGetPreviousLocation, "(): Vec2", "Where it was one phase before."},
    {"getStartLocation", touchGetStartLocation, "(): Vec2", "Where it went down."},
    {"getDelta", touchGetDelta, "(): Vec2", "The move since the previous phase."},
};

// --- TouchListener ---------------------------------------------------------

int listenerCreate(lua_State* L) {
  pushObject(L, TouchListener::create());
  return 1;
}

TouchListener& listenerSelf(lua_State* L, const char* method) {
  return self<TouchListener, TouchListener>(L, method);
}

int listenerOnTouchBegan(lua_State* L) {
  TouchListener& l = listenerSelf(L, "onTouchBegan");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    l.onTouchBegan = nullptr;
    return 0;
  }
  // The handler's answer decides whether the touch is claimed: call() fetches the return value and
  // truthy() turns it into the bool that the listener's field returns. A handler without a return
  // statement gives nil and so does not claim.
  l.onTouchBegan = [fn = *fn](const Touch& t) { return fn.call(copyOf(t)).truthy(); };
  return 0;
}

using Phase = std::function<void(const Touch&)> TouchListener::*;

// Shared body of the moved, ended and cancelled setters. Phase is a pointer to a member, so
// l.*phase names whichever field the caller chose: listenerOnTouchEnded passes
// &TouchListener::onTouchEnded, and that field alone is written. onTouchBegan stays apart because
// its handler's answer has to come back.
int setPhase(lua_State* L, const char* method, Phase phase) {
  TouchListener& l = listenerSelf(L, method);
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    l.*phase = nullptr;
    return 0;
  }
  l.*phase = [fn = *fn](const Touch& t) { fn(copyOf(t)); };
  return 0;
}
int listenerOnTouchMoved(lua_State* L) {
  return setPhase(L, "onTouchMoved", &TouchListener::onTouchMoved);
}
int listenerOnTouchEnded(lua_State* L) {
  return setPhase(L, "onTouchEnded", &TouchListener::onTouchEnded);
}
int listenerOnTouchCancelled(lua_State* L) {
  return setPhase(L, "onTouchCancelled", &TouchListener::onTouchCancelled);
}
int listenerIsSwallowTouches(lua_State* L) {
  lua_pushboolean(L, listenerSelf(L, "isSwallowTouches").isSwallowTouches());
  return 1;
}
int listenerSetSwallowTouches(lua_State* L) {
  listenerSelf(L, "setSwallowTouches").setSwallowTouches(argBool(L, 2));
  return 0;
}
int listenerIsEnabled(lua_State* L) {
  lua_pushboolean(L, listenerSelf(L, "isEnabled").isEnabled());
  return 1;
}
int listenerSetEnabled(lua_State* L) {
  listenerSelf(L, "setEnabled").setEnabled(argBool(L, 2));
  return 0;
}
int listenerGetOwner(lua_State* L) {
  Node* owner = listenerSelf(L, "getOwner").getOwner();
  // The owner is a raw pointer and is null for a listener bound to no node, so it is tested before
  // shared_from_this is called on it.
  pushObject(L, owner ? owner->shared_from_this() : nullptr);
  return 1;
}

const Binding kListenerMethods[] = {
    {"onTouchBegan", listenerOnTouchBegan, "(handler?: fun(touch: Touch): boolean)",
     "Asked first; returning true claims the touch, and only a claimer hears the other phases."},
    {"onTouchMoved", listenerOnTouchMoved, "(handler?: fun(touch: Touch))", "A claimed touch moved."},
    {"onTouchEnded", listenerOnTouchEnded, "(handler?: fun(touch: Touch))", "A claimed touch ended."},
    {"onTouchCancelled", listenerOnTouchCancelled, "(handler?: fun(touch: Touch))",
     "A claimed touch was cancelled (another began first)."},
    {"isSwallowTouches", listenerIsSwallowTouches, "(): boolean",
     "A touch it claims is kept from those below."},
    {"setSwallowTouches", listenerSetSwallowTouches, "(swallow: boolean)",
     "Keeps claimed touches from those below."},
    {"isEnabled", listenerIsEnabled, "(): boolean", "It takes part in touches."},
    {"setEnabled", listenerSetEnabled, "(enabled: boolean)", "A disabled listener is skipped."},
    {"getOwner", listenerGetOwner, "(): Node?", "The node it is bound to."},
};
const Binding kListenerStatics[] = {
    {"create", listenerCreate, "(): TouchListener",
     "A single-touch listener; bind it with Node:addTouchListener or a fixed priority."},
};

// --- TouchDispatcher -------------------------------------------------------

TouchDispatcher& dispatcherSelf(lua_State* L, const char* method) {
  return self<TouchDispatcher, TouchDispatcher>(L, method);
}

int dispatcherAddWithSceneGraphPriority(lua_State* L) {
  TouchDispatcher& d = dispatcherSelf(L, "addListenerWithSceneGraphPriority");
  // The listener goes over as a shared pointer, the node only as a raw one. The temporary from
  // argObject lasts until the end of this statement and does not keep the node alive after that;
  // the binding ends with the node's cleanup.
  d.addListenerWithSceneGraphPriority(argObject<TouchListener, TouchListener>(L, 2),
                                      argObject<Node>(L, 3).get());
  return 0;
}
int dispatcherAddWithFixedPriority(lua_State* L) {
  TouchDispatcher& d = dispatcherSelf(L, "addListenerWithFixedPriority");
  // Stays in 64 bits until the range is checked, since narrowing first would hide the error:
  // 4294967295 would turn into -1 and put the listener before the scene. 2147483647 still passes,
  // 2147483648 throws.
  std::int64_t priority = argInteger(L, 3);
  // The 3 is the Lua argument number, counting the dispatcher as 1 and the listener as 2. The
  // throw comes before the listener is read, so nothing has been added yet.
  if (priority < INT32_MIN || priority > INT32_MAX) throw ArgError(3, "a 32-bit priority expected");
  lua_pushboolean(L, d.addListenerWithFixedPriority(argObject<TouchListener, TouchListener>(L, 2),
                                                    static_cast<int>(priority)));
  return 1;
}
int dispatcherRemoveListener(lua_State* L) {
  dispatcherSelf(L, "removeListener").removeListener(argObject<TouchListener, TouchListener>(L, 2));
  return 0;
}
int dispatcherTouchBegan(lua_State* L) {
  // The four phases take only a position and no touch id, so a script drives one touch at a time:
  // began, then any moves, then ended or cancelled. isTouchDown tells whether one is in progress.
  dispatcherSelf(L, "touchBegan").touchBegan(argFloat(L, 2), argFloat(L, 3));
  return 0;
}
int dispatcherTouchMoved(lua_State* L) {
  dispatcherSelf(L, "touchMoved").touchMoved(argFloat(L, 2), argFloat(L, 3));
  return 0;
}
int dispatcherTouchEnded(lua_State* L) {
  dispatcherSelf(L, "touchEnded").touchEnded(argFloat(L, 2), argFloat(L, 3));
  return 0;
}
int dispatcherTouchCancelled(lua_State* L) {
  dispatcherSelf(L, "touchCancelled").touchCancelled(argFloat(L, 2), argFloat(L, 3));
  return 0;
}
int dispatcherIsTouchDown(lua_State* L) {
  lua_pushboolean(L, dispatcherSelf(L, "isTouchDown").isTouchDown());
  return 1;
}

const Binding kDispatcherMethods[] = {
    {"addListenerWithSceneGraphPriority", dispatcherAddWithSceneGraphPriority,
     "(listener: TouchListener, node: Node)",
     "Binds a listener to a node: asked in draw order, top first, and gone with the node's cleanup."},
    {"addListenerWithFixedPriority", dispatcherAddWithFixedPriority,
     "(listener: TouchListener, priority: integer): boolean",
     "A listener asked before the scene (priority below 0) or after it (above 0); 0 is refused."},
    {"removeListener", dispatcherRemoveListener, "(listener: TouchListener)", "Removes a listener."},
    {"touchBegan", dispatcherTouchBegan, "(x: number, y: number)", "A finger goes down (design points)."},
    {"touchMoved", dispatcherTouchMoved, "(x: number, y: number)", "The finger moves."},
    {"touchEnded", dispatcherTouchEnded, "(x: number, y: number)", "The finger lifts."},
    {"touchCancelled", dispatcherTouchCancelled, "(x: number, y: number)", "The touch is cancelled."},
    {"isTouchDown", dispatcherIsTouchDown, "(): boolean", "A touch is in progress."},
};

// --- Node: touch listeners -------------------------------------------------

int nodeAddTouchListener(lua_State* L) {
  self<Node>(L, "addTouchListener").addTouchListener(argObject<TouchListener, TouchListener>(L, 2));
  return 0;
}
int nodeRemoveTouchListener(lua_State* L) {
  self<Node>(L, "removeTouchListener").removeTouchListener(argObject<TouchListener, TouchListener>(L, 2));
  return 0;
}
int nodeGetTouchListeners(lua_State* L) {
  const auto& listeners = self<Node>(L, "getTouchListeners").getTouchListeners();
  // The table is built fresh on each call, with its array part sized in advance. It is a snapshot:
  // taking an entry out of it does not unbind that listener.
  lua_createtable(L, static_cast<int>(listeners.size()), 0);
  for (std::size_t i = 0; i < listeners.size(); ++i) {
    pushObject(L, listeners[i]);
    // Lua arrays start at 1, so listeners[0] lands at index 1. The pushed listener is on top with
    // the table below it at -2; lua_rawseti pops the listener, which leaves the table on top for
    // the next round and for the return.
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

const Binding kNodeTouchMethods[] = {
    {"addTouchListener", nodeAddTouchListener, "(listener: TouchListener)",
     "Binds a listener to the node at scene-graph priority; it goes with the node's cleanup."},
    {"removeTouchListener", nodeRemoveTouchListener, "(listener: TouchListener)", "Unbinds a listener."},
    {"getTouchListeners", nodeGetTouchListeners, "(): TouchListener[]", "The listeners bound to the node."},
};

}  // namespace

void publishEngineTouch(lua_State* L) {
  // Touch and TouchDispatcher are published without statics, so scripts get no create for them and
  // work with objects handed to them. Of the three, only a listener is made by the script itself.
  publishClass(L, {"Touch", nullptr, kTouchMethods});
  publishClass(L, {"TouchListener", nullptr, kListenerMethods, kListenerStatics});
  publishClass(L, {"TouchDispatcher", nullptr, kDispatcherMethods});
  registerType<Touch, Touch>(L, "Touch");
  registerType<TouchListener, TouchListener>(L, "TouchListener");
  registerType<TouchDispatcher, TouchDispatcher>(L, "TouchDispatcher");
  // Brings the three listener methods to Node. No registerType goes with it, because the call adds
  // methods and introduces no new C++ type.
  publishClass(L, {"Node", nullptr, kNodeTouchMethods});
}

}  // namespace felt::script
