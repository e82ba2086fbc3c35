#include <fmt/format.h>

#include <cstring>

#include "script/lua_bind.h"
#include "script/lua_runtime.h"

namespace felt::script {

namespace {

// Kept across the longjmp of lua_error, so nothing here needs destroying.
thread_local std::string tErrorText;

void setErrorText(std::string text) {
  try {
    tErrorText = std::move(text);
  } catch (...) {
    tErrorText.clear();
  }
}

// "bad argument #N to 'name' (...)", counting as the caller wrote the call:
// for a method call `self` is not an argument.
std::string argumentMessage(lua_State* L, const char* name, const ArgError& error) {
  if (error.arg <= 0) return error.what();
  int arg = error.arg;
  lua_Debug ar;
  if (lua_getstack(L, 0, &ar) && lua_getinfo(L, "n", &ar) && ar.namewhat &&
      std::strcmp(ar.namewhat, "method") == 0) {
    --arg;
    if (arg == 0) return fmt::format("calling '{}' on bad self ({})", name, error.what());
  }
  return fmt::format("bad argument #{} to '{}' ({})", arg, name, error.what());
}

// Every published function runs through here: the body's exceptions become
// Lua errors only after the body's frames have unwound.
int trampoline(lua_State* L) {
  ++detail::cppRuns;
  if (detail::mirrorsTouched) syncMirrors(L, false);
  const auto* row = static_cast<const Binding*>(lua_touserdata(L, lua_upvalueindex(1)));
  try {
    return row->fn(L);
  } catch (const ArgError& e) {
    setErrorText(argumentMessage(L, row->name, e));
  } catch (const std::exception& e) {
    setErrorText(fmt::format("{}: {}", row->name, e.what()));
  } catch (...) {
    setErrorText(fmt::format("{}: unknown C++ exception", row->name));
  }
  luaL_where(L, 1);
  lua_pushlstring(L, tErrorText.data(), tErrorText.size());
  lua_concat(L, 2);
  return lua_error(L);
}

// Leaves the table at `path` (dot-separated, from the globals) on the stack,
// creating missing tables on the way.
void pushPath(lua_State* L, std::string_view path) {
  lua_pushglobaltable(L);
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string part(path.substr(0, dot));
    path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    if (lua_getfield(L, -1, part.c_str()) != LUA_TTABLE) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushvalue(L, -1);
      lua_setfield(L, -3, part.c_str());
    }
    lua_remove(L, -2);
  }
}

void setRows(lua_State* L, std::span<const Binding> rows) {
  for (const Binding& row : rows) {
    lua_pushlightuserdata(L, const_cast<Binding*>(&row));
    lua_pushcclosure(L, trampoline, 1);
    lua_setfield(L, -2, row.name);
  }
}

void record(lua_State* L, std::string path, std::string name, std::string kind, const char* signature,
            const char* doc, std::string base = {}) {
  detail::runtimeOf(L).api.push_back({std::move(path), std::move(name), std::move(kind),
                                      signature ? signature : "", doc ? doc : "", std::move(base), Value()});
}

std::string join(std::string_view table, std::string_view name) {
  return table.empty() ? std::string(name) : fmt::format("{}.{}", table, name);
}

// The class table of `name` under `table`, made on first mention (a base
// may be named before it is published).
int classTableRef(lua_State* L, detail::ClassInfo& info, const char* table) {
  if (info.classTable == LUA_NOREF) {
    pushPath(L, join(table, info.name));
    info.classTable = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  return info.classTable;
}

}  // namespace

void detail::pushFunction(lua_State* L, const Binding& row, int extraUpvalues) {
  lua_pushlightuserdata(L, const_cast<Binding*>(&row));
  lua_insert(L, -(extraUpvalues + 1));
  lua_pushcclosure(L, trampoline, extraUpvalues + 1);
}

void publishFunctions(lua_State* L, std::string_view path, std::span<const Binding> rows) {
  pushPath(L, path);
  setRows(L, rows);
  lua_pop(L, 1);
  for (const Binding& row : rows) record(L, std::string(path), row.name, "function", row.signature, row.doc);
}

void publishValue(lua_State* L, std::string_view path, std::string_view name, const Value& value,
                  const char* doc) {
  pushPath(L, path);
  pushValue(L, value);
  lua_setfield(L, -2, std::string(name).c_str());
  lua_pop(L, 1);
  record(L, std::string(path), std::string(name), "value", "", doc);
  if (value.isTable()) detail::runtimeOf(L).api.back().contents = value;
}

void publishClass(lua_State* L, const ClassSpec& spec) {
  detail::Runtime& rt = detail::runtimeOf(L);
  detail::ClassInfo& info = rt.classNamed(L, spec.name);
  info.baseName = spec.base ? spec.base : "";
  const std::string path = join(spec.table, spec.name);
  lua_rawgeti(L, LUA_REGISTRYINDEX, classTableRef(L, info, spec.table));
  setRows(L, spec.methods);
  setRows(L, spec.statics);
  lua_pushstring(L, spec.name);
  lua_setfield(L, -2, "__cname");
  if (spec.base) {
    detail::ClassInfo& base = rt.classNamed(L, spec.base);
    lua_createtable(L, 0, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, classTableRef(L, base, spec.table));
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
  }
  // Handles pushed before the class was published find its methods too.
  if (info.metatable != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, info.metatable);
    lua_pushvalue(L, -2);
    lua_setfield(L, -2, "__index");
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  record(L, spec.table, spec.name, "class", "", "", spec.base ? spec.base : "");
  for (const Binding& row : spec.methods) record(L, path, row.name, "method", row.signature, row.doc);
  for (const Binding& row : spec.statics) record(L, path, row.name, "function", row.signature, row.doc);
}

}  // namespace felt::script
