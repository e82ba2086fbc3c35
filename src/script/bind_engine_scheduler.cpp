// felt.Scheduler (repeating and one-shot script timers) and the Director's
// scheduler, touch dispatcher and frame stepping.
#include <memory>

#include "engine/director.h"
#include "engine/scheduler.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {
namespace {

// The director owns its scheduler and dispatcher for the shell's whole
// life, which outlasts the script host: their handles own nothing.
template <class T>
std::shared_ptr<T> unowned(T& object) {
  // Aliasing an empty shared_ptr gives a handle whose get() is the object but whose use count is
  // 0, so dropping the last copy deletes nothing. It also keeps nothing alive.
  return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

Scheduler& schedulerSelf(lua_State* L, const char* method) {
  return self<Scheduler, Scheduler>(L, method);
}

// Timer ids reach Lua as plain integers and come back through here. The cast says nothing about
// whether a timer is live; that is left to the scheduler.
Scheduler::Handle argHandle(lua_State* L, int i) {
  return static_cast<Scheduler::Handle>(argInteger(L, i));
}

float argSeconds(lua_State* L, int i) {
  float s = argFloat(L, i);
  // Written as a negated comparison so that NaN is refused too: NaN >= 0 is false, while a plain s
  // < 0 test would let it through. 0 passes, -0.5 throws naming argument i.
  if (!(s >= 0)) throw ArgError(i, "seconds of 0 or more expected");
  return s;
}

// Index 1 holds the scheduler itself, so the script's own arguments start at 2.
int schedulerScheduleScriptFunc(lua_State* L) {
  Scheduler& s = schedulerSelf(L, "scheduleScriptFunc");
  LuaFunction fn = argFunction(L, 2);
  float interval = argSeconds(L, 3);
  bool paused = optBool(L, 4, false);
  // The lambda holds its own copy of fn, because the timer fires long after this stack frame is
  // gone. The returned id is what the other methods take.
  lua_pushinteger(L, s.scheduleScriptFunc([fn](float dt) { fn(dt); }, interval, paused));
  return 1;
}
int schedulerScheduleOnce(lua_State* L) {
  Scheduler& s = schedulerSelf(L, "scheduleOnce");
  LuaFunction fn = argFunction(L, 2);
  // argSeconds runs before scheduleOnce is entered, so a bad delay throws without leaving a timer
  // behind.
  lua_pushinteger(L, s.scheduleOnce([fn](float dt) { fn(dt); }, argSeconds(L, 3)));
  return 1;
}
int schedulerUnscheduleScriptEntry(lua_State* L) {
  schedulerSelf(L, "unscheduleScriptEntry").unscheduleScriptEntry(argHandle(L, 2));
  return 0;
}
int schedulerSetEntryPaused(lua_State* L) {
  schedulerSelf(L, "setEntryPaused").setEntryPaused(argHandle(L, 2), argBool(L, 3));
  return 0;
}
int schedulerIsScheduled(lua_State* L) {
  lua_pushboolean(L, schedulerSelf(L, "isScheduled").isScheduled(argHandle(L, 2)));
  return 1;
}
int schedulerTimerCount(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(schedulerSelf(L, "timerCount").timerCount()));
  return 1;
}

// Each row holds the Lua name, the function, its signature and its help text. The signature is
// only text: when a function reads other stack indexes or defaults, change its row as well.
const Binding kSchedulerMethods[] = {
    {"scheduleScriptFunc", schedulerScheduleScriptFunc,
     "(fn: fun(dt: number), interval: number, paused?: boolean): integer",
     "Calls fn every `interval` seconds (0: every frame) with the time since it last fired, until "
     "unscheduled; "
     "returns the timer's id."},
    {"scheduleOnce", schedulerScheduleOnce, "(fn: fun(dt: number), delay: number): integer",
     "Calls fn once after `delay` seconds (0: next frame); returns the timer's id."},
    {"unscheduleScriptEntry", schedulerUnscheduleScriptEntry, "(id: integer)",
     "Ends a timer (a timer may end itself); unknown ids are ignored."},
    {"setEntryPaused", schedulerSetEntryPaused, "(id: integer, paused: boolean)",
     "A paused timer keeps its place and does not advance."},
    {"isScheduled", schedulerIsScheduled, "(id: integer): boolean", "The timer is still scheduled."},
    {"timerCount", schedulerTimerCount, "(): integer", "Timers scheduled now."},
};

// --- Director --------------------------------------------------------------

Director& directorSelf(lua_State* L, const char* method) {
  return self<Director, Director>(L, method);
}

int directorGetScheduler(lua_State* L) {
  // getScheduler gives a reference to the director's own member, so it must go through unowned; an
  // owning pointer would delete the scheduler when the last handle goes.
  pushObject(L, unowned(directorSelf(L, "getScheduler").getScheduler()));
  return 1;
}
int directorGetTouchDispatcher(lua_State* L) {
  pushObject(L, unowned(directorSelf(L, "getTouchDispatcher").getTouchDispatcher()));
  return 1;
}
int directorIsSceneChangePending(lua_State* L) {
  lua_pushboolean(L, directorSelf(L, "isSceneChangePending").isSceneChangePending());
  return 1;
}
int directorIsInFrame(lua_State* L) {
  lua_pushboolean(L, directorSelf(L, "isInFrame").isInFrame());
  return 1;
}
int directorStep(lua_State* L) {
  // argSeconds keeps negative and NaN steps away from the director; a step of 0 is accepted.
  directorSelf(L, "step").step(argSeconds(L, 2));
  return 0;
}

const Binding kDirectorMethods[] = {
    {"getScheduler", directorGetScheduler, "(): Scheduler", "The timers of the shell (also `gt.scheduler`)."},
    {"getTouchDispatcher", directorGetTouchDispatcher, "(): TouchDispatcher", "Routes touches to listeners."},
    {"isSceneChangePending", directorIsSceneChangePending, "(): boolean",
     "A scene waits to replace the running one at the next frame."},
    {"isInFrame", directorIsInFrame, "(): boolean", "A frame is running now."},
    {"step", directorStep, "(dt: number)",
     "Runs one frame of dt seconds (tests and tools on the manual clock; ignored inside a frame)."},
};

}  // namespace

// The nullptr stands where the sprite classes name "Node": neither class here has a base. The name
// given to registerType must stay equal to the published one.
void publishEngineScheduler(lua_State* L) {
  publishClass(L, {"Scheduler", nullptr, kSchedulerMethods});
  registerType<Scheduler, Scheduler>(L, "Scheduler");
  publishClass(L, {"Director", nullptr, kDirectorMethods});
}

}  // namespace felt::script
