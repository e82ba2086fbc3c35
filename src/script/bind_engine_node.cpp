// felt.Node, felt.Scene and felt.Director: the tree, naming, z-order,
// geometry, visibility, node events and node timers.

#include <fmt/format.h>

#include <algorithm>

#include "engine/director.h"
#include "engine/node.h"
#include "engine/scene.h"
#include "script/bindings.h"
#include "script/lua_bind.h"

namespace felt::script {

namespace {

// Pushes nil for a null node, as when getParent or a child lookup finds none. Otherwise the raw
// pointer is turned into a shared one, which needs a node already owned by a shared_ptr.
void pushNode(lua_State* L, Node* node) {
  if (!node) {
    lua_pushnil(L);
    return;
  }
  pushObject(L, node->shared_from_this());
}

// (x, y) or ({x=, y=}) from index i.
// Numbers are the common form, so they are tried first.
Vec2 vec2Args(lua_State* L, int i) {
  int isNumber = 0;
  // The flag tells a real 0 from a value that is no number; lua_tonumberx also converts numeric
  // strings, so "12" counts as x = 12.
  const lua_Number x = lua_tonumberx(L, i, &isNumber);
  // Once x is a number, y is required from the next argument: setPosition(3, 4) reaches here with
  // i = 2 and takes y from argument 3.
  if (isNumber) return Vec2(static_cast<float>(x), argFloat(L, i + 1));
  // Both coordinates then come from this one argument, and nothing after it is read.
  if (lua_istable(L, i)) return argVec2(L, i);
  // The first argument is the one at fault: name it, not the one after.
  throw ArgError(i, fmt::format("number or table {{x=, y=}} expected, got {}", luaL_typename(L, i)));
}

// Works as vec2Args does, with width and height: (100, 50) or {width=100, height=50}. A height
// missing after a numeric width is an error, not a square.
Size sizeArgs(lua_State* L, int i) {
  int isNumber = 0;
  const lua_Number width = lua_tonumberx(L, i, &isNumber);
  if (isNumber) return Size(static_cast<float>(width), argFloat(L, i + 1));
  if (lua_istable(L, i)) return argSize(L, i);
  // The doubled braces are fmt's escape and print as single ones.
  throw ArgError(i, fmt::format("number or table {{width=, height=}} expected, got {}", luaL_typename(L, i)));
}

int create(lua_State* L) {
  pushObject(L, Node::create());
  return 1;
}

// --- identity ---------------------------------------------------------------

int getName(lua_State* L) {
  // A reference into the node is enough, since lua_pushlstring copies the bytes; with the length
  // given, a name holding a NUL stays whole.
  const std::string& name = self<Node>(L, "getName").getName();
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int setName(lua_State* L) {
  self<Node>(L, "setName").setName(argText(L, 2));
  return 0;
}

int getTag(lua_State* L) {
  lua_pushinteger(L, self<Node>(L, "getTag").getTag());
  return 1;
}

int setTag(lua_State* L) {
  // The Lua integer is narrowed to int; getChildByTag narrows its argument the same way, which
  // keeps set and lookup in step.
  self<Node>(L, "setTag").setTag(static_cast<int>(argInteger(L, 2)));
  return 0;
}

// --- geometry ---------------------------------------------------------------

int setPosition(lua_State* L) {
  // Self is fetched in a statement of its own, ahead of the coordinates, so a bad self is the
  // error a script sees first.
  Node& node = self<Node>(L, "setPosition");
  node.setPosition(vec2Args(L, 2));
  return 0;
}

int getPosition(lua_State* L) {
  // Gives two plain numbers, so local x, y = node:getPosition() works; getAnchorPoint and
  // getContentSize push one value instead.
  const Vec2 p = self<Node>(L, "getPosition").getPosition();
  lua_pushnumber(L, p.x);
  lua_pushnumber(L, p.y);
  return 2;
}

int setPositionX(lua_State* L) {
  self<Node>(L, "setPositionX").setPositionX(argFloat(L, 2));
  return 0;
}

int setPositionY(lua_State* L) {
  self<Node>(L, "setPositionY").setPositionY(argFloat(L, 2));
  return 0;
}

int getPositionX(lua_State* L) {
  lua_pushnumber(L, self<Node>(L, "getPositionX").getPositionX());
  return 1;
}

int getPositionY(lua_State* L) {
  lua_pushnumber(L, self<Node>(L, "getPositionY").getPositionY());
  return 1;
}

int setAnchorPoint(lua_State* L) {
  Node& node = self<Node>(L, "setAnchorPoint");
  node.setAnchorPoint(vec2Args(L, 2));
  return 0;
}

int getAnchorPoint(lua_State* L) {
  pushVec2(L, self<Node>(L, "getAnchorPoint").getAnchorPoint());
  return 1;
}

int setContentSize(lua_State* L) {
  Node& node = self<Node>(L, "setContentSize");
  node.setContentSize(sizeArgs(L, 2));
  return 0;
}

int getContentSize(lua_State* L) {
  pushSize(L, self<Node>(L, "getContentSize").getContentSize());
  return 1;
}

int setScale(lua_State* L) {
  Node& node = self<Node>(L, "setScale");
  // Read before the branch, as both forms need it: setScale(2) sets both axes through the
  // single-value overload, setScale(2, 3) sets x and y apart.
  const float x = argFloat(L, 2);
  if (isNoneOrNil(L, 3)) {
    node.setScale(x);
  } else {
    node.setScale(x, argFloat(L, 3));
  }
  return 0;
}

int getScale(lua_State* L) {
  lua_pushnumber(L, self<Node>(L, "getScale").getScale());
  return 1;
}

int setScaleX(lua_State* L) {
  self<Node>(L, "setScaleX").setScaleX(argFloat(L, 2));
  return 0;
}

int setScaleY(lua_State* L) {
  self<Node>(L, "setScaleY").setScaleY(argFloat(L, 2));
  return 0;
}

int getScaleX(lua_State* L) {
  lua_pushnumber(L, self<Node>(L, "getScaleX").getScaleX());
  return 1;
}

int getScaleY(lua_State* L) {
  lua_pushnumber(L, self<Node>(L, "getScaleY").getScaleY());
  return 1;
}

int setRotation(lua_State* L) {
  self<Node>(L, "setRotation").setRotation(argFloat(L, 2));
  return 0;
}

int getRotation(lua_State* L) {
  lua_pushnumber(L, self<Node>(L, "getRotation").getRotation());
  return 1;
}

int getBoundingBox(lua_State* L) {
  pushRect(L, self<Node>(L, "getBoundingBox").getBoundingBox());
  return 1;
}

int convertToWorldSpace(lua_State* L) {
  Node& node = self<Node>(L, "convertToWorldSpace");
  // The point may come in either form of vec2Args, but the answer is one Vec2.
  pushVec2(L, node.convertToWorldSpace(vec2Args(L, 2)));
  return 1;
}

int convertToNodeSpace(lua_State* L) {
  Node& node = self<Node>(L, "convertToNodeSpace");
  // The reverse of convertToWorldSpace, with the same argument forms.
  pushVec2(L, node.convertToNodeSpace(vec2Args(L, 2)));
  return 1;
}

// --- appearance -------------------------------------------------------------

int setVisible(lua_State* L) {
  self<Node>(L, "setVisible").setVisible(argBool(L, 2));
  return 0;
}

int isVisible(lua_State* L) {
  lua_pushboolean(L, self<Node>(L, "isVisible").isVisible());
  return 1;
}

int setOpacity(lua_State* L) {
  Node& node = self<Node>(L, "setOpacity");
  // Clamped as a 64-bit number before the cast: 300 becomes 255 and -5 becomes 0, where a bare
  // cast would turn 300 into 44.
  node.setOpacity(static_cast<std::uint8_t>(std::clamp<std::int64_t>(argInteger(L, 2), 0, 255)));
  return 0;
}

int getOpacity(lua_State* L) {
  lua_pushinteger(L, self<Node>(L, "getOpacity").getOpacity());
  return 1;
}

int setCascadeOpacityEnabled(lua_State* L) {
  self<Node>(L, "setCascadeOpacityEnabled").setCascadeOpacityEnabled(argBool(L, 2));
  return 0;
}

int setCascadeColorEnabled(lua_State* L) {
  self<Node>(L, "setCascadeColorEnabled").setCascadeColorEnabled(argBool(L, 2));
  return 0;
}

int setColor(lua_State* L) {
  Node& node = self<Node>(L, "setColor");
  node.setColor(argColor3B(L, 2));
  return 0;
}

int getColor(lua_State* L) {
  pushColor3B(L, self<Node>(L, "getColor").getColor());
  return 1;
}

// --- tree -------------------------------------------------------------------

int addChild(lua_State* L) {
  Node& node = self<Node>(L, "addChild");
  // Held as a shared pointer for the whole call, because setTag is still called on the child after
  // it was added.
  std::shared_ptr<Node> child = argObject<Node>(L, 2);
  bool added = false;
  // Argument 3 decides first: without a z-order the plain overload runs and argument 4 is not
  // read.
  if (isNoneOrNil(L, 3)) {
    added = node.addChild(child);
  } else if (isNoneOrNil(L, 4)) {
    added = node.addChild(child, argInteger(L, 3));
  } else if (lua_type(L, 4) == LUA_TNUMBER) {
    // Reached for a real number only: 7 is a tag, while the string "7" goes on to the last branch
    // as a name.
    added = node.addChild(child, argInteger(L, 3));
    // Done only after a successful add, so a refused child keeps the tag it had.
    if (added) child->setTag(static_cast<int>(argInteger(L, 4)));
  } else {
    added = node.addChild(child, argInteger(L, 3), argText(L, 4));
  }
  // False tells the script that the engine refused the child; no error is raised for it.
  lua_pushboolean(L, added);
  return 1;
}

int removeChild(lua_State* L) {
  Node& node = self<Node>(L, "removeChild");
  // A nil child is accepted and does nothing, so a script may pass a field that was not set. The
  // shared pointer also keeps the child alive until removeChild has returned.
  std::shared_ptr<Node> child = optObject<Node>(L, 2);
  if (child) node.removeChild(child, optBool(L, 3, true));
  return 0;
}

int removeAllChildren(lua_State* L) {
  // Clean-up is on unless the script passes false, as in removeChild and removeFromParent.
  self<Node>(L, "removeAllChildren").removeAllChildren(optBool(L, 2, true));
  return 0;
}

int removeFromParent(lua_State* L) {
  Node& node = self<Node>(L, "removeFromParent");
  // The node may go with its parent's reference: hold it for the call.
  std::shared_ptr<Node> keep = node.shared_from_this();
  keep->removeFromParent(optBool(L, 2, true));
  return 0;
}

int getParent(lua_State* L) {
  pushNode(L, self<Node>(L, "getParent").getParent());
  return 1;
}

int getChildByName(lua_State* L) {
  Node& node = self<Node>(L, "getChildByName");
  pushNode(L, node.getChildByName(argText(L, 2)));
  return 1;
}

int getChildByTag(lua_State* L) {
  Node& node = self<Node>(L, "getChildByTag");
  pushNode(L, node.getChildByTag(static_cast<int>(argInteger(L, 2))));
  return 1;
}

int getChildren(lua_State* L) {
  Node& node = self<Node>(L, "getChildren");
  // A copy of the list that also holds a reference to each child, so the loop does not depend on
  // the node's own list staying unchanged while handles are made.
  const std::vector<Node::Ptr> children = node.getChildren();
  lua_createtable(L, static_cast<int>(children.size()), 0);
  for (std::size_t i = 0; i < children.size(); ++i) {
    pushObject(L, children[i]);
    // C++ index 0 goes to Lua slot 1. The table is at -2 because the child lies on top; rawseti
    // pops the child, which leaves the table on top as the result.
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

int getChildrenCount(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(self<Node>(L, "getChildrenCount").getChildrenCount()));
  return 1;
}

int setLocalZOrder(lua_State* L) {
  self<Node>(L, "setLocalZOrder").setLocalZOrder(argInteger(L, 2));
  return 0;
}

int getLocalZOrder(lua_State* L) {
  lua_pushinteger(L, self<Node>(L, "getLocalZOrder").getLocalZOrder());
  return 1;
}

int setGlobalZOrder(lua_State* L) {
  // The global order is a float where the local one is an integer, so 0.5 can be placed between 0
  // and 1.
  self<Node>(L, "setGlobalZOrder").setGlobalZOrder(argFloat(L, 2));
  return 0;
}

int getGlobalZOrder(lua_State* L) {
  lua_pushnumber(L, self<Node>(L, "getGlobalZOrder").getGlobalZOrder());
  return 1;
}

// --- life -------------------------------------------------------------------

int isRunning(lua_State* L) {
  lua_pushboolean(L, self<Node>(L, "isRunning").isRunning());
  return 1;
}

// The one method a destroyed node still answers.
int isDestroyed(lua_State* L) {
  // Looks at the handle directly, since self<Node> would refuse a destroyed node. The handle must
  // still have its owner; its ops table then answers for the object, with no cast to Node here.
  detail::Handle* handle = detail::toHandle(L, 1);
  if (!handle || !handle->owner) throw ArgError("calling 'isDestroyed' on bad self; use ':' to call methods");
  lua_pushboolean(L, handle->ops->destroyed(handle->object));
  return 1;
}

// The class's own hooks keep running beside the module's handler: first
// the hook, then the handler.
int registerScriptHandler(lua_State* L) {
  Node& node = self<Node>(L, "registerScriptHandler");
  // The handler argument is read before the node is touched, so a bad one leaves the handler
  // already installed in place.
  node.registerScriptHandler(nodeEventHandler(L, node, argFunction(L, 2)));
  return 0;
}

int unregisterScriptHandler(lua_State* L) {
  Node& node = self<Node>(L, "unregisterScriptHandler");
  // Installs a fresh wrapper with an empty module function rather than none at all; otherwise the
  // Lua class's onEnter, onExit and onCleanup would stop as well.
  node.registerScriptHandler(nodeEventHandler(L, node, LuaFunction()));
  return 0;
}

// --- node timers ------------------------------------------------------------

std::string timerKey(lua_State* L, int i, const LuaFunction&) {
  // A key given by the script is used as it is, so several timers can share one function under
  // different keys.
  if (!isNoneOrNil(L, i)) return argText(L, i);
  // Without a key, the address of the function at argument 2 names the timer: the same function
  // gives the same key again, while another live function gets its own. The index is fixed at 2,
  // so a binding that uses this helper must take its callback there.
  return fmt::format("lua:{}", lua_topointer(L, 2));
}

int schedule(lua_State* L) {
  Node& node = self<Node>(L, "schedule");
  LuaFunction callback = argFunction(L, 2);
  const float interval = optFloat(L, 3, 0);
  const std::string key = timerKey(L, 4, callback);
  // The lambda holds its own copy of the callback, because the timer fires after this binding has
  // returned and its locals are gone.
  node.schedule([callback](float dt) { callback(dt); }, interval, key);
  // unschedule and isScheduled take the key, not the function, so a script that gave no key needs
  // this result to stop the timer.
  lua_pushlstring(L, key.data(), key.size());
  return 1;
}

int scheduleOnce(lua_State* L) {
  Node& node = self<Node>(L, "scheduleOnce");
  LuaFunction callback = argFunction(L, 2);
  const float delay = optFloat(L, 3, 0);
  // Built as in schedule, so the same function without a key gets the same key from both methods.
  const std::string key = timerKey(L, 4, callback);
  node.scheduleOnce([callback](float dt) { callback(dt); }, delay, key);
  lua_pushlstring(L, key.data(), key.size());
  return 1;
}

int unschedule(lua_State* L) {
  Node& node = self<Node>(L, "unschedule");
  node.unschedule(argText(L, 2));
  return 0;
}

int isScheduled(lua_State* L) {
  Node& node = self<Node>(L, "isScheduled");
  lua_pushboolean(L, node.isScheduled(argText(L, 2)));
  return 1;
}

int unscheduleAllCallbacks(lua_State* L) {
  self<Node>(L, "unscheduleAllCallbacks").unscheduleAllCallbacks();
  return 0;
}

// The signature and description strings only describe; the functions above check their arguments
// themselves, so a change to one must be carried over to the other by hand.
const Binding kNodeMethods[] = {
    {"getName", getName, "(): string", "The node's name."},
    {"setName", setName, "(name: string)", "Names the node."},
    {"getTag", getTag, "(): integer", "The node's tag (-1 by default)."},
    {"setTag", setTag, "(tag: integer)", "Tags the node."},
    {"setPosition", setPosition, "(x: number|Vec2, y?: number)", "Places the node in its parent's space."},
    {"getPosition", getPosition, "(): number, number", "The position as x, y."},
    {"setPositionX", setPositionX, "(x: number)", "Sets the x of the position."},
    {"setPositionY", setPositionY, "(y: number)", "Sets the y of the position."},
    {"getPositionX", getPositionX, "(): number", "The x of the position."},
    {"getPositionY", getPositionY, "(): number", "The y of the position."},
    {"setAnchorPoint", setAnchorPoint, "(x: number|Vec2, y?: number)",
     "The point of the content placed at the position."},
    {"getAnchorPoint", getAnchorPoint, "(): Vec2", "The anchor point."},
    {"setContentSize", setContentSize, "(width: number|Size, height?: number)", "Sets the content size."},
    {"getContentSize", getContentSize, "(): Size", "The content size."},
    {"setScale", setScale, "(scale: number, scaleY?: number)", "Scales the node (both axes, or x and y)."},
    {"getScale", getScale, "(): number", "The x scale."},
    {"setScaleX", setScaleX, "(scale: number)", "Scales along x."},
    {"setScaleY", setScaleY, "(scale: number)", "Scales along y."},
    {"getScaleX", getScaleX, "(): number", "The x scale."},
    {"getScaleY", getScaleY, "(): number", "The y scale."},
    {"setRotation", setRotation, "(degrees: number)", "Rotates the node clockwise."},
    {"getRotation", getRotation, "(): number", "The rotation in degrees."},
    {"getBoundingBox", getBoundingBox, "(): Rect", "The content rectangle in the parent's space."},
    {"convertToWorldSpace", convertToWorldSpace, "(x: number|Vec2, y?: number): Vec2",
     "A node point in world space."},
    {"convertToNodeSpace", convertToNodeSpace, "(x: number|Vec2, y?: number): Vec2",
     "A world point in node space."},
    {"setVisible", setVisible, "(visible: boolean)", "Shows or hides the node."},
    {"isVisible", isVisible, "(): boolean", "True when the node is shown."},
    {"setOpacity", setOpacity, "(opacity: integer)", "Opacity 0..255."},
    {"getOpacity", getOpacity, "(): integer", "The node's own opacity."},
    {"setCascadeOpacityEnabled", setCascadeOpacityEnabled, "(enabled: boolean)",
     "Children take this opacity too."},
    {"setCascadeColorEnabled", setCascadeColorEnabled, "(enabled: boolean)",
     "Children take this colour too."},
    {"setColor", setColor, "(color: Color3B)", "Tints the node."},
    {"getColor", getColor, "(): Color3B", "The node's colour."},
    {"addChild", addChild, "(child: Node, zOrder?: integer, nameOrTag?: string|integer): boolean",
     "Adds a child; a child that already has a parent is refused (false)."},
    {"removeChild", removeChild, "(child: Node, cleanup?: boolean)",
     "Removes a child (cleaned up unless false)."},
    {"removeAllChildren", removeAllChildren, "(cleanup?: boolean)", "Removes every child."},
    {"removeFromParent", removeFromParent, "(cleanup?: boolean)",
     "Leaves the parent (cleaned up unless false)."},
    {"getParent", getParent, "(): Node|nil", "The parent."},
    {"getChildByName", getChildByName, "(name: string): Node|nil", "The first direct child of that name."},
    {"getChildByTag", getChildByTag, "(tag: integer): Node|nil", "The first direct child with that tag."},
    {"getChildren", getChildren, "(): Node[]", "The children in draw order."},
    {"getChildrenCount", getChildrenCount, "(): integer", "The number of children."},
    {"setLocalZOrder", setLocalZOrder, "(z: integer)", "Re-places the node among its siblings."},
    {"getLocalZOrder", getLocalZOrder, "(): integer", "The order among siblings."},
    {"setGlobalZOrder", setGlobalZOrder, "(z: number)", "Draw order across the scene."},
    {"getGlobalZOrder", getGlobalZOrder, "(): number", "The global draw order."},
    {"isRunning", isRunning, "(): boolean", "True while the node is in the running scene."},
    {"isDestroyed", isDestroyed, "(): boolean",
     "True once the node was cleaned up; every other method then refuses."},
    {"registerScriptHandler", registerScriptHandler, "(handler: fun(event: string))",
     "One handler per node for \"enter\", \"exit\", \"enterTransitionFinish\", \"exitTransitionStart\", "
     "\"cleanup\"."},
    {"unregisterScriptHandler", unregisterScriptHandler, "()", "Drops the node-event handler."},
    {"schedule", schedule, "(callback: fun(dt: number), interval?: number, key?: string): string",
     "A repeating node timer (0: every frame); returns its key."},
    {"scheduleOnce", scheduleOnce, "(callback: fun(dt: number), delay?: number, key?: string): string",
     "A one-shot node timer; returns its key."},
    {"unschedule", unschedule, "(key: string)", "Stops the node timer of that key."},
    {"isScheduled", isScheduled, "(key: string): boolean", "True while the timer of that key runs."},
    {"unscheduleAllCallbacks", unscheduleAllCallbacks, "()", "Stops every node timer."},
};

const Binding kNodeStatics[] = {
    {"create", create, "(): Node", "A new empty node."},
};

// --- Scene ------------------------------------------------------------------

int createScene(lua_State* L) {
  // The name falls back to "Scene"; a Lua class that extends Scene gives its own, which is what
  // the flag set in publishEngineNodes is for.
  pushObject(L, Scene::create(optText(L, 1, "Scene")));
  return 1;
}

int getClassName(lua_State* L) {
  // self<Scene> asks for a Scene, as a plain Node has no class name to give.
  const std::string& name = self<Scene>(L, "getClassName").getClassName();
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

const Binding kSceneMethods[] = {
    {"getClassName", getClassName, "(): string", "The class name the scene was made with."},
};

const Binding kSceneStatics[] = {
    {"create", createScene, "(className?: string): Scene", "A new scene carrying the class name."},
};

// --- Director ---------------------------------------------------------------

int getInstance(lua_State* L) {
  // The aliasing constructor below pairs an empty owner with the director's address: the pointer
  // tests non-null, but its use count is 0 and dropping it deletes nothing.
  Director& director = contextOf(L).director;
  // The shell owns the director and outlives the host: the handle only points.
  pushObject(L, std::shared_ptr<Director>(std::shared_ptr<Director>(), &director));
  return 1;
}

int replaceScene(lua_State* L) {
  // Director is its own handle root, so it is named twice here, as in its registerType call; the
  // node methods leave the second type to its default.
  Director& director = self<Director, Director>(L, "replaceScene");
  director.replaceScene(argObject<Scene>(L, 2));
  return 0;
}

int runWithScene(lua_State* L) {
  Director& director = self<Director, Director>(L, "runWithScene");
  director.runWithScene(argObject<Scene>(L, 2));
  return 0;
}

int getRunningScene(lua_State* L) {
  pushObject(L, self<Director, Director>(L, "getRunningScene").getRunningSceneRef());
  return 1;
}

// Bound twice: getVisibleSize in kDirectorMethods runs this same function, so a change here
// changes both.
int getWinSize(lua_State* L) {
  pushSize(L, self<Director, Director>(L, "getWinSize").getWinSize());
  return 1;
}

int getAnimationInterval(lua_State* L) {
  lua_pushnumber(L, self<Director, Director>(L, "getAnimationInterval").getAnimationInterval());
  return 1;
}

int setAnimationInterval(lua_State* L) {
  self<Director, Director>(L, "setAnimationInterval").setAnimationInterval(argFloat(L, 2));
  return 0;
}

int getTotalFrames(lua_State* L) {
  lua_pushinteger(L,
                  static_cast<lua_Integer>(self<Director, Director>(L, "getTotalFrames").getTotalFrames()));
  return 1;
}

int getTotalTime(lua_State* L) {
  lua_pushnumber(L, self<Director, Director>(L, "getTotalTime").getTotalTime());
  return 1;
}

const Binding kDirectorMethods[] = {
    {"replaceScene", replaceScene, "(scene: Scene)", "Switches to the scene at the start of the next frame."},
    {"runWithScene", runWithScene, "(scene: Scene)", "The same as replaceScene."},
    {"getRunningScene", getRunningScene, "(): Scene|nil", "The running scene."},
    {"getWinSize", getWinSize, "(): Size", "The design size of the window."},
    {"getVisibleSize", getWinSize, "(): Size", "The visible size (the design size)."},
    {"getAnimationInterval", getAnimationInterval, "(): number", "Seconds per frame."},
    {"setAnimationInterval", setAnimationInterval, "(seconds: number)", "Sets the frame interval."},
    {"getTotalFrames", getTotalFrames, "(): integer", "Frames run so far."},
    {"getTotalTime", getTotalTime, "(): number", "Loop time in seconds."},
};

const Binding kDirectorStatics[] = {
    {"getInstance", getInstance, "(): Director", "The shell's director."},
};

}  // namespace

// Node goes first because Scene names it as its base, and each class is published before its C++
// type is registered under that name. The action methods of Node are added by
// publishEngineActions.
void publishEngineNodes(lua_State* L) {
  publishClass(L, {"Node", nullptr, kNodeMethods, kNodeStatics});
  registerType<Node>(L, "Node");
  publishClass(L, {"Scene", "Node", kSceneMethods, kSceneStatics});
  registerType<Scene>(L, "Scene");
  publishClass(L, {"Director", nullptr, kDirectorMethods, kDirectorStatics});
  registerType<Director, Director>(L, "Director");
  // A Lua class extending Scene makes its scene with the class's name.
  lua_getglobal(L, "felt");
  // Reads the Scene table made by the publishClass call above, so this block must stay after it.
  lua_getfield(L, -1, "Scene");
  lua_pushboolean(L, 1);
  // setfield takes the value from the top and pops it, so Scene is at -2 here; the two tables left
  // are popped next.
  lua_setfield(L, -2, "__createWithClassName");
  lua_pop(L, 2);
}

}  // namespace felt::script
