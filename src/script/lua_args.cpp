/*
 * Reads Lua call arguments into C++ values and pushes geometry and colours back as plain tables.
 * The strict readers check the type at a stack index and throw ArgError carrying that index; the
 * opt readers test for none or nil first, then hand over to the strict one. Table readers refuse a
 * non-table before reading fields, because lua_getfield on a number or nil would raise Lua's own
 * error by longjmp. Each push function leaves one new table on top of the stack.
 */
#include <fmt/format.h>

#include <algorithm>

#include "script/lua_bind.h"
#include "script/lua_value.h"

namespace felt::script {

namespace {

// luaL_typename also copes with an index past the last argument, so a missing one reads as "number
// expected, got no value".
[[noreturn]] void expected(lua_State* L, int i, const char* what) {
  throw ArgError(i, fmt::format("{} expected, got {}", what, luaL_typename(L, i)));
}

// A numeric field of the table at `i`; `fallback` when absent and allowed.
float fieldNumber(lua_State* L, int i, const char* field, const char* shape,
                  const float* fallback = nullptr) {
  // The field is popped before any return or throw, so the stack is level on each of those paths;
  // the nil test therefore has to come before the pop.
  lua_getfield(L, i, field);
  int isNumber = 0;
  const lua_Number number = lua_tonumberx(L, -1, &isNumber);
  const bool absent = lua_isnil(L, -1);
  lua_pop(L, 1);
  if (isNumber) return static_cast<float>(number);
  // The fallback covers only a nil field. {r="red"} still throws, while {r="12"} reads as 12
  // because Lua converts numeric strings.
  if (absent && fallback) return *fallback;
  throw ArgError(i, fmt::format("{} expected (field '{}' is not a number)", shape, field));
}

// Clamps before the cast, since converting an out-of-range float to uint8_t is undefined. 300
// gives 255, -5 gives 0 and 127.9 is cut to 127.
std::uint8_t channel(lua_State* L, int i, const char* field, const char* shape, float fallback) {
  const float value = fieldNumber(L, i, field, shape, &fallback);
  return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f));
}

void needTable(lua_State* L, int i, const char* shape) {
  if (!lua_istable(L, i)) expected(L, i, shape);
}

}  // namespace

// Counts stack slots, so an explicit trailing nil counts: f(1, nil) gives 2. Ask before pushing
// anything, as pushed values count too.
int argCount(lua_State* L) {
  return lua_gettop(L);
}

bool isNoneOrNil(lua_State* L, int i) {
  return lua_isnoneornil(L, i);
}

// Takes whole floats and numeric strings as well: 3.0 and "3" both give 3. The number 3.5 gets the
// message about integer representation, while the string "3.5" falls through to "number expected,
// got string".
std::int64_t argInteger(lua_State* L, int i) {
  int ok = 0;
  const lua_Integer value = lua_tointegerx(L, i, &ok);
  if (ok) return value;
  if (lua_type(L, i) == LUA_TNUMBER) throw ArgError(i, "number has no integer representation");
  expected(L, i, "number");
}

// Lets the inline argNumber in the header reach expected, which is local to this file.
void detail::throwNotNumber(lua_State* L, int i) {
  expected(L, i, "number");
}

bool argBool(lua_State* L, int i) {
  return lua_toboolean(L, i) != 0;
}

std::string argText(lua_State* L, int i) {
  const int type = lua_type(L, i);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) expected(L, i, "string");
  std::size_t size = 0;
  // For a number this turns the stack slot itself into a string, so a later read of the same index
  // sees a string. The explicit size keeps embedded zero bytes, and the copy outlives the slot.
  const char* text = lua_tolstring(L, i, &size);
  return std::string(text, size);
}

std::int64_t optInteger(lua_State* L, int i, std::int64_t fallback) {
  return isNoneOrNil(L, i) ? fallback : argInteger(L, i);
}
double optNumber(lua_State* L, int i, double fallback) {
  return isNoneOrNil(L, i) ? fallback : argNumber(L, i);
}
float optFloat(lua_State* L, int i, float fallback) {
  return isNoneOrNil(L, i) ? fallback : argFloat(L, i);
}
// Differs from argBool only for a missing or nil argument, where argBool gives false and this
// gives the fallback.
bool optBool(lua_State* L, int i, bool fallback) {
  return isNoneOrNil(L, i) ? fallback : argBool(L, i);
}
std::string optText(lua_State* L, int i, std::string_view fallback) {
  return isNoneOrNil(L, i) ? std::string(fallback) : argText(L, i);
}

Value argValue(lua_State* L, int i) {
  return toValue(L, i, true);
}

LuaFunction argFunction(lua_State* L, int i) {
  // Tests the type itself, so a table with a __call metamethod is refused.
  if (!lua_isfunction(L, i)) expected(L, i, "function");
  lua_pushvalue(L, i);
  return LuaFunction(LuaRef::fromTop(L));
}

// Only a missing argument or nil gives nullopt; any other non-function, false included, throws.
std::optional<LuaFunction> optFunction(lua_State* L, int i) {
  if (isNoneOrNil(L, i)) return std::nullopt;
  return argFunction(L, i);
}

Vec2 argVec2(lua_State* L, int i) {
  constexpr const char* shape = "table {x=, y=}";
  needTable(L, i, shape);
  // Both fields are required, so {x=1} throws naming 'y'. C++ leaves the order of the two reads
  // open, which is harmless because each one restores the stack.
  return Vec2(fieldNumber(L, i, "x", shape), fieldNumber(L, i, "y", shape));
}

Size argSize(lua_State* L, int i) {
  constexpr const char* shape = "table {width=, height=}";
  needTable(L, i, shape);
  return Size(fieldNumber(L, i, "width", shape), fieldNumber(L, i, "height", shape));
}

Rect argRect(lua_State* L, int i) {
  constexpr const char* shape = "table {x=, y=, width=, height=}";
  needTable(L, i, shape);
  return Rect(fieldNumber(L, i, "x", shape), fieldNumber(L, i, "y", shape), fieldNumber(L, i, "width", shape),
              fieldNumber(L, i, "height", shape));
}

// A missing channel counts as 0, so an empty table is black.
Color3B argColor3B(lua_State* L, int i) {
  constexpr const char* shape = "table {r=, g=, b=}";
  needTable(L, i, shape);
  return Color3B(channel(L, i, "r", shape, 0), channel(L, i, "g", shape, 0), channel(L, i, "b", shape, 0));
}

// Missing alpha means opaque: {r=255} reads as 255, 0, 0, 255.
Color4B argColor4B(lua_State* L, int i) {
  constexpr const char* shape = "table {r=, g=, b=, a=}";
  needTable(L, i, shape);
  return Color4B(channel(L, i, "r", shape, 0), channel(L, i, "g", shape, 0), channel(L, i, "b", shape, 0),
                 channel(L, i, "a", shape, 255));
}

namespace {

// Needs the target table on top of the stack. Pushing the value moves the table to -2, and
// lua_setfield pops the value, so the table is on top again for the next field.
void setNumber(lua_State* L, const char* field, float value) {
  lua_pushnumber(L, value);
  lua_setfield(L, -2, field);
}

void setInteger(lua_State* L, const char* field, int value) {
  lua_pushinteger(L, value);
  lua_setfield(L, -2, field);
}

}  // namespace

void pushVec2(lua_State* L, Vec2 v) {
  // The 2 reserves hash slots for the named fields, so filling the table does not make it grow.
  lua_createtable(L, 0, 2);
  setNumber(L, "x", v.x);
  setNumber(L, "y", v.y);
}

void pushSize(lua_State* L, Size s) {
  lua_createtable(L, 0, 2);
  setNumber(L, "width", s.width);
  setNumber(L, "height", s.height);
}

void pushRect(lua_State* L, Rect r) {
  lua_createtable(L, 0, 4);
  setNumber(L, "x", r.origin.x);
  setNumber(L, "y", r.origin.y);
  setNumber(L, "width", r.size.width);
  setNumber(L, "height", r.size.height);
}

void pushColor3B(lua_State* L, Color3B c) {
  lua_createtable(L, 0, 3);
  setInteger(L, "r", c.r);
  setInteger(L, "g", c.g);
  setInteger(L, "b", c.b);
}

void pushColor4B(lua_State* L, Color4B c) {
  lua_createtable(L, 0, 4);
  setInteger(L, "r", c.r);
  setInteger(L, "g", c.g);
  setInteger(L, "b", c.b);
  setInteger(L, "a", c.a);
}

}  // namespace felt::script
