// The script host's costs against the plain Lua C API doing the same work, in
// one run so the ratios hold:
// - a bound node method called from a Lua loop, against a hand-written
//   lua_CFunction on a bare userdata;
// - a C++ bus dispatch reaching one Lua listener, against a bare lua_pcall of
//   the same function;
// - gt.userInfo read in a loop, against the same read through plain tables;
// - the receive path ending in a Lua message handler (compare with
//   BM_ReceivePathRawParse of receive_path_bench.cpp).
// The baselines are written against the Lua C API here on purpose: they are
// what the binding machinery is measured against.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <lua.hpp>
#include <memory>
#include <sstream>
#include <string>

#include "app/shell.h"
#include "bench_paths.h"
#include "engine/node.h"
#include "net/msg_ids.h"
#include "net/proto_codec.h"
#include "receive_bodies.h"
#include "script/lua_bind.h"

namespace felt {
namespace {

// Calls per benchmark iteration of the Lua loops.
constexpr int kCalls = 1000;

// A headless shell with its real script host.
struct LuaShell {
  std::ostringstream console;
  std::unique_ptr<Shell> shell;

  LuaShell() {
    ShellConfig config;
    config.resourceRoot = bench::resources();
    config.writablePath = bench::scratch("felt-lua-bench");
    config.manualClock = true;
    config.console = &console;
    shell = std::make_unique<Shell>(config);
  }

  lua_State* L() const { return shell->script.state(); }

  // Runs `source` (which returns one value) and keeps its result in the registry.
  int ref(const char* source) const {
    if (luaL_loadstring(L(), source) != LUA_OK || lua_pcall(L(), 0, 1, 0) != LUA_OK) {
      lua_pop(L(), 1);
      return LUA_NOREF;
    }
    return luaL_ref(L(), LUA_REGISTRYINDEX);
  }

  bool clean() const { return shell->script.errorCount() == 0; }
};

// The loop both method benchmarks run: only the receiver differs.
constexpr const char* kMethodLoop = R"lua(
return function(node, n)
  for i = 1, n do node:setPosition(i, i) end
end
)lua";

// Runs the loop over `receiver` (at the top of the stack, popped) kCalls times per iteration.
void runMethodLoop(benchmark::State& state, LuaShell& lua) {
  lua_State* L = lua.L();
  const int receiver = luaL_ref(L, LUA_REGISTRYINDEX);
  const int loop = lua.ref(kMethodLoop);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    lua_rawgeti(L, LUA_REGISTRYINDEX, receiver);
    lua_pushinteger(L, kCalls);
    if (lua_pcall(L, 2, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

// node:setPosition(x, y) through the published binding: the handle's class,
// the trampoline, the self check with liveness, the argument readers.
void BM_LuaNodeMethod(benchmark::State& state) {
  LuaShell lua;
  Node::Ptr node = Node::create();
  script::pushObject(lua.L(), node);
  runMethodLoop(state, lua);
  if (node->getPosition().x != static_cast<float>(kCalls)) state.SkipWithError("the binding did not run");
}

// What a hand-written binding does: a bare pointer in a userdata, no checks.
int plainSetPosition(lua_State* L) {
  Node* node = *static_cast<Node**>(lua_touserdata(L, 1));
  node->setPosition(
      Vec2(static_cast<float>(luaL_checknumber(L, 2)), static_cast<float>(luaL_checknumber(L, 3))));
  return 0;
}

void BM_LuaPlainCFunction(benchmark::State& state) {
  LuaShell lua;
  Node::Ptr node = Node::create();
  lua_State* L = lua.L();
  *static_cast<Node**>(lua_newuserdatauv(L, sizeof(Node*), 0)) = node.get();
  lua_createtable(L, 0, 1);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, plainSetPosition);
  lua_setfield(L, -2, "setPosition");
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  runMethodLoop(state, lua);
  if (node->getPosition().x != static_cast<float>(kCalls)) state.SkipWithError("the function did not run");
}

// The listener both bus benchmarks call, as a module writes one.
constexpr const char* kListener = R"lua(
local target = {sum = 0}
local function onTick(self, name, amount) self.sum = self.sum + amount end
return {target = target, onTick = onTick}
)lua";

constexpr const char* kEvent = "UI_GetBalanceAck";

// Pushes field `name` of the table referenced by `ref`.
void pushField(lua_State* L, int ref, const char* name) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  lua_getfield(L, -1, name);
  lua_remove(L, -2);
}

std::int64_t sumOf(lua_State* L, int listener) {
  pushField(L, listener, "target");
  lua_getfield(L, -1, "sum");
  const std::int64_t sum = lua_tointeger(L, -1);
  lua_pop(L, 2);
  return sum;
}

// One dispatch of the shell's bus, by its resolved key, reaching one Lua
// listener registered with gt.registerEventListener.
void BM_LuaBusCallback(benchmark::State& state) {
  LuaShell lua;
  lua_State* L = lua.L();
  const int listener = lua.ref(kListener);
  lua_getglobal(L, "gt");
  lua_getfield(L, -1, "registerEventListener");
  lua_pushstring(L, kEvent);
  pushField(L, listener, "target");
  pushField(L, listener, "onTick");
  if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  lua_pop(L, 1);
  EventBus& bus = lua.shell->bus;
  const EventBus::Key key = bus.key(Value(kEvent));
  const Value args[] = {Value(1)};
  for (auto _ : state) bus.dispatchEvent(key, args);
  if (sumOf(L, listener) != static_cast<std::int64_t>(state.iterations()) || !lua.clean())
    state.SkipWithError("the listener missed dispatches");
}

// The same function called straight through registry references.
void BM_LuaRawPcall(benchmark::State& state) {
  LuaShell lua;
  lua_State* L = lua.L();
  const int listener = lua.ref(kListener);
  pushField(L, listener, "onTick");
  const int fn = luaL_ref(L, LUA_REGISTRYINDEX);
  pushField(L, listener, "target");
  const int target = luaL_ref(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, kEvent);
  const int name = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, fn);
    lua_rawgeti(L, LUA_REGISTRYINDEX, target);
    lua_rawgeti(L, LUA_REGISTRYINDEX, name);
    lua_pushinteger(L, 1);
    if (lua_pcall(L, 3, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  if (sumOf(L, listener) != static_cast<std::int64_t>(state.iterations()))
    state.SkipWithError("the function missed calls");
}

// A module's socket client: connected to the loopback proxy, one Lua handler
// registered for every message type of the bodies; pump(n) receives until n
// messages reached the handler.
constexpr const char* kSocketModule = R"lua(
local port, ids = ...
local socket = CCGameSocket.create()
assert(socket:connect("127.0.0.1", port, true), "connect failed")
local handler = {received = 0}
local function onMessage(self, msg)
  self.received = self.received + 1
end
for _, id in ipairs(ids) do socket:registerMsgListener(id, handler, onMessage) end
return {
  pump = function(target)
    while handler.received < target do socket:receive() end
    return handler.received
  end,
  socket = socket,
}
)lua";

// BM_ReceivePath's frames and bodies, received by a socket client a Lua
// module made, each message handed to its Lua handler as a table.
void BM_ReceivePathToLua(benchmark::State& state) {
  LuaShell lua;
  lua_State* L = lua.L();
  ProtoCodec& codec = lua.shell->session.codec;
  codec.registerProtoText("bench.proto", bench::kReceiveProto);
  const std::vector<bench::Body> bodies = bench::makeBodies(codec);
  const std::string batch = bench::frameBatch(bodies);
  bench::LoopbackPair pair;
  if (luaL_loadstring(L, kSocketModule) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  lua_pushinteger(L, pair.port);
  lua_createtable(L, 4, 0);
  for (int i = 0; i < 4; ++i) {
    lua_pushinteger(L, findMsgId(bench::kReceiveTypes[i]).value());
    lua_rawseti(L, -2, i + 1);
  }
  if (lua_pcall(L, 2, 1, 0) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  const int module = luaL_ref(L, LUA_REGISTRYINDEX);
  pair.accept();
  const auto perBatch = static_cast<std::int64_t>(bodies.size());
  std::int64_t received = 0;
  for (auto _ : state) {
    state.PauseTiming();
    pair.writeAll(batch);
    received += perBatch;
    state.ResumeTiming();
    pushField(L, module, "pump");
    lua_pushinteger(L, received);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  if (!lua.clean()) state.SkipWithError("the Lua handler reported errors");
  state.SetItemsProcessed(state.iterations() * perBatch);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(batch.size()));
}

// A module reading gt.userInfo.GoldCoin in a loop: gt's __index, the check
// that C++ changed nothing since the last read, the mirror's field. Against
// the same read through two plain tables.
constexpr const char* kUserInfoLoop = R"lua(
local source = ...
return function(n)
  local root = source == "gt" and gt or plain
  local sum = 0
  for i = 1, n do sum = sum + root.userInfo.GoldCoin end
  return sum
end
)lua";

void runUserInfoLoop(benchmark::State& state, LuaShell& lua, const char* source) {
  lua_State* L = lua.L();
  Value info = Value::table();
  for (int i = 0; i < 20; ++i) info.set("Field" + std::to_string(i), i);
  info.set("GoldCoin", 3);
  lua.shell->gt.userInfo = info;
  if (luaL_dostring(L,
                    "plain = {userInfo = {}} for k, v in pairs(gt.userInfo) do plain.userInfo[k] = v end") !=
      LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    return;
  }
  luaL_loadstring(L, kUserInfoLoop);
  lua_pushstring(L, source);
  lua_call(L, 1, 1);
  const int loop = luaL_ref(L, LUA_REGISTRYINDEX);
  for (auto _ : state) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, loop);
    lua_pushinteger(L, kCalls);
    if (lua_pcall(L, 1, 1, 0) != LUA_OK || lua_tointeger(L, -1) != 3 * kCalls) {
      state.SkipWithError("the loop failed");
      lua_pop(L, 1);
      break;
    }
    lua_pop(L, 1);
  }
  state.SetItemsProcessed(state.iterations() * kCalls);
}

void BM_LuaGtUserInfoRead(benchmark::State& state) {
  LuaShell lua;
  runUserInfoLoop(state, lua, "gt");
}

void BM_LuaPlainTableRead(benchmark::State& state) {
  LuaShell lua;
  runUserInfoLoop(state, lua, "plain");
}

BENCHMARK(BM_LuaPlainCFunction);
BENCHMARK(BM_LuaNodeMethod);
BENCHMARK(BM_LuaRawPcall);
BENCHMARK(BM_LuaBusCallback);
BENCHMARK(BM_ReceivePathToLua);
BENCHMARK(BM_LuaPlainTableRead);
BENCHMARK(BM_LuaGtUserInfoRead);

}  // namespace
}  // namespace felt
