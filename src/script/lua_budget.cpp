#include "script/lua_budget.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <lua.hpp>

#include "platform/clock.h"
#include "script/lua_patterns.h"
#include "script/lua_runtime.h"

// Plain C-style functions where Lua raises: nothing on these frames owns a
// C++ object, so its errors may unwind through them.

namespace felt::script {

namespace {

double steadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Lua calls a message handler with hooks off when the error comes from the
// hook, so a module's handler could loop for ever there: past the budget the
// error goes on without it. The module's handler is upvalue 1.
int guardedHandler(lua_State* L) {
  if (detail::runtimeOf(L).budget.expired()) {
    lua_settop(L, 1);
    return 1;
  }
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, 1);
  return 1;
}

int afterXpcall(lua_State* L, int, lua_KContext) {
  return lua_gettop(L);
}

// xpcall(f, msgh, ...) with msgh guarded; the real xpcall is upvalue 1. The
// call keeps a continuation, so f may yield as it may under xpcall.
int guardedXpcall(lua_State* L) {
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_pushvalue(L, 2);
  lua_pushcclosure(L, guardedHandler, 1);
  lua_replace(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_callk(L, lua_gettop(L) - 1, LUA_MULTRET, 0, afterXpcall);
  return afterXpcall(L, LUA_OK, 0);
}

}  // namespace

double TimeBudget::secondsFromSettings(const Value& settings) {
  const Value& ms = settings.get(kSettingKey);
  if (!ms.isInteger() || ms.asInteger() < 0) return kDefaultSeconds;
  return static_cast<double>(ms.asInteger()) / 1000.0;
}

void TimeBudget::guardLibraries(lua_State* L) {
  lua_getglobal(L, "xpcall");
  lua_pushcclosure(L, guardedXpcall, 1);
  lua_setglobal(L, "xpcall");
  openBoundedPatterns(L);
}

void TimeBudget::install(lua_State* L, double seconds) {
  seconds_ = seconds;
  setHook(L, kHookEvery);
}

void TimeBudget::refreshHook(lua_State* L) {
  setHook(L, lua_gethookcount(L) == 1 ? 1 : kHookEvery);
}

void TimeBudget::setHook(lua_State* L, int count) {
  const DebuggerHook* debugger = detail::runtimeOf(L).debugger;
  const int mask = (seconds_ > 0 ? LUA_MASKCOUNT : 0) | (debugger ? debugger->mask() : 0);
  if (mask == 0) {
    lua_sethook(L, nullptr, 0, 0);
  } else {
    lua_sethook(L, hook, mask, count);
  }
}

TimeBudget::Held TimeBudget::hold() {
  Held held{started_, started_ ? deadline_ - now() : 0, expired_, reported_};
  enter();
  return held;
}

void TimeBudget::release(const Held& held) {
  started_ = held.started;
  deadline_ = now() + held.left;
  expired_ = held.expired;
  reported_ = held.reported;
}

double TimeBudget::now() const {
  return clock_ ? clock_->now() : steadySeconds();
}

bool TimeBudget::overdue() {
  if (expired_) return true;
  if (seconds_ <= 0) return false;
  const double t = now();
  if (!started_) {
    started_ = true;
    deadline_ = t + seconds_;
    return false;
  }
  expired_ = t >= deadline_;
  return expired_;
}

void TimeBudget::check(lua_State* L) {
  // Level 1: the Lua code that called the library function.
  if (overdue()) raise(L, 1);
}

void TimeBudget::raise(lua_State* L, int level) {
  // Every instruction from here on raises again, in whichever frame runs it.
  if (lua_gethookcount(L) != 1) setHook(L, 1);
  luaL_where(L, level);
  lua_pushfstring(L, "time budget exceeded: the call into Lua ran longer than %d ms",
                  static_cast<int>(std::lround(seconds_ * 1000)));
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

void TimeBudget::rearm(lua_State* L) {
  setHook(L, kHookEvery);
}

void TimeBudget::hook(lua_State* L, lua_Debug* ar) {
  detail::Runtime& rt = detail::runtimeOf(L);
  TimeBudget& budget = rt.budget;
  // A thread made before the debugger's wants changed catches up here.
  const int wanted = (budget.seconds_ > 0 ? LUA_MASKCOUNT : 0) | (rt.debugger ? rt.debugger->mask() : 0);
  if (lua_gethookmask(L) != wanted) budget.refreshHook(L);
  if (ar->event != LUA_HOOKCOUNT) {
    if (rt.debugger) rt.debugger->onEvent(L, ar);
    return;
  }
  // Level 0: a hook has no frame of its own, the running function is the one.
  if (budget.overdue()) budget.raise(L, 0);
  // A coroutine left raising by an earlier entry goes back to the normal pace.
  if (lua_gethookcount(L) == 1) budget.rearm(L);
}

}  // namespace felt::script
