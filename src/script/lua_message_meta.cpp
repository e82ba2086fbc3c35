#include "script/lua_message_meta.h"

#include "net/proto_codec.h"
#include "script/lua_bind.h"

namespace felt::script {

namespace {

// Registry key of the metatables by schema address, and the mark of a list
// or map field among a metatable's defaults.
char metaCacheKey;
char listMark;

// The absent field `key` of table `t` as its metatable's `defaults` give
// it. A table made for it is stored when `store` is set, so what a module
// writes into it stays.
int pushAbsent(lua_State* L, int t, int key, int defaults, bool store) {
  lua_pushvalue(L, key);
  const int kind = lua_rawget(L, defaults);
  if (kind == LUA_TLIGHTUSERDATA) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 0);
  } else if (kind == LUA_TTABLE) {
    lua_createtable(L, 0, 0);
    lua_insert(L, -2);
    lua_setmetatable(L, -2);
  } else {
    return kind;
  }
  if (store) {
    lua_pushvalue(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, t);
  }
  return LUA_TTABLE;
}

// __index(t, k)
int messageIndex(lua_State* L) {
  pushAbsent(L, 1, 2, lua_upvalueindex(1), true);
  return 1;
}

// The iterator of pairs: the declared fields in order, then the other keys.
// A walk changes nothing: tables made for absent fields are not stored, so
// the message sends the same after it. Upvalues: defaults, the names in
// order, name -> position.
int messageNext(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_settop(L, 2);
  const int defaults = lua_upvalueindex(1);
  const int order = lua_upvalueindex(2);
  const int position = lua_upvalueindex(3);
  lua_Integer from = 0;
  bool declared = lua_isnil(L, 2);
  if (!declared) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, position) == LUA_TNUMBER) {
      from = lua_tointeger(L, -1);
      declared = true;
    }
    lua_pop(L, 1);
  }
  if (declared) {
    const auto n = static_cast<lua_Integer>(lua_rawlen(L, order));
    for (lua_Integer i = from + 1; i <= n; ++i) {
      lua_rawgeti(L, order, i);  // 3: name
      lua_pushvalue(L, 3);
      if (lua_rawget(L, 1) != LUA_TNIL) return 2;
      lua_pop(L, 1);
      if (pushAbsent(L, 1, 3, defaults, false) != LUA_TNIL) return 2;
      lua_settop(L, 2);
    }
    lua_pushnil(L);
    lua_replace(L, 2);
  }
  while (lua_next(L, 1) != 0) {
    lua_pushvalue(L, -2);
    const bool isField = lua_rawget(L, position) != LUA_TNIL;
    lua_pop(L, 1);
    if (!isField) return 2;
    lua_pop(L, 1);
  }
  lua_pushnil(L);
  return 1;
}

// __pairs(t): the iterator (upvalue 1), t, nil.
int messagePairs(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

int setMetaProtected(lua_State* L) {
  const auto* schema = static_cast<const MessageSchema*>(lua_touserdata(L, 2));
  lua_settop(L, 1);
  pushMessageMetaCache(L);
  pushMessageMeta(L, 2, *schema);
  lua_setmetatable(L, 1);
  return 0;
}

}  // namespace

void pushDefaultScalar(lua_State* L, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Boolean:
      lua_pushboolean(L, v.asBool());
      return;
    case Value::Kind::Integer:
      lua_pushinteger(L, static_cast<lua_Integer>(v.asInteger()));
      return;
    case Value::Kind::Number:
      lua_pushnumber(L, static_cast<lua_Number>(v.asNumber()));
      return;
    case Value::Kind::Text:
      lua_pushlstring(L, v.asText().data(), v.asText().size());
      return;
    default:
      lua_pushnil(L);
      return;
  }
}

void pushFieldName(lua_State* L, const FieldSchema& field) {
  lua_pushlstring(L, field.name.data(), field.name.size());
}

// Pushes the table of metatables by schema address, made anew once the
// schemas it was built from may have moved.
void pushMessageMetaCache(lua_State* L) {
  const auto generation = static_cast<lua_Integer>(ProtoCodec::schemaGeneration());
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &metaCacheKey) == LUA_TTABLE) {
    lua_rawgeti(L, -1, 1);
    const bool current = lua_tointeger(L, -1) == generation;
    lua_pop(L, 1);
    if (current) return;
  }
  lua_pop(L, 1);
  lua_createtable(L, 1, 0);
  lua_pushinteger(L, generation);
  lua_rawseti(L, -2, 1);
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &metaCacheKey);
}

// Pushes the metatable of `schema` from the cache at `cache`, building it
// (and those of the types it holds) when missing. Only Lua data goes in: a
// table keeps working after its schemas are gone.
void pushMessageMeta(lua_State* L, int cache, const MessageSchema& schema) {
  if (lua_rawgetp(L, cache, &schema) == LUA_TTABLE) return;
  lua_pop(L, 1);
  luaL_checkstack(L, 8, "message types nest too deeply");
  const int n = static_cast<int>(schema.fields.size());
  lua_createtable(L, 0, 3);  // meta
  const int meta = lua_gettop(L);
  lua_pushvalue(L, meta);
  lua_rawsetp(L, cache, &schema);  // before the fields: a type may hold itself
  lua_createtable(L, 0, n);        // defaults
  lua_createtable(L, n, 0);        // order
  lua_createtable(L, 0, n);        // position
  const int defaults = meta + 1;
  const int order = meta + 2;
  const int position = meta + 3;
  for (int i = 0; i < n; ++i) {
    const FieldSchema& field = schema.fields[static_cast<std::size_t>(i)];
    pushFieldName(L, field);
    lua_rawseti(L, order, i + 1);
    pushFieldName(L, field);
    lua_pushinteger(L, i + 1);
    lua_rawset(L, position);
    if (field.oneof >= 0) continue;
    pushFieldName(L, field);
    if (field.repeated) {
      lua_pushlightuserdata(L, &listMark);
    } else if (field.message) {
      pushMessageMeta(L, cache, *field.message);
    } else {
      pushDefaultScalar(L, field.defaultValue);
    }
    lua_rawset(L, defaults);
  }
  lua_pushvalue(L, defaults);
  lua_pushcclosure(L, messageIndex, 1);
  lua_setfield(L, meta, "__index");
  lua_pushcclosure(L, messageNext, 3);  // takes defaults, order, position
  lua_pushcclosure(L, messagePairs, 1);
  lua_setfield(L, meta, "__pairs");
  lua_settop(L, meta);
}

void setMessageMetatable(lua_State* L, const TableDefaults& defaults) {
  const auto* message = dynamic_cast<const MessageDefaults*>(&defaults);
  if (message == nullptr || !lua_checkstack(L, 4)) return;
  const int table = lua_gettop(L);
  lua_pushcfunction(L, setMetaProtected);
  lua_pushvalue(L, table);
  lua_pushlightuserdata(L, const_cast<MessageSchema*>(&message->schema()));
  // Without its metatable the table still holds every field that came.
  if (lua_pcall(L, 2, 0, 0) != LUA_OK) lua_pop(L, 1);
}

}  // namespace felt::script
