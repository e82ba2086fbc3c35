// gt's dump functions: the structured dumper, the console table printer and
// the two texture-memory switches.

#include <fmt/format.h>

#include <unordered_map>
#include <vector>

#include "core/log.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"

namespace felt::script {

namespace {

// tostring's text without calling a module's __tostring: nothing here may
// raise a Lua error over C++ frames.
std::string shownText(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      lua_pushvalue(L, index);
      std::size_t size = 0;
      const char* text = lua_tolstring(L, -1, &size);
      std::string shown(text, size);
      lua_pop(L, 1);
      return shown;
    }
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNIL:
    case LUA_TNONE:
      return "nil";
    default:
      return fmt::format("{}: {}", luaL_typename(L, index), lua_topointer(L, index));
  }
}

// A Lua value as a Value that keeps table identity, so the dumper can show a
// table met twice (or itself) as *REF*. Functions and other Lua objects show
// as their tostring text.
class DumpReader {
 public:
  explicit DumpReader(lua_State* L) : L_(L) {}
  // The shared tables may hold cycles: emptied here so none outlives the dump.
  ~DumpReader() {
    for (const Value& table : made_) table.asTable()->clear();
  }

  Value read(int index) {
    index = lua_absindex(L_, index);
    switch (lua_type(L_, index)) {
      case LUA_TNIL:
      case LUA_TNONE:
        return {};
      case LUA_TBOOLEAN:
        return Value(lua_toboolean(L_, index) != 0);
      case LUA_TNUMBER:
        if (lua_isinteger(L_, index)) return Value(static_cast<std::int64_t>(lua_tointeger(L_, index)));
        return Value(lua_tonumber(L_, index));
      case LUA_TSTRING: {
        std::size_t size = 0;
        const char* text = lua_tolstring(L_, index, &size);
        return Value(std::string_view(text, size));
      }
      case LUA_TTABLE:
        return readTable(index);
      default:
        return Value(shownText(L_, index));
    }
  }

 private:
  Value readTable(int index) {
    const void* id = lua_topointer(L_, index);
    if (auto it = seen_.find(id); it != seen_.end()) return it->second;
    Value table = Value::table();
    seen_.emplace(id, table);
    made_.push_back(table);
    if (!lua_checkstack(L_, 3)) return table;
    lua_pushnil(L_);
    while (lua_next(L_, index) != 0) {
      Value value = read(-1);
      Value key = read(-2);
      table.set(key, std::move(value));
      lua_pop(L_, 1);
    }
    return table;
  }

  lua_State* L_;
  std::unordered_map<const void*, Value> seen_;
  std::vector<Value> made_;
};

// "file:line" of the Lua code that called the binding.
std::string callerPosition(lua_State* L) {
  lua_Debug ar;
  if (!lua_getstack(L, 1, &ar) || !lua_getinfo(L, "Sl", &ar)) return {};
  return std::string(ar.short_src) + ":" + std::to_string(ar.currentline);
}

int dump(lua_State* L) {
  DumpReader reader(L);
  const Value value = reader.read(1);
  contextOf(L).log.dump(value, reader.read(2), reader.read(3), callerPosition(L));
  return 0;
}

// Only the top level is printed, so nested tables show as their tostring text.
int printTable(lua_State* L) {
  if (!lua_istable(L, 1)) {
    contextOf(L).log.printTable(Value());
    return 0;
  }
  Value shown = Value::table();
  lua_pushnil(L);
  while (lua_next(L, 1) != 0) {
    Value key;
    if (lua_type(L, -2) == LUA_TNUMBER) {
      key = lua_isinteger(L, -2) ? Value(static_cast<std::int64_t>(lua_tointeger(L, -2)))
                                 : Value(lua_tonumber(L, -2));
    } else {
      key = Value(shownText(L, -2));
    }
    shown.set(key, Value(shownText(L, -1)));
    lua_pop(L, 1);
  }
  contextOf(L).log.printTable(shown);
  return 0;
}

int printMemory(lua_State* L) {
  contextOf(L).log.printMemory();
  return 0;
}

int releaseSceneMemory(lua_State* L) {
  contextOf(L).log.releaseSceneMemory();
  return 0;
}

const Binding kDumpFunctions[] = {
    {"dump", dump, "(value: any, description?: string, nesting?: integer)",
     "Logs an aligned rendering of the value, tables expanded to `nesting` levels (6); shared tables show as "
     "*REF*."},
    {"printTable", printTable, "(t: table)",
     "Prints each top-level entry as \"key:%s value:%s\" to the console, in every build."},
    {"printMemory", printMemory, "()", "With gt.printMemoryInfo on, prints the texture cache's description."},
    {"releaseSceneMemory", releaseSceneMemory, "()", "With gt.releaseMemory on, empties the texture cache."},
};

}  // namespace

void publishDump(lua_State* L) {
  publishFunctions(L, "gt", kDumpFunctions);
}

}  // namespace felt::script
