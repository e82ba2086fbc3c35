/*
 * Creates, runs and closes one Lua state, and passes its errors to the error trap. runFile,
 * runChunk, require and reloadModule put a function on the stack and go through protectedCall to
 * callAboveHandler, which tracks call depth and the time budget. When a call fails, messageHandler
 * packs text and traceback into a marked table, and reportTop unpacks it for report. Warnings
 * collect in the shared Runtime until the outermost call returns or frameEnd runs; frameEnd also
 * drops stale anchors and released objects.
 */
#include "script/script_host.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "core/error_trap.h"
#include "core/global_state.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_loaders.h"
#include "script/lua_runtime.h"
#include "script/lua_sandbox.h"
#include "script/lua_value.h"
#include "script/prelude.h"
#include "script/sandbox_files.h"

namespace felt::script {

namespace {

// The host pointer lives in the state's extra space. Lua copies the main thread's extra space into
// each new coroutine, so the lookup works from a coroutine's lua_State too.
ScriptHost*& hostSlot(lua_State* L) {
  return *static_cast<ScriptHost**>(lua_getextraspace(L));
}

int panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  std::fprintf(stderr, "felt: unprotected Lua error: %s\n", message ? message : "(not a text)");
  std::abort();
}

// Adds the traceback where the error happened; the pair travels as a table
// the host recognises by its metatable.
int messageHandler(lua_State* L) {
  // A non-text error becomes text first, through its __tostring when that yields a string,
  // otherwise as a note of its type. Either way the text replaces the error at index 1, which the
  // steps below rely on.
  if (lua_type(L, 1) != LUA_TSTRING) {
    if (!luaL_callmeta(L, 1, "__tostring") || lua_type(L, -1) != LUA_TSTRING) {
      lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
    }
    lua_replace(L, 1);
  }
  // A runaway entry's error is the budget's to end, not a place to stop.
  detail::Runtime& rt = detail::runtimeOf(L);
  if (rt.debugger && !rt.budget.expired()) rt.debugger->onError(L);
  // Level 1 leaves this handler itself out of the traceback.
  luaL_traceback(L, L, nullptr, 1);
  lua_createtable(L, 2, 0);
  lua_pushvalue(L, 1);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, 2);
  lua_rawgeti(L, LUA_REGISTRYINDEX, detail::runtimeOf(L).errorMeta);
  lua_setmetatable(L, -2);
  return 1;
}

// Warnings (errors in finalizers among them) are kept and reported between
// calls, never from inside the collector.
void warning(void* data, const char* message, int tocont) {
  auto* rt = static_cast<detail::Runtime*>(data);
  try {
    // Only a message that arrives whole and starts with '@' is a control message; the last piece
    // of a longer warning may begin with '@' and is still kept.
    if (!tocont && rt->warningPiece.empty() && message[0] == '@') return;  // control message
    rt->warningPiece += message;
    if (!tocont) {
      rt->warnings.push_back(std::move(rt->warningPiece));
      rt->warningPiece.clear();
    }
  } catch (...) {
    rt->warningPiece.clear();
  }
}

// Sets the standalone interpreter's `arg` (the file at 0, its arguments from
// 1) and returns the arguments, which the script's chunk receives as `...`.
// Called protected: a long list or a full memory is an error, not a panic.
int publishScriptArgs(lua_State* L) {
  // Both pointers are borrowed from runFile's parameters, which outlive this call. Clearing the
  // stack afterwards leaves only what is pushed below to be returned.
  const auto& path = *static_cast<const std::string*>(lua_touserdata(L, 1));
  const auto& args = *static_cast<const std::vector<std::string>*>(lua_touserdata(L, 2));
  lua_settop(L, 0);
  const int count = static_cast<int>(std::min<std::size_t>(args.size(), 1'000'000));
  luaL_checkstack(L, count + 2, "too many script arguments");
  lua_createtable(L, count, 1);
  lua_pushlstring(L, path.data(), path.size());
  lua_rawseti(L, -2, 0);
  for (int i = 0; i < count; ++i) {
    lua_pushlstring(L, args[i].data(), args[i].size());
    lua_rawseti(L, -2, i + 1);
  }
  lua_setglobal(L, "arg");
  for (int i = 0; i < count; ++i) lua_pushlstring(L, args[i].data(), args[i].size());
  return count;
}

// Stores a new table in the registry and its reference in `ref`. A `mode` of "v" makes the values
// weak, so an entry doesn't keep its value alive; null gives an ordinary, strong table.
void makeRegistryTable(lua_State* L, int& ref, const char* mode) {
  lua_newtable(L);
  if (mode) {
    lua_createtable(L, 0, 1);
    lua_pushstring(L, mode);
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
  }
  ref = luaL_ref(L, LUA_REGISTRYINDEX);
}

std::string readDiskFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

namespace detail {

Runtime& runtimeOf(lua_State* L) {
  return hostSlot(L)->runtime();
}

}  // namespace detail

ScriptHost& hostOf(lua_State* L) {
  return *hostSlot(L);
}

ScriptContext& contextOf(lua_State* L) {
  return hostSlot(L)->context();
}

// The order matters: the host slot is filled before anything that may look the host up, and the
// registry tables exist before bindings are published. The file wrappers go in after the libraries
// whose functions they replace, and the prelude runs last, over the finished globals.
ScriptHost::ScriptHost(ScriptContext& context)
    : context_(context),
      runtime_(std::make_unique<detail::Runtime>()),
      L_(lua_newstate(MemoryCap::allocate, &runtime_->memory)) {
  if (!L_) throw std::runtime_error("the Lua state cannot be created");
  hostSlot(L_) = this;
  lua_atpanic(L_, panic);
  lua_setwarnf(L_, warning, runtime_.get());
  detail::Runtime& rt = *runtime_;
  makeRegistryTable(L_, rt.handleCache, "v");
  makeRegistryTable(L_, rt.anchors, nullptr);
  makeRegistryTable(L_, rt.errorMeta, nullptr);
  lua_pushcfunction(L_, messageHandler);
  rt.messageHandler = luaL_ref(L_, LUA_REGISTRYINDEX);
  rt.memory.setLimit(MemoryCap::bytesFromSettings(context_.gt.extra));
  openSandboxedLibraries(L_);
  confineFileLibraries(L_);
  TimeBudget::guardLibraries(L_);
  MemoryCap::guardCollector(L_);
  rt.budget.install(L_, TimeBudget::secondsFromSettings(context_.gt.extra));
  publishAll(L_);
  runPrelude(*this);
}

// lua_close runs the remaining finalizers, so the Runtime must still exist then, with `closing`
// already set. Objects in `released` are let go only once the state is gone.
ScriptHost::~ScriptHost() {
  // References held by C++ slots that outlive the host become harmless.
  runtime_->life.reset();
  runtime_->closing = true;
  lua_close(L_);
  L_ = nullptr;
  runtime_->released.clear();
}

void ScriptHost::setTimeBudget(double seconds) {
  runtime_->budget.install(L_, seconds);
}

void ScriptHost::setBudgetClock(const Clock* clock) {
  runtime_->budget.setClock(clock);
}

void ScriptHost::setMemoryLimit(std::size_t bytes) {
  runtime_->memory.setLimit(bytes);
}

std::size_t ScriptHost::memoryInUse() const {
  return runtime_->memory.used();
}

bool ScriptHost::runFile(const std::string& path, const std::vector<std::string>& args) {
  bool ok = false;
  const std::string source = readDiskFile(path, ok);
  if (!ok) {
    report(fmt::format("cannot open {}", path), "");
    return false;
  }
  const std::string chunkName = "@" + path;
  const int status = loadFileText(L_, source, chunkName.c_str());
  if (status != LUA_OK) {
    reportTop(status);
    return false;
  }
  // With the chunk at index 1, base is 1; two published arguments raise the top to 3, so the chunk
  // is called with 3 - 1 = 2 arguments.
  const int base = lua_gettop(L_);
  lua_pushcfunction(L_, publishScriptArgs);
  lua_pushlightuserdata(L_, const_cast<std::string*>(&path));
  lua_pushlightuserdata(L_, const_cast<std::vector<std::string>*>(&args));
  if (const int published = lua_pcall(L_, 2, LUA_MULTRET, 0); published != LUA_OK) {
    reportTop(published);
    // reportTop took the error off; this removes the loaded chunk beneath it.
    lua_pop(L_, 1);
    return false;
  }
  return protectedCall(lua_gettop(L_) - base, 0);
}

bool ScriptHost::runChunk(std::string_view source, const std::string& chunkName) {
  // Mode "t" accepts source text only and refuses precompiled chunks.
  const int status = luaL_loadbufferx(L_, source.data(), source.size(), chunkName.c_str(), "t");
  if (status != LUA_OK) {
    reportTop(status);
    return false;
  }
  return protectedCall(0, 0);
}

Value ScriptHost::require(const std::string& name) {
  lua_getglobal(L_, "require");
  lua_pushlstring(L_, name.data(), name.size());
  if (!protectedCall(1, 1)) return Value();
  return popResult();
}

bool ScriptHost::reloadModule(const std::string& name) {
  lua_getglobal(L_, "reloadModule");
  lua_pushlstring(L_, name.data(), name.size());
  if (!protectedCall(1, 1)) return false;
  const bool loaded = !lua_isnil(L_, -1);
  lua_pop(L_, 1);
  return loaded;
}

bool ScriptHost::protectedCall(int nargs, int nresults) {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, runtime_->messageHandler);
  // Slides the handler below the function: with two arguments, f a b h becomes h f a b, the
  // handler landing at -4.
  lua_insert(L_, -(nargs + 2));
  return callAboveHandler(nargs, nresults);
}

void ScriptHost::pushMessageHandler() {
  lua_rawgeti(L_, LUA_REGISTRYINDEX, runtime_->messageHandler);
}

// Needs the handler, the function and nargs arguments on top of the stack. Success leaves just the
// results, failure nothing. nresults must be a fixed count, because LUA_MULTRET would turn the
// index for removing the handler into 0.
bool ScriptHost::callAboveHandler(int nargs, int nresults) {
  detail::Runtime& rt = *runtime_;
  ++detail::cppRuns;
  ++rt.callDepth;
  const bool entry = rt.budget.begin();
  // The handler sits just below the function: a relative index needs no look at the top.
  const int status = lua_pcall(L_, nargs, nresults, -(nargs + 2));
  --rt.callDepth;
  if (rt.callDepth == 0) syncMirrors(L_, false);
  if (status != LUA_OK) {
    reportTop(status);
    lua_pop(L_, 1);
  } else if (nresults == 0) {
    lua_pop(L_, 1);
  } else {
    lua_remove(L_, -(nresults + 1));
  }
  // Ended only after reportTop, which asks the budget whether this entry ran out of time.
  if (entry) rt.budget.end();
  if (rt.callDepth == 0 && !rt.warnings.empty()) flushWarnings();
  return status == LUA_OK;
}

Value ScriptHost::popResult() {
  Value result = toValue(L_, -1, false);
  lua_pop(L_, 1);
  return result;
}

// Pops the error on every path. A repeat report of an expired entry returns early and isn't
// counted.
void ScriptHost::reportTop(int status) {
  // A runaway entry is reported once, however many frames its error ends.
  if (runtime_->budget.expired() && !runtime_->budget.takeReport()) {
    lua_pop(L_, 1);
    return;
  }
  std::string message;
  std::string traceback;
  // Only a table carrying the errorMeta metatable is unpacked as a text and traceback pair. Load
  // errors and memory errors never pass through messageHandler, so they arrive as plain strings
  // without a traceback.
  if (lua_type(L_, -1) == LUA_TTABLE && lua_getmetatable(L_, -1)) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, runtime_->errorMeta);
    const bool ours = lua_rawequal(L_, -1, -2);
    lua_pop(L_, 2);
    if (ours) {
      lua_rawgeti(L_, -1, 1);
      lua_rawgeti(L_, -2, 2);
      message = lua_tostring(L_, -2) ? lua_tostring(L_, -2) : "";
      traceback = lua_tostring(L_, -1) ? lua_tostring(L_, -1) : "";
      lua_pop(L_, 2);
    }
  } else if (const char* text = lua_tostring(L_, -1)) {
    message = text;
  }
  if (message.empty()) message = status == LUA_ERRMEM ? "not enough memory" : "(error object is not a text)";
  if (status == LUA_ERRMEM && message.find("memory") == std::string::npos) message += " (out of memory)";
  lua_pop(L_, 1);
  report(message, traceback);
}

void ScriptHost::report(const std::string& message, std::string_view traceback) {
  ++errorCount_;
  context_.errorTrap.trap(Value(message), traceback);
}

void ScriptHost::flushWarnings() {
  // Swapped out first, so a warning raised while these are reported joins a fresh list instead of
  // changing the one being walked.
  std::vector<std::string> warnings;
  warnings.swap(runtime_->warnings);
  for (const std::string& text : warnings) report("warning: " + text, "");
}

void ScriptHost::frameEnd() {
  detail::Runtime& rt = *runtime_;
  if (!rt.warnings.empty()) flushWarnings();
  syncMirrors(L_, true);
  // Anchors of objects that only the handle still holds, or that were
  // destroyed, go: Lua alone decides their life from now on.
  lua_rawgeti(L_, LUA_REGISTRYINDEX, rt.anchors);
  lua_pushnil(L_);
  while (lua_next(L_, -2)) {
    detail::Handle* handle = detail::toHandle(L_, -1);
    lua_pop(L_, 1);
    // A use count of 1 means the handle is the sole owner left.
    if (!handle || !handle->owner || handle->owner.use_count() <= 1 ||
        handle->ops->destroyed(handle->object)) {
      if (handle) handle->anchored = false;
      // Copies the key, since lua_next still needs the original. Setting an existing field to nil
      // is allowed during a traversal; adding a new one is not.
      lua_pushvalue(L_, -1);
      lua_pushnil(L_);
      lua_rawset(L_, -4);
    }
  }
  lua_pop(L_, 1);
  // Emptied through a local list, so a destructor that releases further objects doesn't touch the
  // list being cleared.
  std::vector<std::shared_ptr<void>> released;
  released.swap(rt.released);
  released.clear();
}

}  // namespace felt::script
