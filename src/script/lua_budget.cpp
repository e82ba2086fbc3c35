#include "script/lua_budget.h"

#include <cmath>
#include <cstdlib>
#include <lua.hpp>

#include "platform/clock.h"
#include "script/budget_watcher.h"
#include "script/lua_patterns.h"
#include "script/lua_runtime.h"
#include "script/thread_interrupt.h"

// Plain C-style functions where Lua raises: nothing on these frames owns a
// C++ object, so its errors may unwind through them.

namespace felt::script {

namespace {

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

lua_State* newCoroutine(lua_State* L) {
  luaL_checktype(L, 1, LUA_TFUNCTION);
  lua_State* co = lua_newthread(L);
  lua_pushvalue(L, 1);
  lua_xmove(L, co, 1);
  detail::runtimeOf(L).budget.adoptThread(co);
  return co;
}

// coroutine.create and coroutine.wrap as Lua's, with the coroutine's hook
// set: a thread takes its maker's hook, and the main thread has none.
int hookedCreate(lua_State* L) {
  newCoroutine(L);
  return 1;
}

// Upvalue 1 is the function Lua's own wrap returns, which resumes the
// coroutine in its upvalue 1.
int hookedWrap(lua_State* L) {
  newCoroutine(L);
  lua_pushcclosure(L, lua_tocfunction(L, lua_upvalueindex(1)), 1);
  return 1;
}

int nothing(lua_State*) {
  return 0;
}

void hookCoroutineMakers(lua_State* L) {
  lua_getglobal(L, "coroutine");
  lua_pushcfunction(L, hookedCreate);
  lua_setfield(L, -2, "create");
  // Lua's wrap, once, for the function it hands out.
  lua_getfield(L, -1, "wrap");
  lua_pushcfunction(L, nothing);
  lua_call(L, 1, 1);
  lua_pushcfunction(L, lua_tocfunction(L, -1));
  lua_pushcclosure(L, hookedWrap, 1);
  lua_setfield(L, -3, "wrap");
  lua_pop(L, 2);
}

}  // namespace

TimeBudget::TimeBudget() : interrupt_(std::make_unique<ThreadInterrupt>(&TimeBudget::onInterrupt, this)) {}

TimeBudget::~TimeBudget() = default;

double TimeBudget::secondsFromSettings(const Value& settings) {
  const Value& ms = settings.get(kSettingKey);
  if (!ms.isInteger() || ms.asInteger() < 0) return kDefaultSeconds;
  return static_cast<double>(ms.asInteger()) / 1000.0;
}

void TimeBudget::guardLibraries(lua_State* L) {
  lua_getglobal(L, "xpcall");
  lua_pushcclosure(L, guardedXpcall, 1);
  lua_setglobal(L, "xpcall");
  hookCoroutineMakers(L);
  openBoundedPatterns(L);
}

void TimeBudget::install(lua_State* L, double seconds) {
  main_ = L;
  seconds_ = seconds;
  restartWatcher();
  apply(L);
}

void TimeBudget::setClock(const Clock* clock) {
  clock_ = clock;
  restartWatcher();
  if (main_) apply(main_);
}

void TimeBudget::restartWatcher() {
  watcher_.reset();
  if (seconds_ > 0 && !clock_) watcher_ = std::make_unique<BudgetWatcher>(watch_, *interrupt_, seconds_);
}

void TimeBudget::refreshHook(lua_State* L) {
  const DebuggerHook* debugger = detail::runtimeOf(L).debugger;
  debuggerMask_.store(debugger ? debugger->mask() : 0, std::memory_order_relaxed);
  apply(L);
}

void TimeBudget::adoptThread(lua_State* L) {
  apply(L);
}

TimeBudget::Setting TimeBudget::settingFor(lua_State* L, bool armed) const {
  Setting setting{debuggerMask_.load(std::memory_order_relaxed), 0};
  if (seconds_ > 0 && (armed || L != main_ || clock_)) {
    setting.mask |= LUA_MASKCOUNT;
    setting.count = armed ? 1 : kHookEvery;
  }
  return setting;
}

void TimeBudget::setHook(lua_State* L, Setting setting) {
  if (setting.mask == 0) {
    lua_sethook(L, nullptr, 0, 0);
  } else {
    lua_sethook(L, hook, setting.mask, setting.count);
  }
}

void TimeBudget::apply(lua_State* L) {
  const bool armed = expired();
  setHook(L, settingFor(L, armed));
  // The interrupt may have armed L while this undid it: once more, armed.
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (!armed && expired()) setHook(L, settingFor(L, true));
}

void TimeBudget::follow(lua_State* L) {
  const Setting wanted = settingFor(L, expired());
  if (lua_gethookmask(L) != wanted.mask || lua_gethookcount(L) != wanted.count) apply(L);
}

void TimeBudget::disarm() {
  armed_.store(false, std::memory_order_relaxed);
  apply(main_);
}

void TimeBudget::onInterrupt(void* self) {
  auto& budget = *static_cast<TimeBudget*>(self);
  if (!budget.main_ || !budget.watch_.namedStillRuns()) return;
  budget.armed_.store(true, std::memory_order_relaxed);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  lua_sethook(budget.main_, hook, budget.debuggerMask_.load(std::memory_order_relaxed) | LUA_MASKCOUNT, 1);
}

void TimeBudget::look() {
  if (clock_ && seconds_ > 0 && watch_.look(clock_->now(), seconds_)) interrupt_->send();
}

TimeBudget::Held TimeBudget::hold() {
  const Held held{watch_.pause(), expired(), reported_};
  armed_.store(false, std::memory_order_relaxed);
  return held;
}

void TimeBudget::release(const Held& held) {
  watch_.resume(held.entry);
  reported_ = held.reported;
  if (held.expired) {
    armed_.store(true, std::memory_order_relaxed);
    apply(main_);
  }
}

void TimeBudget::check(lua_State* L) {
  if (clock_) look();
  // Level 1: the Lua code that called the library function.
  if (expired()) raise(L, 1);
}

void TimeBudget::raise(lua_State* L, int level) {
  // Every instruction from here on raises again, in whichever frame runs it.
  follow(L);
  luaL_where(L, level);
  lua_pushfstring(L, "time budget exceeded: the call into Lua ran longer than %d ms",
                  static_cast<int>(std::lround(seconds_ * 1000)));
  lua_concat(L, 2);
  lua_error(L);
  std::abort();  // lua_error does not return
}

void TimeBudget::hook(lua_State* L, lua_Debug* ar) {
  detail::Runtime& rt = detail::runtimeOf(L);
  TimeBudget& budget = rt.budget;
  // A thread made before the debugger's wants changed, or left raising by an
  // earlier entry, catches up here.
  budget.follow(L);
  if (ar->event != LUA_HOOKCOUNT) {
    if (rt.debugger) rt.debugger->onEvent(L, ar);
    return;
  }
  if (budget.clock_) budget.look();
  // Level 0: a hook has no frame of its own, the running function is the one.
  if (budget.expired()) budget.raise(L, 0);
}

}  // namespace felt::script
