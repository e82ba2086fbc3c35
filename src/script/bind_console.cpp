// The development console's Lua side: running a typed line, and
// felt.inspect, the running scene tree as text or JSON.

#include <fmt/format.h>

#include <cstring>

#include "base/json.h"
#include "script/bindings.h"
#include "script/console.h"
#include "script/lua_bind.h"
#include "script/lua_object.h"
#include "script/lua_runtime.h"
#include "script/lua_value.h"
#include "script/script_host.h"

namespace felt::script {

namespace {

// Registry keys where publishConsole leaves the two compiled Lua functions and callStored finds
// them. They are not globals, so a script that assigns globals does not replace them by accident.
constexpr const char* kEvalKey = "felt.console.eval";
constexpr const char* kWalkKey = "felt.console.walk";

// The tostring of a result may run a module's __tostring, so it is called
// protected; tables show their first fields.
constexpr const char* kEvalSource = R"lua(
local load, pcall, xpcall, tostring, type, pairs, select = load, pcall, xpcall, tostring, type, pairs, select
local traceback, concat, pack = debug.traceback, table.concat, table.pack

local function shown(v)
  if type(v) == "string" then return string.format("%q", v) end
  if type(v) ~= "table" then
    local ok, text = pcall(tostring, v)
    return ok and text or type(v)
  end
  local parts, n = {}, 0
  for k, item in pairs(v) do
    n = n + 1
    if n > 8 then parts[#parts + 1] = "..." break end
    local key = type(k) == "string" and k or "[" .. tostring(k) .. "]"
    local text = type(item) == "table" and "{...}" or shown(item)
    parts[#parts + 1] = key .. " = " .. text
  end
  return "{" .. concat(parts, ", ") .. "}"
end

return function(line)
  local chunk, err = load("return " .. line, "=console", "t")
  if not chunk then chunk, err = load(line, "=console", "t") end
  if not chunk then return "error: " .. tostring(err) .. "\n" end
  local results = pack(xpcall(chunk, traceback))
  if not results[1] then return "error: " .. tostring(results[2]) .. "\n" end
  if results.n < 2 then return "ok\n" end
  local parts = {}
  for i = 2, results.n do parts[#parts + 1] = shown(results[i]) end
  return "= " .. concat(parts, ", ") .. "\n"
end
)lua";

// At most this many nodes, so a runaway tree cannot stall the frame.
constexpr const char* kWalkSource = R"lua(
local engineClassOf = ...
local LIMIT = 5000
local function walk(node, count)
  count.n = count.n + 1
  local x, y = node:getPosition()
  local size = node:getContentSize()
  local cls = node.class
  local entry = {class = engineClassOf(node), name = node:getName(), tag = node:getTag(), x = x, y = y,
                 width = size.width, height = size.height, visible = node:isVisible(),
                 z = node:getLocalZOrder(), children = {}}
  if type(cls) == "table" then entry.luaClass = rawget(cls, "__cname") end
  for _, child in ipairs(node:getChildren()) do
    if count.n >= LIMIT then entry.truncated = true break end
    entry.children[#entry.children + 1] = walk(child, count)
  end
  return entry
end
return function()
  local scene = felt.Director.getInstance():getRunningScene()
  if not scene then return nil end
  return walk(scene, {n = 0})
end
)lua";

// No C++ exception and no Lua error leaves this one: it only reads.
int engineClassOf(lua_State* L) {
  const detail::Handle* handle = detail::toHandle(L, 1);
  // A value that is no handle, or a handle without a class, gives "?", so the walk always has a
  // text for the class field.
  lua_pushstring(L, handle && handle->cls ? handle->cls->name.c_str() : "?");
  return 1;
}

// Compiles a Lua source, runs it once and keeps the function it returns under `key`. When
// compiling or running fails, the error is popped and the key stays unset, which callStored later
// reports as false. The stack ends as it began either way.
void storeChunk(lua_State* L, const char* source, const char* name, const char* key, bool withClassOf) {
  if (luaL_loadbufferx(L, source, std::strlen(source), name, "t") != LUA_OK) {
    lua_pop(L, 1);
    return;
  }
  int args = 0;
  if (withClassOf) {
    // The chunk receives this as its `...`, which is how the walk source gets at engineClassOf
    // without a global name for it.
    lua_pushcfunction(L, engineClassOf);
    args = 1;
  }
  if (lua_pcall(L, args, 1, 0) != LUA_OK) {
    lua_pop(L, 1);
    return;
  }
  lua_setfield(L, LUA_REGISTRYINDEX, key);
}

// Calls the stored function with `arg` (or none); its one result as text, or
// the error's text.
bool callStored(lua_State* L, const char* key, const std::string* arg, int& top) {
  // The caller gets the height from before the call and must set the stack back to it once it has
  // read the result or the error, since both are left on top. When there is no stored function,
  // nothing is left there.
  top = lua_gettop(L);
  lua_getfield(L, LUA_REGISTRYINDEX, key);
  if (!lua_isfunction(L, -1)) {
    lua_settop(L, top);
    return false;
  }
  // Pushed with its length, so a zero byte inside the line does not cut it short.
  if (arg) lua_pushlstring(L, arg->data(), arg->size());
  return lua_pcall(L, arg ? 1 : 0, 1, 0) == LUA_OK;
}

// Writes one node as a line and then its children, each level two spaces deeper. A hidden label
// one level down could read: Label "hp" tag=7 pos=(10, 20) size=100x40 z=0 hidden, with two spaces
// in front. An empty name is left out, and the Lua class appears only when the walk found a text
// for it.
void writeText(const Value& node, int depth, std::string& out) {
  out += fmt::format("{:{}}{}", "", depth * 2, node.get("class").asText());
  const std::string name = node.get("name").asText();
  if (!name.empty()) out += fmt::format(" \"{}\"", name);
  if (const Value lua = node.get("luaClass"); lua.isText()) out += " lua=" + lua.asText();
  out += fmt::format(" tag={} pos=({:g}, {:g}) size={:g}x{:g} z={}{}", node.get("tag").asInteger(),
                     node.get("x").asNumber(), node.get("y").asNumber(), node.get("width").asNumber(),
                     node.get("height").asNumber(), node.get("z").asInteger(),
                     node.get("visible").asBool() ? "" : " hidden");
  // The walk stops adding nodes at 5000. From then on every node it is still inside that has
  // children left to visit is marked, so the note can show on several levels at once.
  out += node.get("truncated").asBool() ? " (more children not shown)\n" : "\n";
  const Value children = node.get("children");
  // The children come from a Lua array, so they count from 1 and the first index that holds no
  // table ends the list.
  for (std::int64_t i = 1; children.get(i).isTable(); ++i) writeText(children.get(i), depth + 1, out);
}

int inspect(lua_State* L) {
  // Any format other than "json" gives the indented text, the same as leaving it out.
  const bool json = optText(L, 1, "text") == "json";
  int top = 0;
  std::string text;
  if (!callStored(L, kWalkKey, nullptr, top)) {
    text = lua_isstring(L, -1) ? lua_tostring(L, -1) : "the scene tree cannot be read";
  } else {
    const Value tree = toValue(L, -1, false);
    if (json) {
      // This comes before the nil test, so without a running scene the JSON form converts the nil
      // itself and only the text form gets the sentence below.
      text = toJson(tree);
    } else if (tree.isNil()) {
      text = "no running scene\n";
    } else {
      writeText(tree, 0, text);
    }
  }
  // The answer is already in a C++ string, so the walk's result can be dropped before the one
  // return value is pushed.
  lua_settop(L, top);
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

const Binding kConsole[] = {
    {"inspect", inspect, "(format?: \"text\"|\"json\"): string",
     "The running scene's tree: each node's engine class, name, tag, position, size, visibility, z order "
     "and Lua class, as indented text or (\"json\") a JSON object with children."},
};

}  // namespace

// Must run before consoleEval or felt.inspect is used, since both call what is stored here. The
// walk looks up felt.Director only when it is called, so that class may be published later.
void publishConsole(lua_State* L) {
  storeChunk(L, kEvalSource, "=felt/console.lua", kEvalKey, false);
  storeChunk(L, kWalkSource, "=felt/inspect.lua", kWalkKey, true);
  publishFunctions(L, "felt", kConsole);
}

// Runs one typed line and returns what the console should print. The stored function tries the
// line as an expression first and then as a statement: `1 + 2` gives "= 3", while `x = 1` does not
// compile after "return" and gives "ok". Errors raised by the line are caught inside that function
// and come back as ordinary text starting with "error: ".
std::string consoleEval(ScriptHost& host, std::string_view line) {
  lua_State* L = host.state();
  int top = 0;
  const std::string text(line);
  std::string out;
  if (!callStored(L, kEvalKey, &text, top)) {
    out = "error: the console cannot run Lua\n";
  } else {
    std::size_t size = 0;
    const char* answer = lua_tolstring(L, -1, &size);
    // Copied before the stack is reset, because Lua may free the string once nothing refers to it.
    out = answer ? std::string(answer, size) : std::string("ok\n");
  }
  lua_settop(L, top);
  return out;
}

// Goes through the published felt.inspect, so C++ callers get the same text as a script does. If
// that call fails, the error is dropped and the result is empty.
std::string inspectScene(ScriptHost& host, bool json) {
  lua_State* L = host.state();
  const int top = lua_gettop(L);
  lua_getglobal(L, "felt");
  lua_getfield(L, -1, "inspect");
  lua_pushstring(L, json ? "json" : "text");
  std::string out;
  if (lua_pcall(L, 1, 1, 0) == LUA_OK && lua_isstring(L, -1)) out = lua_tostring(L, -1);
  lua_settop(L, top);
  return out;
}

}  // namespace felt::script
