/*
 * Turns what is on a stopped Lua thread's stack into rows of text, and runs typed expressions
 * against one of its frames. The listing functions hand each table they show to the keeper, whose
 * number lets the caller ask for that table's entries later. Evaluation copies the frame's names
 * into a table, builds an environment that looks there first, and runs the chunk on a new
 * coroutine inside the time budget. Apart from the one result a successful evaluation leaves, the
 * stack of L ends at the height it had.
 */
#include "script/debugger_inspect.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <lua.hpp>

#include "script/lua_budget.h"

namespace felt::script {

namespace {

// Stands for a local that holds nil, so it still hides a global of its name.
char nilLocal;

// Looks at characters only, so a keyword such as end passes too; the answer just decides how a key
// is displayed.
bool isName(const char* text, std::size_t length) {
  if (length == 0 || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c != '_') return false;
  }
  return true;
}

// The cut counts source bytes before escaping: a string of 5000 bytes shows its first 4000, the
// closing quote, then "... (5000 bytes)".
std::string quoted(const char* text, std::size_t length) {
  std::string out = "\"";
  const std::size_t shown = std::min(length, kMaxDebugText);
  for (std::size_t i = 0; i < shown; ++i) {
    const char c = text[i];
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\{}", static_cast<int>(c));
    } else {
      out += c;
    }
  }
  out += '"';
  if (shown < length) out += fmt::format("... ({} bytes)", length);
  return out;
}

// __index of an evaluation's environment: the frame's names first, then the
// frame's _ENV. Upvalue 1 the names, 2 the fallback.
int lookUp(lua_State* L) {
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  if (lua_touserdata(L, -1) == &nilLocal) {
    lua_pushnil(L);
    return 1;
  }
  if (!lua_isnil(L, -1)) return 1;
  lua_pop(L, 1);
  lua_pushvalue(L, 2);
  // Not a raw read, so an _ENV with an __index of its own resolves names as it does for the frame.
  lua_gettable(L, lua_upvalueindex(2));
  return 1;
}

// __newindex: an assignment stays inside the evaluation's names.
int assign(lua_State* L) {
  lua_settop(L, 3);
  // Only plain names come this way: `x = 1` leaves the frame's x alone, but `t.x = 1` writes into
  // the real table the frame holds.
  lua_rawset(L, lua_upvalueindex(1));
  return 0;
}

// Names of a frame as a table on top of L: its locals, then the upvalues
// they do not hide.
void pushFrameNames(lua_State* L, lua_Debug& ar) {
  lua_newtable(L);
  const int names = lua_gettop(L);
  for (int n = 1;; ++n) {
    const char* name = lua_getlocal(L, &ar, n);
    if (!name) break;
    // Lua puts its own unnamed slots, such as temporaries, in parentheses; no expression can name
    // them.
    if (name[0] == '(') {
      lua_pop(L, 1);
      continue;
    }
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_pushlightuserdata(L, &nilLocal);
    }
    // Locals come in order of declaration, so of two named x the inner one is stored last and
    // wins, as in the source.
    lua_setfield(L, names, name);
  }
  lua_getinfo(L, "f", &ar);
  const int function = lua_gettop(L);
  for (int n = 1;; ++n) {
    const char* name = lua_getupvalue(L, function, n);
    if (!name) break;
    // A nil local is found here too, because its placeholder is stored. Upvalues of C functions
    // are named "" and are left out. Both the upvalue and the looked-up value are popped.
    if (lua_getfield(L, names, name) != LUA_TNIL || name[0] == '\0') {
      lua_pop(L, 2);
      continue;
    }
    lua_pop(L, 1);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_pushlightuserdata(L, &nilLocal);
    }
    lua_setfield(L, names, name);
  }
  lua_pop(L, 1);
}

// Strings and numbers give their text; for other error values just the type is named, so no
// __tostring runs.
std::string errorText(lua_State* co) {
  if (const char* text = lua_tostring(co, -1)) return text;
  return fmt::format("(error object is a {} value)", luaL_typename(co, -1));
}

}  // namespace

std::string debugValueText(lua_State* L, int index) {
  switch (lua_type(L, index)) {
    case LUA_TNIL:
      return "nil";
    case LUA_TBOOLEAN:
      return lua_toboolean(L, index) ? "true" : "false";
    case LUA_TNUMBER: {
      if (lua_isinteger(L, index)) return fmt::format("{}", lua_tointeger(L, index));
      std::string text = fmt::format("{}", lua_tonumber(L, index));
      // Keeps floats apart from integers: a float written as 3 becomes 3.0, while 1e+20, inf and
      // nan already contain one of these characters.
      if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
      return text;
    }
    case LUA_TSTRING: {
      std::size_t length = 0;
      const char* text = lua_tolstring(L, index, &length);
      return quoted(text, length);
    }
    default:
      break;
  }
  std::string kind = luaL_typename(L, index);
  // Bound classes name themselves in their metatable.
  if (luaL_getmetafield(L, index, "__name") != LUA_TNIL) {
    // A script may put anything in __name, so a value that is no string is ignored and the plain
    // type name stays.
    if (lua_type(L, -1) == LUA_TSTRING) kind = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  return fmt::format("{}: {}", kind, lua_topointer(L, index));
}

// lua_getstack walks down from the top at each call, so levels are probed in doubling steps and
// then by halving, not one by one. With five frames (levels 0 to 4) the probes are 0, 2 and 6,
// which fails; low is 3 and high 6, then 4 exists and 5 does not, giving 5.
int debugDepth(lua_State* L) {
  lua_Debug ar;
  int known = 0;  // a level that exists, plus one
  int step = 1;
  while (lua_getstack(L, known + step - 1, &ar)) {
    known += step;
    step *= 2;
  }
  // known levels exist; somewhere below known + step the stack ends.
  int low = known;
  int high = known + step - 1;  // a level that does not exist
  while (low < high) {
    const int mid = (low + high) / 2;
    if (lua_getstack(L, mid, &ar)) {
      low = mid + 1;
    } else {
      high = mid;
    }
  }
  return low;
}

DebugVariable debugVariable(lua_State* L, std::string name, int index, DebugKeeper& keeper) {
  index = lua_absindex(L, index);
  DebugVariable row{std::move(name), debugValueText(L, index), luaL_typename(L, index), 0};
  if (lua_type(L, index) == LUA_TTABLE) {
    // keep() wants the value on top and leaves it there, hence the copy and the pop. Values other
    // than tables keep reference 0.
    lua_pushvalue(L, index);
    row.reference = keeper.keep(L);
    lua_pop(L, 1);
  }
  return row;
}

// Unlike the evaluation's names, a hidden local gets its own row beside the one that hides it. A
// level that does not exist gives no rows.
std::vector<DebugVariable> debugLocals(lua_State* L, int level, DebugKeeper& keeper) {
  std::vector<DebugVariable> rows;
  lua_Debug ar;
  if (!lua_getstack(L, level, &ar) || !lua_checkstack(L, 8)) return rows;
  for (int n = 1; static_cast<int>(rows.size()) < kMaxDebugChildren; ++n) {
    const char* name = lua_getlocal(L, &ar, n);
    if (!name) break;
    if (name[0] != '(') rows.push_back(debugVariable(L, name, -1, keeper));
    lua_pop(L, 1);
  }
  return rows;
}

std::vector<DebugVariable> debugUpvalues(lua_State* L, int level, DebugKeeper& keeper) {
  std::vector<DebugVariable> rows;
  lua_Debug ar;
  if (!lua_getstack(L, level, &ar) || !lua_checkstack(L, 8)) return rows;
  lua_getinfo(L, "f", &ar);
  const int function = lua_gettop(L);
  for (int n = 1; static_cast<int>(rows.size()) < kMaxDebugChildren; ++n) {
    const char* name = lua_getupvalue(L, function, n);
    if (!name) break;
    rows.push_back(debugVariable(L, name[0] ? name : "?", -1, keeper));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return rows;
}

std::vector<DebugVariable> debugEntries(lua_State* L, int index, DebugKeeper& keeper) {
  std::vector<DebugVariable> rows;
  // Made absolute first, since the key and value pushed during the walk would shift a negative
  // index.
  index = lua_absindex(L, index);
  if (lua_type(L, index) != LUA_TTABLE || !lua_checkstack(L, 8)) return rows;
  if (lua_getmetatable(L, index)) {
    rows.push_back(debugVariable(L, "(metatable)", -1, keeper));
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  while (lua_next(L, index)) {
    // Reached only when a further entry exists, so a table of exactly 500 entries and no metatable
    // is listed whole. Leaving the walk early means popping the key as well as the value.
    if (static_cast<int>(rows.size()) >= kMaxDebugChildren) {
      lua_pop(L, 2);
      rows.push_back({"...", fmt::format("(more than {} entries)", kMaxDebugChildren), "", 0});
      break;
    }
    std::string name;
    std::size_t length = 0;
    // The type is checked first because lua_tolstring turns a number key into a string in place,
    // which would confuse the next lua_next.
    if (lua_type(L, -2) == LUA_TSTRING) {
      const char* text = lua_tolstring(L, -2, &length);
      name = isName(text, length) ? std::string(text, length) : "[" + quoted(text, length) + "]";
    } else {
      name = "[" + debugValueText(L, -2) + "]";
    }
    rows.push_back(debugVariable(L, std::move(name), -1, keeper));
    lua_pop(L, 1);
  }
  return rows;
}

bool debugEvaluate(lua_State* L, int level, const std::string& expression, TimeBudget& budget,
                   std::string& error) {
  lua_Debug ar;
  if (!lua_getstack(L, level, &ar)) {
    error = "no such frame";
    return false;
  }
  if (!lua_checkstack(L, 16)) {
    error = "no room on the stack";
    return false;
  }
  const int top = lua_gettop(L);
  pushFrameNames(L, ar);
  const int names = lua_gettop(L);
  // The frame's own _ENV, or the globals.
  if (lua_getfield(L, names, "_ENV") == LUA_TNIL || lua_touserdata(L, -1) == &nilLocal) {
    lua_pop(L, 1);
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
  }
  const int fallback = lua_gettop(L);
  lua_newtable(L);  // the environment
  const int env = lua_gettop(L);
  lua_createtable(L, 0, 2);
  lua_pushvalue(L, names);
  lua_pushvalue(L, fallback);
  lua_pushcclosure(L, lookUp, 2);
  lua_setfield(L, -2, "__index");
  lua_pushvalue(L, names);
  lua_pushcclosure(L, assign, 1);
  lua_setfield(L, -2, "__newindex");
  lua_setmetatable(L, env);

  lua_State* co = lua_newthread(L);
  // Tried as an expression first, so `a.b` yields its value; `x = 1` does not compile behind
  // return and is then loaded as it stands.
  const std::string asExpression = "return " + expression;
  if (luaL_loadbufferx(co, asExpression.data(), asExpression.size(), "=(evaluate)", "t") != LUA_OK) {
    // Removes the first attempt's message, so that the chunk lands at index 1, where
    // lua_setupvalue expects it below.
    lua_settop(co, 0);
    if (luaL_loadbufferx(co, expression.data(), expression.size(), "=(evaluate)", "t") != LUA_OK) {
      error = errorText(co);
      lua_settop(L, top);
      return false;
    }
  }
  lua_pushvalue(L, env);
  lua_xmove(L, co, 1);
  // The first upvalue of a loaded chunk is its _ENV; replacing it sends every global name in the
  // chunk through lookUp and assign.
  lua_setupvalue(co, 1, 1);
  budget.adoptThread(co);
  const bool entry = budget.begin();
  int results = 0;
  const int status = lua_resume(co, L, 0, &results);
  // end() is called only for a begin() that returned true.
  if (entry) budget.end();
  if (status == LUA_OK) {
    if (results == 0) lua_pushnil(co);
    // Keeps just the first result: with three results on a stack of three, the top becomes 1. With
    // none, the nil pushed above stands in.
    lua_settop(co, lua_gettop(co) - std::max(results, 1) + 1);
    lua_xmove(co, L, 1);
    // The result takes the slot of the names table, and the cut below drops the environment and
    // the coroutine.
    lua_replace(L, top + 1);
    lua_settop(L, top + 1);
    return true;
  }
  // The message must be copied before the stack is cut, since that slot is what keeps the
  // coroutine alive.
  error = status == LUA_YIELD ? "the expression yielded" : errorText(co);
  lua_settop(L, top);
  return false;
}

}  // namespace felt::script
