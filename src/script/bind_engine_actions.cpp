// felt.MoveTo ... felt.EaseBackOut: every action and easing of the engine,
// and the Node methods that run them.
#include <span>
#include <string>
#include <vector>

#include "engine/action_composite.h"
#include "engine/action_ease.h"
#include "engine/action_fade.h"
#include "engine/action_instant.h"
#include "engine/action_move.h"
#include "engine/action_rotate.h"
#include "engine/action_scale.h"
#include "engine/easing.h"
#include "engine/node.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {
namespace {

// A call action whose Lua function receives the node running it.
class ScriptCallFunc : public ActionInstant {
 public:
  explicit ScriptCallFunc(LuaFunction fn) : fn_(std::move(fn)) {}
  // The time argument plays no part. Without a target there is no node to pass, so the call is
  // skipped.
  void update(float) override {
    if (!target_) return;
    // Copies: the function may stop this action or remove its node.
    LuaFunction fn = fn_;
    // shared_from_this hands the function an owning reference, and no member is read after the
    // call because this action may be gone by then.
    fn(target_->shared_from_this());
  }

 private:
  LuaFunction fn_;
};

// Reads argument i as an A. The second type is the Action root under which action handles are
// held, so a MoveTo and a Sequence are looked up alike and then narrowed to A.
template <class A>
std::shared_ptr<A> action(lua_State* L, int i) {
  return argObject<A, Action>(L, i);
}

// Refuses a value outside 0..255, where Node's setOpacity clamps it. The check is made on the
// 64-bit number before the cast, as 256 would otherwise wrap to 0.
std::uint8_t argOpacity(lua_State* L, int i) {
  std::int64_t n = argInteger(L, i);
  if (n < 0 || n > 255) throw ArgError(i, "opacity 0..255 expected");
  return static_cast<std::uint8_t>(n);
}

// Parts given one by one, or as one list.
std::vector<FiniteTimeAction::Ptr> parts(lua_State* L) {
  std::vector<FiniteTimeAction::Ptr> out;
  // A table in the first place is taken as the whole list, and later arguments are not read.
  if (lua_type(L, 1) == LUA_TTABLE) {
    // The raw length runs no __len metamethod; an empty list gives an empty vector, with no error
    // raised here.
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 1));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, 1, k);
      int top = lua_gettop(L);
      FiniteTimeAction::Ptr part;
      try {
        part = action<FiniteTimeAction>(L, top);
      } catch (...) {
        lua_settop(L, top - 1);
        // A failure is reported again against argument 1 with the item's place in the list. In a
        // call with just one list the item sits at index 2, and naming argument 2 would point the
        // caller at something it did not pass.
        throw ArgError(1, "a list of finite actions expected (item " + std::to_string(k) + ")");
      }
      // Drops the item so each pass starts at the same height and a long list does not fill the
      // Lua stack.
      lua_settop(L, top - 1);
      out.push_back(std::move(part));
    }
    return out;
  }
  // Here each argument must be a finite action by itself; a call without arguments gives an empty
  // vector.
  for (int i = 1; i <= argCount(L); ++i) out.push_back(action<FiniteTimeAction>(L, i));
  return out;
}

// Two numbers (x, y) or a point table, from index i.
Vec2 argPoint(lua_State* L, int i) {
  // A table supplies both coordinates, so argument i + 1 is not looked at. Otherwise two numbers
  // are needed: MoveTo.create(1, 30, 40) reads x from argument 2 and y from argument 3.
  if (lua_type(L, i) == LUA_TTABLE) return argVec2(L, i);
  const float x = argFloat(L, i);  // read first: a bad x is the argument named
  return Vec2(x, argFloat(L, i + 1));
}

int moveToCreate(lua_State* L) {
  pushObject(L, MoveTo::create(argFloat(L, 1), argPoint(L, 2)));
  return 1;
}
int moveByCreate(lua_State* L) {
  pushObject(L, MoveBy::create(argFloat(L, 1), argPoint(L, 2)));
  return 1;
}
int scaleToCreate(lua_State* L) {
  // Read ahead of the call because it is also the default for the y scale: (1, 2) scales to 2 on
  // both axes, (1, 2, 3) to 2 and 3.
  float sx = argFloat(L, 2);
  pushObject(L, ScaleTo::create(argFloat(L, 1), sx, optFloat(L, 3, sx)));
  return 1;
}
int scaleByCreate(lua_State* L) {
  // As in scaleToCreate, a missing third argument repeats this factor for y.
  float sx = argFloat(L, 2);
  pushObject(L, ScaleBy::create(argFloat(L, 1), sx, optFloat(L, 3, sx)));
  return 1;
}
int rotateByCreate(lua_State* L) {
  pushObject(L, RotateBy::create(argFloat(L, 1), argFloat(L, 2)));
  return 1;
}
int fadeToCreate(lua_State* L) {
  pushObject(L, FadeTo::create(argFloat(L, 1), argOpacity(L, 2)));
  return 1;
}
int fadeInCreate(lua_State* L) {
  pushObject(L, FadeIn::create(argFloat(L, 1)));
  return 1;
}
int fadeOutCreate(lua_State* L) {
  pushObject(L, FadeOut::create(argFloat(L, 1)));
  return 1;
}
int delayCreate(lua_State* L) {
  pushObject(L, DelayTime::create(argFloat(L, 1)));
  return 1;
}
int sequenceCreate(lua_State* L) {
  // parts accepts both call forms, so create(a, b) and create({a, b}) hand Sequence the same
  // vector.
  pushObject(L, Sequence::create(parts(L)));
  return 1;
}
int spawnCreate(lua_State* L) {
  pushObject(L, Spawn::create(parts(L)));
  return 1;
}
int repeatCreate(lua_State* L) {
  std::int64_t times = argInteger(L, 2);
  // Checked as a 64-bit number before the cast: -1 would turn into 4294967295 repeats. Zero is
  // accepted and passed on.
  if (times < 0 || times > 0x7fffffff) throw ArgError(2, "a count 0..2^31-1 expected");
  pushObject(L, Repeat::create(action<FiniteTimeAction>(L, 1), static_cast<unsigned>(times)));
  return 1;
}
int repeatForeverCreate(lua_State* L) {
  // Asks for an ActionInterval, so an instant action such as CallFunc is refused here, while
  // Repeat takes any FiniteTimeAction.
  pushObject(L, RepeatForever::create(action<ActionInterval>(L, 1)));
  return 1;
}
int callFuncCreate(lua_State* L) {
  // Built with make_shared, as ScriptCallFunc is local to this file and has no create function.
  pushObject(L, std::make_shared<ScriptCallFunc>(argFunction(L, 1)));
  return 1;
}
int placeCreate(lua_State* L) {
  pushObject(L, Place::create(argPoint(L, 1)));
  return 1;
}
int removeSelfCreate(lua_State* L) {
  // Leaving the argument out means clean-up; a script has to pass false to detach without it.
  pushObject(L, RemoveSelf::create(optBool(L, 1, true)));
  return 1;
}
int easeInCreate(lua_State* L) {
  pushObject(L, EaseIn::create(action<ActionInterval>(L, 1), argFloat(L, 2)));
  return 1;
}
int easeOutCreate(lua_State* L) {
  pushObject(L, EaseOut::create(action<ActionInterval>(L, 1), argFloat(L, 2)));
  return 1;
}
int easeBackInCreate(lua_State* L) {
  pushObject(L, EaseBackIn::create(action<ActionInterval>(L, 1)));
  return 1;
}
int easeBackOutCreate(lua_State* L) {
  pushObject(L, EaseBackOut::create(action<ActionInterval>(L, 1)));
  return 1;
}

// --- Action ----------------------------------------------------------------

int actionGetTag(lua_State* L) {
  // self takes the method name for its error on a bad self and the Action root as second type, so
  // these methods serve the whole action family.
  lua_pushinteger(L, self<Action, Action>(L, "getTag").getTag());
  return 1;
}
int actionSetTag(lua_State* L) {
  // The tag is narrowed to int, as stopActionByTag and getActionByTag on the node do with theirs,
  // so set and lookup agree.
  self<Action, Action>(L, "setTag").setTag(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int actionIsDone(lua_State* L) {
  lua_pushboolean(L, self<Action, Action>(L, "isDone").isDone());
  return 1;
}
int actionGetTarget(lua_State* L) {
  // The engine gives a raw pointer, null when the action has no target, so it is tested before
  // shared_from_this is called on it.
  Node* target = self<Action, Action>(L, "getTarget").getTarget();
  pushObject(L, target ? target->shared_from_this() : nullptr);
  return 1;
}
int actionGetDuration(lua_State* L) {
  // Narrows to FiniteTimeAction, since a plain Action has no duration to ask for.
  lua_pushnumber(L, self<FiniteTimeAction, Action>(L, "getDuration").getDuration());
  return 1;
}

const Binding kActionMethods[] = {
    {"getTag", actionGetTag, "(): integer", "The tag (-1 unless set)."},
    {"setTag", actionSetTag, "(tag: integer)",
     "Tags the action for Node:getActionByTag and stopActionByTag."},
    {"isDone", actionIsDone, "(): boolean", "It has finished."},
    {"getTarget", actionGetTarget, "(): Node?", "The node running it."},
};
// Kept apart from kActionMethods because a duration exists only from FiniteTimeAction down.
const Binding kFiniteMethods[] = {
    {"getDuration", actionGetDuration, "(): number", "Seconds (0 for instant actions)."},
};

// One create row per class.
const Binding kMoveTo[] = {{"create", moveToCreate, "(seconds: number, x: number|Vec2, y?: number): MoveTo",
                            "Moves to a position; the offset is taken when it starts."}};
const Binding kMoveBy[] = {{"create", moveByCreate, "(seconds: number, dx: number|Vec2, dy?: number): MoveBy",
                            "Moves by an offset; moves running together add up."}};
const Binding kScaleTo[] = {{"create", scaleToCreate,
                             "(seconds: number, scale: number, scaleY?: number): ScaleTo",
                             "Scales to a value (per axis with two)."}};
const Binding kScaleBy[] = {{"create", scaleByCreate,
                             "(seconds: number, scale: number, scaleY?: number): ScaleBy",
                             "Multiplies the scale it starts from."}};
const Binding kRotateBy[] = {{"create", rotateByCreate, "(seconds: number, degrees: number): RotateBy",
                              "Turns clockwise by an angle."}};
const Binding kFadeTo[] = {{"create", fadeToCreate, "(seconds: number, opacity: integer): FadeTo",
                            "Changes opacity to a value (0..255)."}};
const Binding kFadeIn[] = {{"create", fadeInCreate, "(seconds: number): FadeIn", "Fades to fully opaque."}};
const Binding kFadeOut[] = {
    {"create", fadeOutCreate, "(seconds: number): FadeOut", "Fades to fully transparent."}};
const Binding kDelay[] = {{"create", delayCreate, "(seconds: number): DelayTime", "Waits."}};
const Binding kSequence[] = {{"create", sequenceCreate,
                              "(...: FiniteTimeAction|FiniteTimeAction[]): Sequence",
                              "Runs its parts one after another (given one by one or as a list)."}};
const Binding kSpawn[] = {{"create", spawnCreate, "(...: FiniteTimeAction|FiniteTimeAction[]): Spawn",
                           "Runs its parts together; lasts as long as the longest."}};
const Binding kRepeat[] = {{"create", repeatCreate, "(action: FiniteTimeAction, times: integer): Repeat",
                            "Runs an action that many times in a row."}};
const Binding kRepeatForever[] = {{"create", repeatForeverCreate, "(action: ActionInterval): RepeatForever",
                                   "Runs an action again and again until stopped."}};
const Binding kCallFunc[] = {{"create", callFuncCreate, "(fn: fun(node: Node)): CallFunc",
                              "Calls a function with the node running it."}};
const Binding kPlace[] = {
    {"create", placeCreate, "(x: number|Vec2, y?: number): Place", "Puts the node at a position."}};
const Binding kRemoveSelf[] = {{"create", removeSelfCreate, "(cleanup?: boolean): RemoveSelf",
                                "Detaches the node from its parent (with clean-up unless false)."}};
const Binding kEaseIn[] = {{"create", easeInCreate, "(action: ActionInterval, rate: number): EaseIn",
                            "Runs an action along t^rate: a slow start."}};
const Binding kEaseOut[] = {{"create", easeOutCreate, "(action: ActionInterval, rate: number): EaseOut",
                             "Runs an action along t^(1/rate): a fast start."}};
const Binding kEaseBackIn[] = {{"create", easeBackInCreate, "(action: ActionInterval): EaseBackIn",
                                "Pulls back first, then runs to the end."}};
const Binding kEaseBackOut[] = {{"create", easeBackOutCreate, "(action: ActionInterval): EaseBackOut",
                                 "Overshoots the end, then settles."}};

// --- Node: running actions -------------------------------------------------

int nodeRunAction(lua_State* L) {
  // Self is read before the action, so a call with '.' instead of ':' is reported as a bad self
  // rather than a bad argument.
  Node& node = self<Node>(L, "runAction");
  // Passes back what the node returns, so a script can create, start and keep an action in one
  // expression.
  pushObject(L, node.runAction(action<Action>(L, 2)));
  return 1;
}
int nodeStopAction(lua_State* L) {
  // C++17 evaluates the object before the arguments, so here too a bad self is reported ahead of a
  // bad action.
  self<Node>(L, "stopAction").stopAction(action<Action>(L, 2));
  return 0;
}
int nodeStopActionByTag(lua_State* L) {
  self<Node>(L, "stopActionByTag").stopActionByTag(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int nodeStopAllActions(lua_State* L) {
  self<Node>(L, "stopAllActions").stopAllActions();
  return 0;
}
int nodeGetActionByTag(lua_State* L) {
  pushObject(L, self<Node>(L, "getActionByTag").getActionByTag(static_cast<int>(argInteger(L, 2))));
  return 1;
}
int nodeGetNumberOfRunningActions(lua_State* L) {
  lua_pushinteger(
      L, static_cast<lua_Integer>(self<Node>(L, "getNumberOfRunningActions").getNumberOfRunningActions()));
  return 1;
}

const Binding kNodeActionMethods[] = {
    {"runAction", nodeRunAction, "(action: Action): Action",
     "Starts an action on the node; it moves while the node runs."},
    {"stopAction", nodeStopAction, "(action: Action)", "Stops one of its actions."},
    {"stopActionByTag", nodeStopActionByTag, "(tag: integer)", "Stops its first action with that tag."},
    {"stopAllActions", nodeStopAllActions, "()", "Stops every action it runs."},
    {"getActionByTag", nodeGetActionByTag, "(tag: integer): Action?", "Its first action with that tag."},
    {"getNumberOfRunningActions", nodeGetNumberOfRunningActions, "(): integer", "Actions it runs now."},
};

// --- easing curves ---------------------------------------------------------

int curveEaseIn(lua_State* L) {
  // The curve functions call the engine's easing directly, without an action. By the formula in
  // kEasing, t 0.5 with rate 2 gives 0.25.
  lua_pushnumber(L, easing::easeIn(argFloat(L, 1), argFloat(L, 2)));
  return 1;
}
int curveEaseOut(lua_State* L) {
  // Undoes easeIn for the same rate: t 0.25 with rate 2 gives 0.5.
  lua_pushnumber(L, easing::easeOut(argFloat(L, 1), argFloat(L, 2)));
  return 1;
}
int curveBackIn(lua_State* L) {
  lua_pushnumber(L, easing::backIn(argFloat(L, 1)));
  return 1;
}
int curveBackOut(lua_State* L) {
  lua_pushnumber(L, easing::backOut(argFloat(L, 1)));
  return 1;
}

const Binding kEasing[] = {
    {"easeIn", curveEaseIn, "(t: number, rate: number): number", "t^rate: the curve of EaseIn (t in 0..1)."},
    {"easeOut", curveEaseOut, "(t: number, rate: number): number", "t^(1/rate): the curve of EaseOut."},
    {"backIn", curveBackIn, "(t: number): number",
     "Dips below 0 first, then runs to 1: the curve of EaseBackIn."},
    {"backOut", curveBackOut, "(t: number): number", "Overshoots 1, then settles: the curve of EaseBackOut."},
};

// Publishes a concrete action with no methods of its own, since those come from its base, and then
// ties the C++ type A to the Lua name, with Action as the handle root.
template <class A>
void publishAction(lua_State* L, const char* name, const char* base, std::span<const Binding> statics) {
  publishClass(L, {name, base, {}, statics});
  registerType<A, Action>(L, name);
}

}  // namespace

// Goes from base to derived, since each class names its base by text: the shared classes first,
// then MoveBy before MoveTo, ScaleTo before ScaleBy, and FadeTo before FadeIn and FadeOut. Keep
// that order when adding an action.
void publishEngineActions(lua_State* L) {
  publishClass(L, {"Action", nullptr, kActionMethods});
  publishClass(L, {"FiniteTimeAction", "Action", kFiniteMethods});
  publishClass(L, {"ActionInterval", "FiniteTimeAction", {}});
  publishClass(L, {"ActionInstant", "FiniteTimeAction", {}});
  publishClass(L, {"ActionEase", "ActionInterval", {}});
  // The shared classes get no create function, yet their types are registered too, because the
  // readers above ask for them: action<FiniteTimeAction>, action<ActionInterval>, self<Action,
  // Action>.
  registerType<Action, Action>(L, "Action");
  registerType<FiniteTimeAction, Action>(L, "FiniteTimeAction");
  registerType<ActionInterval, Action>(L, "ActionInterval");
  registerType<ActionInstant, Action>(L, "ActionInstant");
  registerType<ActionEase, Action>(L, "ActionEase");
  publishAction<MoveBy>(L, "MoveBy", "ActionInterval", kMoveBy);
  publishAction<MoveTo>(L, "MoveTo", "MoveBy", kMoveTo);
  publishAction<ScaleTo>(L, "ScaleTo", "ActionInterval", kScaleTo);
  publishAction<ScaleBy>(L, "ScaleBy", "ScaleTo", kScaleBy);
  publishAction<RotateBy>(L, "RotateBy", "ActionInterval", kRotateBy);
  publishAction<FadeTo>(L, "FadeTo", "ActionInterval", kFadeTo);
  publishAction<FadeIn>(L, "FadeIn", "FadeTo", kFadeIn);
  publishAction<FadeOut>(L, "FadeOut", "FadeTo", kFadeOut);
  publishAction<DelayTime>(L, "DelayTime", "ActionInterval", kDelay);
  publishAction<Sequence>(L, "Sequence", "ActionInterval", kSequence);
  publishAction<Spawn>(L, "Spawn", "ActionInterval", kSpawn);
  publishAction<Repeat>(L, "Repeat", "ActionInterval", kRepeat);
  // Its base is Action, not ActionInterval: it runs until stopped, so it does not inherit
  // getDuration.
  publishAction<RepeatForever>(L, "RepeatForever", "Action", kRepeatForever);
  // The C++ type is this file's own ScriptCallFunc, but scripts see it as CallFunc.
  publishAction<ScriptCallFunc>(L, "CallFunc", "ActionInstant", kCallFunc);
  publishAction<Place>(L, "Place", "ActionInstant", kPlace);
  publishAction<RemoveSelf>(L, "RemoveSelf", "ActionInstant", kRemoveSelf);
  publishAction<EaseIn>(L, "EaseIn", "ActionEase", kEaseIn);
  publishAction<EaseOut>(L, "EaseOut", "ActionEase", kEaseOut);
  publishAction<EaseBackIn>(L, "EaseBackIn", "ActionEase", kEaseBackIn);
  publishAction<EaseBackOut>(L, "EaseBackOut", "ActionEase", kEaseBackOut);
  publishFunctions(L, "felt.easing", kEasing);
  // Node gets only its action methods here; its other methods, its create function and its type
  // registration are in publishEngineNodes.
  publishClass(L, {"Node", nullptr, kNodeActionMethods});
}

}  // namespace felt::script
