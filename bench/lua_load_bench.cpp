// The sandbox's text-only `load` against standard Lua's own, in one run: the
// same Lua loop compiles the same small chunk, once in the shell's state and
// once in a bare state with the standard libraries.
#include <benchmark/benchmark.h>

#include <lua.hpp>
#include <memory>
#include <sstream>

#include "app/shell.h"
#include "bench_paths.h"

namespace felt {
namespace {

constexpr const char* kLoadLoop = R"lua(
  local load = load
  return function()
    for i = 1, 100 do
      local f = load("local a, b = ... return a + b, 'chunk'")
      if not f then error("no chunk") end
    end
  end
)lua";

// Keeps the loop function of kLoadLoop in the registry of `L`.
int loopIn(lua_State* L) {
  if (luaL_loadstring(L, kLoadLoop) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK) return LUA_NOREF;
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

void runLoop(benchmark::State& state, lua_State* L, int loop) {
  if (loop == LUA_NOREF) {
    state.SkipWithError("the loop did not compile");
    return;
  }
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    if (lua_pcall(L, 0, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      return;
    }
  }
  state.SetItemsProcessed(state.iterations() * 100);
}

void BM_LuaSandboxLoad(benchmark::State& state) {
  std::ostringstream console;
  ShellConfig config;
  config.resourceRoot = bench::resources();
  config.writablePath = bench::scratch("felt-lua-load-bench");
  config.manualClock = true;
  config.console = &console;
  auto shell = std::make_unique<Shell>(config);
  lua_State* L = shell->script.state();
  runLoop(state, L, loopIn(L));
}

void BM_LuaStandardLoad(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  runLoop(state, L, loopIn(L));
  lua_close(L);
}

BENCHMARK(BM_LuaStandardLoad);
BENCHMARK(BM_LuaSandboxLoad);

}  // namespace
}  // namespace felt
