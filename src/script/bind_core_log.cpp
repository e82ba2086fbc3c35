// gt's logging for Lua: the shell's one Log, debug builds only.

#include <fmt/format.h>

#include <vector>

#include "core/log.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_value.h"

namespace felt::script {

namespace {

// tostring without running a __tostring of the modules: nothing called from
// here may raise a Lua error over C++ frames.
std::string textOf(lua_State* L, int i) {
  // Each branch works from the raw type tag, so the text comes out without consulting a metatable.
  switch (lua_type(L, i)) {
    case LUA_TSTRING:
    case LUA_TNUMBER: {
      // The conversion works on a pushed copy because lua_tolstring turns a number into a string
      // in its own stack slot; done on the argument itself, it would change the caller's value
      // from number to string.
      lua_pushvalue(L, i);
      std::size_t size = 0;
      const char* text = lua_tolstring(L, -1, &size);
      // Copied by length before the pop: embedded zero bytes survive, and the result no longer
      // depends on a string Lua may collect.
      std::string result(text, size);
      lua_pop(L, 1);
      return result;
    }
    case LUA_TBOOLEAN:
      return lua_toboolean(L, i) ? "true" : "false";
    case LUA_TNIL:
    case LUA_TNONE:
      return "nil";
    default:
      // Tables, functions and userdata show as type name and address, which tells two objects
      // apart but not their contents.
      return fmt::format("{}: {}", luaL_typename(L, i), lua_topointer(L, i));
  }
}

int log(lua_State* L) {
  // A nil or absent message becomes empty text here, while textOf alone would give the word "nil".
  const std::string message = lua_isnoneornil(L, 1) ? std::string() : textOf(L, 1);
  std::vector<Value> args;
  // The loop runs to the stack top, so a nil between two arguments is still handed on: log("a",
  // nil, 2) collects two values.
  for (int i = 2; i <= lua_gettop(L); ++i) args.push_back(toValue(L, i, false));
  contextOf(L).log.log(message, std::span<const Value>(args));
  return 0;
}

int writeLog2File(lua_State* L) {
  contextOf(L).log.writeLog2File(lua_isnoneornil(L, 1) ? std::string() : textOf(L, 1));
  return 0;
}

int getLogFileName(lua_State* L) {
  const std::string name = contextOf(L).log.getLogFileName();
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}

int canWriteLog(lua_State* L) {
  lua_pushboolean(L, contextOf(L).log.canWriteLog());
  return 1;
}

const Binding kLog[] = {
    {"log", log, "(message: any, ...: any)",
     "Writes a diagnostic line (debug builds only); a nil argument ends the list."},
    {"writeLog2File", writeLog2File, "(message: string)",
     "Appends a line to this run's log file when file logging is on."},
    {"getLogFileName", getLogFileName, "(): string",
     "The name of this run's log file (\"null\" before one exists)."},
    {"canWriteLog", canWriteLog, "(): boolean", "True when file logging is on."},
};

// These rows point at the same C++ functions as their namesakes in kLog, so a change to either
// function shows under both names.
const Binding kLogGlobals[] = {
    {"writeLog2File", writeLog2File, "(message: string)",
     "Appends a line to this run's log file when file logging is on."},
    {"getLogFileName", getLogFileName, "(): string", "The name of this run's log file."},
};

}  // namespace

void publishCoreLog(lua_State* L) {
  publishFunctions(L, "gt", kLog);
  publishFunctions(L, "", kLogGlobals);
}

}  // namespace felt::script
