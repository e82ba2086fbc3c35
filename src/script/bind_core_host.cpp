// The host's own functions: the private ones the prelude takes (peers, class
// events, the module searcher) and the public diagnostics.

#include <fmt/format.h>

#include <string_view>

#include "core/error_trap.h"
#include "engine/node.h"
#include "platform/file_utils.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_loaders.h"
#include "script/lua_runtime.h"
#include "script/prelude.h"

namespace felt::script {

namespace {

detail::Handle& handleArg(lua_State* L, int i) {
  detail::Handle* handle = detail::toHandle(L, i);
  if (!handle || !handle->owner) throw ArgError(i, "engine object expected");
  return *handle;
}

int setPeerClass(lua_State* L) {
  handleArg(L, 1);
  luaL_checktype(L, 2, LUA_TTABLE);
  detail::setPeerClass(L, 1, 2);
  return 0;
}

// True for the class table of a published engine class.
int isEngineClass(lua_State* L) {
  bool engine = false;
  if (lua_istable(L, 1)) {
    for (const auto& [name, info] : detail::runtimeOf(L).classes) {
      if (info->classTable == LUA_NOREF) continue;
      lua_rawgeti(L, LUA_REGISTRYINDEX, info->classTable);
      // Raw equality compares identity and runs no __eq metamethod, so only the very table the
      // engine published counts.
      engine = lua_rawequal(L, -1, 1);
      lua_pop(L, 1);
      if (engine) break;
    }
  }
  lua_pushboolean(L, engine);
  return 1;
}

int setNodeEventDispatcher(lua_State* L) {
  // Kept in the runtime and read anew for each event by nodeEventHandler, so a later dispatcher
  // also serves nodes whose handler is already installed.
  detail::runtimeOf(L).nodeEvents = argFunction(L, 1);
  return 0;
}

}  // namespace

// Node events reach the Lua class's onEnter/onExit/onCleanup through the
// prelude's dispatcher, then the module's own handler; the handler holds no
// reference to the handle, so the node and its Lua side never keep each
// other alive.
Node::ScriptHandler nodeEventHandler(lua_State* L, Node& node, LuaFunction moduleHandler) {
  ScriptHost* host = &hostOf(L);
  std::weak_ptr<const char> life = host->runtime().life;
  Node* raw = &node;
  return [host, life, raw, moduleHandler](const std::string& event) {
    // Tested before host is touched: once the runtime's life token is gone the host pointer may
    // dangle, so both the dispatcher and the module's handler are skipped.
    if (life.expired()) return;
    const LuaFunction& dispatcher = host->runtime().nodeEvents;
    try {
      // The temporary shared pointer keeps the node alive during the call, even if the dispatcher
      // drops the last other reference.
      dispatcher(raw->shared_from_this(), event);
    } catch (const std::exception& e) {
      // Reported, not rethrown, so a failing class hook does not keep the event from the module's
      // own handler below.
      host->report(fmt::format("node event '{}': {}", event, e.what()), "");
    }
    // Empty when the node has class hooks only, as after attachNodeEvents. An exception from this
    // call is not caught here and goes to whoever raised the event.
    if (moduleHandler.valid()) moduleHandler(event);
  };
}

namespace {

int attachNodeEvents(lua_State* L) {
  Node& node = self<Node>(L, "attachNodeEvents");
  node.registerScriptHandler(nodeEventHandler(L, node, LuaFunction()));
  return 0;
}

// "a.b" and "a/b" name one file; ".." and absolute names are refused.
std::string modulePath(const std::string& name) {
  const auto refuse = [&](std::string_view why) {
    return ArgError(fmt::format("module name '{}' is refused: {}", name, why));
  };
  if (name.empty()) throw refuse("it is empty");
  // The explicit length 3 takes the NUL into the search set; a plain literal would end before it.
  if (name.find_first_of(std::string_view("\\:\0", 3)) != std::string::npos) {
    throw refuse("only letters, digits, '_', '-', '.' and '/' may name a module");
  }
  std::string path = name;
  for (char& c : path) {
    // Each dot becomes a slash, so ".." turns into "//" and is caught below as an empty part,
    // while ".a" becomes "/a" and is refused as absolute.
    if (c == '.') c = '/';
  }
  if (path.front() == '/') throw refuse("absolute names are not modules");
  std::size_t start = 0;
  // The <= gives a trailing slash one more pass: for "a/" the size is 2, start becomes 2, end is 2
  // as well, and the empty last part is refused.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end == start) throw refuse("'..' and empty parts are not allowed");
    start = end + 1;
  }
  return path;
}

// The searcher behind preload: name.lua through the file search paths
// (writable directory first), text only, read as loadfile reads a file.
int searchModule(lua_State* L) {
  const std::string name = argText(L, 1);
  const std::string file = modulePath(name) + ".lua";
  const FileUtils& files = contextOf(L).files;
  const std::string full = files.fullPathForFilename(file);
  std::optional<std::string> source = full.empty() ? std::nullopt : files.getStringFromFile(full);
  if (!source) {
    // Text instead of a function is how a Lua searcher says it found nothing; the throws below
    // report a file that was found but cannot be loaded.
    const std::string notFound = fmt::format("\n\tno file '{}' on the search paths", file);
    lua_pushlstring(L, notFound.data(), notFound.size());
    return 1;
  }
  if (source->starts_with(LUA_SIGNATURE)) {
    throw ArgError(fmt::format("module '{}' ({}) is a binary chunk: only Lua source loads", name, full));
  }
  // The leading @ marks the chunk name as a file name for Lua, so messages show a/b.lua with the
  // line for module a.b.
  const std::string chunkName = "@" + file;
  if (loadFileText(L, *source, chunkName.c_str()) != LUA_OK) {
    // Copied before the pop, since Lua may collect the string once it has left the stack.
    const std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    throw ArgError(fmt::format("error loading module '{}' from {}:\n\t{}", name, full, error));
  }
  // Pushed above the loaded function, so the results are the loader and then its path.
  lua_pushlstring(L, full.data(), full.size());
  return 2;
}

// The prelude's own functions join the published API list.
int describe(lua_State* L) {
  // The five texts are read before the entry is added, so a bad argument leaves the list as it
  // was.
  detail::runtimeOf(L).api.push_back(
      {argText(L, 1), argText(L, 2), argText(L, 3), argText(L, 4), argText(L, 5), "", Value()});
  return 0;
}

int liveRefs(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(hostOf(L).liveRefs()));
  return 1;
}

int writeFlightRecord(lua_State* L) {
  const std::string path = contextOf(L).errorTrap.keepRunRecord(optText(L, 1, "asked by a module"));
  if (path.empty()) {
    lua_pushnil(L);
    lua_pushliteral(L, "this run keeps no flight record");
    return 2;
  }
  lua_pushlstring(L, path.data(), path.size());
  return 1;
}

const Binding kInternals[] = {
    {"setPeerClass", setPeerClass, "(object: userdata, class: table)", ""},
    {"isEngineClass", isEngineClass, "(t: table): boolean", ""},
    {"setNodeEventDispatcher", setNodeEventDispatcher, "(dispatch: function)", ""},
    {"attachNodeEvents", attachNodeEvents, "(node: Node)", ""},
    {"searchModule", searchModule, "(name: string): function|string, string?", ""},
    {"describe", describe, "(path: string, name: string, kind: string, signature: string, doc: string)", ""},
};

const Binding kDiagnostics[] = {
    {"liveRefs", liveRefs, "(): integer", "Lua values held by C++ slots right now (callbacks, bus entries)."},
    {"writeFlightRecord", writeFlightRecord, "(reason: string?): string|nil, string?",
     "Writes the flight recorder's last 60 seconds of the run, with its starting state, as a replay file "
     "into the writable folder at the end of this frame, and gives its path (nil and why when the run "
     "keeps no flight record: see docs/replay.md). A trapped script error does the same and names the "
     "file in its report."},
};

}  // namespace

// The private functions are published first and then struck from the API list by their path, so
// they stay callable but unlisted; erasing before publishing would miss them. The diagnostics keep
// their entries.
void publishHostInternals(lua_State* L) {
  publishFunctions(L, kHostInternals, kInternals);
  auto& api = detail::runtimeOf(L).api;
  std::erase_if(api, [](const detail::ApiEntry& entry) { return entry.path == kHostInternals; });
  publishFunctions(L, "felt", kDiagnostics);
}

}  // namespace felt::script
