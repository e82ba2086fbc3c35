/*
 * Copies values between the Lua stack and Value trees, recursing into tables in both directions.
 * Reader turns a stack slot into a Value, and throws ArgError or yields nil for what has no
 * counterpart; Writer pushes a Value, with nil where nesting goes too deep. Each keeps a list of
 * the tables it has open, which both detects cycles and bounds the depth. Table entries are read
 * and written raw, so __index, __newindex and __pairs have no say in a copy.
 */
#include "script/lua_value.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "script/lua_bind.h"
#include "script/lua_message_meta.h"

namespace felt::script {

namespace {

// Counts tables open at once: the 100th nested level is still copied, the 101st is refused by
// Reader and becomes nil in Writer. This bounds the C++ recursion too.
constexpr int kMaxDepth = 100;

class Reader {
 public:
  Reader(lua_State* L, int argIndex, bool strict) : L_(L), arg_(argIndex), strict_(strict) {}

  Value read(int index) {
    // A relative index such as -1 would name another slot once readTable pushes keys and values.
    index = lua_absindex(L_, index);
    switch (lua_type(L_, index)) {
      case LUA_TNIL:
      case LUA_TNONE:
        return Value();
      case LUA_TBOOLEAN:
        return Value(lua_toboolean(L_, index) != 0);
      case LUA_TNUMBER:
        if (lua_isinteger(L_, index)) return Value(static_cast<std::int64_t>(lua_tointeger(L_, index)));
        return Value(static_cast<double>(lua_tonumber(L_, index)));
      case LUA_TSTRING: {
        std::size_t size = 0;
        const char* text = lua_tolstring(L_, index, &size);
        return Value(std::string(text, size));
      }
      case LUA_TTABLE:
        return readTable(index);
      default:
        return refuse(fmt::format("a {} cannot be passed to C++", luaL_typename(L_, index)));
    }
  }

 private:
  Value refuse(const std::string& why) {
    if (strict_) throw ArgError(arg_, why);
    return Value();
  }

  Value readTable(int index) {
    // Only a table still open counts as a cycle; one that two sibling fields share is copied
    // twice.
    const void* id = lua_topointer(L_, index);
    for (const void* open : path_) {
      if (open == id) return refuse("a table that contains itself cannot be passed to C++");
    }
    if (path_.size() >= kMaxDepth) return refuse("tables nest too deeply to be passed to C++");
    if (!lua_checkstack(L_, 4)) return refuse("tables nest too deeply to be passed to C++");
    path_.push_back(id);
    Value result = Value::table();
    Table& table = *result.asTable();
    const auto length = static_cast<lua_Integer>(lua_rawlen(L_, index));
    for (lua_Integer i = 1; i <= length; ++i) {
      lua_rawgeti(L_, index, i);
      Value item = read(-1);
      lua_pop(L_, 1);
      table.set(Value(static_cast<std::int64_t>(i)), std::move(item));
    }
    // Second pass, for entries outside the sequence: with {10, 20, x = 1} the length is 2, so the
    // loop above copies keys 1 and 2, and this one skips them and adds x.
    lua_pushnil(L_);
    while (lua_next(L_, index)) {
      if (lua_isinteger(L_, -2)) {
        const lua_Integer key = lua_tointeger(L_, -2);
        if (key >= 1 && key <= length) {
          lua_pop(L_, 1);
          continue;
        }
      }
      const int keyType = lua_type(L_, -2);
      if (keyType != LUA_TSTRING && keyType != LUA_TNUMBER && keyType != LUA_TBOOLEAN) {
        // Strict mode throws here; otherwise the entry is dropped and its key stays on the stack
        // for lua_next.
        refuse(fmt::format("a {} key cannot be passed to C++", luaL_typename(L_, -2)));
        lua_pop(L_, 1);
        continue;
      }
      // The key must stay unconverted for lua_next: lua_tolstring is reached only when it is
      // already a string.
      Value key = toKey(L_, -2);
      Value value = read(-1);
      lua_pop(L_, 1);
      if (!key.isNil()) table.set(key, std::move(value));
    }
    path_.pop_back();
    return result;
  }

  lua_State* L_;
  int arg_;
  bool strict_;
  std::vector<const void*> path_;
};

class Writer {
 public:
  explicit Writer(lua_State* L) : L_(L) {}

  void write(const Value& value) {
    switch (value.kind()) {
      case Value::Kind::Nil:
        lua_pushnil(L_);
        return;
      case Value::Kind::Boolean:
        lua_pushboolean(L_, value.asBool());
        return;
      case Value::Kind::Integer:
        lua_pushinteger(L_, static_cast<lua_Integer>(value.asInteger()));
        return;
      case Value::Kind::Number:
        lua_pushnumber(L_, static_cast<lua_Number>(value.asNumber()));
        return;
      case Value::Kind::Text: {
        const std::string& text = value.asText();
        lua_pushlstring(L_, text.data(), text.size());
        return;
      }
      case Value::Kind::Table:
        writeTable(*value.asTable());
        return;
    }
  }

 private:
  // A table still open is pushed again from its stack slot, so a cyclic Value becomes a cyclic Lua
  // table.
  void writeTable(const Table& table) {
    for (const auto& [open, stackIndex] : path_) {
      if (open == &table) {
        lua_pushvalue(L_, stackIndex);
        return;
      }
    }
    if (path_.size() >= kMaxDepth || !lua_checkstack(L_, 4)) {
      lua_pushnil(L_);
      return;
    }
    const std::size_t length = table.length();
    // Presizes both parts: size 3 with length 2 gives two array slots and one hash slot.
    lua_createtable(L_, static_cast<int>(length), static_cast<int>(table.size() - length));
    if (table.defaults()) setMessageMetatable(L_, *table.defaults());
    path_.emplace_back(&table, lua_gettop(L_));
    for (const auto& [key, item] : table) {
      write(key);
      write(item);
      lua_rawset(L_, -3);
    }
    path_.pop_back();
  }

  lua_State* L_;
  std::vector<std::pair<const Table*, int>> path_;
};

}  // namespace

Value toValue(lua_State* L, int index, bool strict) {
  return Reader(L, index, strict).read(index);
}

Value toKey(lua_State* L, int index) {
  if (lua_type(L, index) == LUA_TNUMBER && !lua_isinteger(L, index)) {
    const double number = lua_tonumber(L, index);
    double whole = 0;
    // 3.0 becomes integer 3, while 2.5 stays a float. The bound keeps the cast below 2^63, about
    // 9.22e18, and leaves infinities as floats.
    if (std::modf(number, &whole) == 0.0 && std::fabs(whole) < 9.2e18) {
      return Value(static_cast<std::int64_t>(whole));
    }
    return Value(number);
  }
  return Reader(L, index, false).read(index);
}

void pushValue(lua_State* L, const Value& value) {
  // Callback arguments are mostly numbers: no writer for those.
  if (value.isInteger()) {
    lua_pushinteger(L, static_cast<lua_Integer>(value.asInteger()));
    return;
  }
  Writer(L).write(value);
}

}  // namespace felt::script
