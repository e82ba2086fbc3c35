// What the time budget costs, each against the same work without it, in one
// run so the ratios hold:
// - a bus dispatch reaching a short Lua listener (the entry's own cost), one
//   that loops a thousand times (what the main thread's code pays) and one
//   whose loop runs in a coroutine (which carries a count hook), budget on
//   against off;
// - the shell's pattern functions, which look at the budget as they match,
//   against Lua's own, on the patterns modules use.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <memory>
#include <sstream>
#include <string>

#include "app/shell.h"
#include "bench_paths.h"
#include "core/event_bus.h"

namespace felt {
namespace {

struct LuaShell {
  std::ostringstream console;
  std::unique_ptr<Shell> shell;

  explicit LuaShell(bool budget) {
    ShellConfig config;
    config.resourceRoot = bench::resources();
    config.writablePath = bench::scratch("felt-lua-budget-bench");
    config.manualClock = true;
    config.console = &console;
    shell = std::make_unique<Shell>(config);
    if (!budget) shell->script.setTimeBudget(0);
  }

  lua_State* L() const { return shell->script.state(); }
  bool run(const std::string& source) const { return shell->script.runChunk(source, "=bench"); }
  bool clean() const { return shell->script.errorCount() == 0; }
};

constexpr const char* kShortListener = R"lua(
target = {sum = 0}
gt.registerEventListener("UI_GetBalanceAck", target, function(self, name, amount) self.sum = self.sum + amount end)
)lua";

constexpr const char* kLoopingListener = R"lua(
target = {sum = 0}
gt.registerEventListener("UI_GetBalanceAck", target, function(self, name, amount)
  local sum = self.sum
  for i = 1, 1000 do sum = sum + (i % 7) * amount end
  self.sum = sum
end)
)lua";

constexpr const char* kCoroutineListener = R"lua(
target = {sum = 0}
local loop = coroutine.wrap(function(amount)
  while true do
    local sum = 0
    for i = 1, 1000 do sum = sum + (i % 7) * amount end
    amount = coroutine.yield(sum)
  end
end)
gt.registerEventListener("UI_GetBalanceAck", target, function(self, name, amount)
  self.sum = self.sum + loop(amount)
end)
)lua";

void dispatchLoop(benchmark::State& state, bool budget, const char* listener) {
  LuaShell lua(budget);
  if (!lua.run(listener)) {
    state.SkipWithError("the listener did not load");
    return;
  }
  EventBus& bus = lua.shell->bus;
  const EventBus::Key key = bus.key(Value("UI_GetBalanceAck"));
  const Value args[] = {Value(1)};
  for (auto _ : state) bus.dispatchEvent(key, args);
  if (!lua.clean()) state.SkipWithError("the listener failed");
}

void BM_BudgetShortCallbackOff(benchmark::State& state) {
  dispatchLoop(state, false, kShortListener);
}

void BM_BudgetShortCallbackOn(benchmark::State& state) {
  dispatchLoop(state, true, kShortListener);
}

void BM_BudgetLoopingCallbackOff(benchmark::State& state) {
  dispatchLoop(state, false, kLoopingListener);
}

void BM_BudgetLoopingCallbackOn(benchmark::State& state) {
  dispatchLoop(state, true, kLoopingListener);
}

void BM_BudgetCoroutineLoopOff(benchmark::State& state) {
  dispatchLoop(state, false, kCoroutineListener);
}

void BM_BudgetCoroutineLoopOn(benchmark::State& state) {
  dispatchLoop(state, true, kCoroutineListener);
}

// Key = value lines, words and trims: what a module's text handling does,
// with the library's functions handed in.
constexpr const char* kPatternWork = R"lua(
local find, match, gmatch, gsub = ...
local text = ("name = Ann  ; level=7 ; city = Pune ; "):rep(20)
return function()
  local n = 0
  for key, value in gmatch(text, "(%w+)%s*=%s*(%w+)") do n = n + #key + #value end
  local trimmed = match("   padded text   ", "^%s*(.-)%s*$")
  local replaced, count = gsub(text, "%s+", " ")
  local at = find(text, "city", 1, true)
  return n + #trimmed + count + at + #replaced
end
)lua";

constexpr const char* kPatternNames[] = {"find", "match", "gmatch", "gsub"};

// Both run in the shell's state with the count hook off, called as the shell
// calls a callback, so they differ only by the pattern functions: the shell's
// (in its string table) or Lua's own (taken from a plain state: C functions
// serve any state).
void patternLoop(benchmark::State& state, bool luasOwn) {
  LuaShell lua(false);
  lua_State* L = lua.L();
  lua_State* plain = luaL_newstate();
  luaL_openlibs(plain);
  if (luaL_loadstring(L, kPatternWork) != LUA_OK) {
    state.SkipWithError("the pattern work did not load");
    return;
  }
  lua_getglobal(plain, "string");
  lua_getglobal(L, "string");
  for (const char* name : kPatternNames) {
    if (luasOwn) {
      lua_getfield(plain, -1, name);
      lua_pushcfunction(L, lua_tocfunction(plain, -1));
      lua_pop(plain, 1);
    } else {
      lua_getfield(L, -1, name);
    }
    lua_insert(L, -2);
  }
  lua_pop(L, 1);
  lua_close(plain);
  if (lua_pcall(L, 4, 1, 0) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  const int work = luaL_ref(L, LUA_REGISTRYINDEX);
  script::ScriptHost& host = lua.shell->script;
  for (auto _ : state) {
    host.pushMessageHandler();
    lua_rawgeti(L, LUA_REGISTRYINDEX, work);
    if (!host.callAboveHandler(0, 1)) {
      state.SkipWithError("the pattern work failed");
      break;
    }
    benchmark::DoNotOptimize(lua_tointeger(L, -1));
    lua_pop(L, 1);
  }
}

void BM_PatternsLuasOwn(benchmark::State& state) {
  patternLoop(state, true);
}

void BM_PatternsBounded(benchmark::State& state) {
  patternLoop(state, false);
}

BENCHMARK(BM_BudgetShortCallbackOff);
BENCHMARK(BM_BudgetShortCallbackOn);
BENCHMARK(BM_BudgetLoopingCallbackOff);
BENCHMARK(BM_BudgetLoopingCallbackOn);
BENCHMARK(BM_BudgetCoroutineLoopOff);
BENCHMARK(BM_BudgetCoroutineLoopOn);
BENCHMARK(BM_PatternsLuasOwn);
BENCHMARK(BM_PatternsBounded);

}  // namespace
}  // namespace felt
