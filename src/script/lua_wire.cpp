#include "script/lua_wire.h"

#include <fmt/format.h>

#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "net/proto_wire_walk.h"
#include "script/lua_bind.h"

namespace felt::script {

namespace {

// Registry key of the metatables by schema address, and the mark of a list
// or map field among a metatable's defaults.
char metaCacheKey;
char listMark;

// What the code on this page keeps on the C++ stack has no destructor to
// run: a memory error may unwind through it.

void pushScalar(lua_State* L, const Value& v) {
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

void pushName(lua_State* L, const FieldSchema& field) {
  lua_pushlstring(L, field.name.data(), field.name.size());
}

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

// Pushes the table of metatables by schema address, made anew once the
// schemas it was built from may have moved.
void pushMetaCache(lua_State* L) {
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
void pushMeta(lua_State* L, int cache, const MessageSchema& schema) {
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
    pushName(L, field);
    lua_rawseti(L, order, i + 1);
    pushName(L, field);
    lua_pushinteger(L, i + 1);
    lua_rawset(L, position);
    if (field.oneof >= 0) continue;
    pushName(L, field);
    if (field.repeated) {
      lua_pushlightuserdata(L, &listMark);
    } else if (field.message) {
      pushMeta(L, cache, *field.message);
    } else {
      pushScalar(L, field.defaultValue);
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

// Builds the message on the Lua stack: each open message's table, with the
// list being filled just above it.
class LuaTableSink {
 public:
  struct Frame {
    int table;
    const MessageSchema* schema;
    // The list the last values went to: the elements of a repeated field
    // arrive together.
    const FieldSchema* listField = nullptr;
    int list = 0;
    lua_Integer length = 0;
  };

  LuaTableSink(lua_State* L, int cache) : L_(L), cache_(cache) {}

  Frame openBody(const MessageSchema& schema) {
    // Room for one more key: m_msgId.
    return fresh(schema, static_cast<int>(schema.fields.size()) + 1);
  }
  Frame openChild(Frame& parent, const FieldSchema& field) {
    if (!field.repeated) {
      // A message that arrives twice is merged into the first.
      pushName(L_, field);
      if (lua_rawget(L_, parent.table) == LUA_TTABLE) return {lua_gettop(L_), field.message};
      lua_pop(L_, 1);
    }
    return fresh(*field.message, 0);
  }
  void closeChild(Frame& parent, Frame& child, const FieldSchema& field) {
    if (!field.map) {
      lua_settop(L_, child.table);
      set(parent, field);
      return;
    }
    const MessageSchema& entry = *field.message;
    pushEntryPart(child, entry.fields[0]);
    pushEntryPart(child, entry.fields[1]);
    lua_rawset(L_, parent.list);
    lua_settop(L_, child.table - 1);
  }
  void closeBody(Frame& body) { lua_settop(L_, body.table); }

  void beginList(Frame& frame, const FieldSchema& field) {
    if (frame.listField == &field) return;
    lua_settop(L_, frame.table);
    pushName(L_, field);
    if (lua_rawget(L_, frame.table) != LUA_TTABLE) {
      lua_pop(L_, 1);
      lua_createtable(L_, field.map ? 0 : 4, 0);
      pushName(L_, field);
      lua_pushvalue(L_, -2);
      lua_rawset(L_, frame.table);
    }
    frame.listField = &field;
    frame.list = lua_gettop(L_);
    frame.length = static_cast<lua_Integer>(lua_rawlen(L_, -1));
  }

  void integer(Frame& frame, const FieldSchema& field, std::int64_t v) {
    lua_pushinteger(L_, static_cast<lua_Integer>(v));
    set(frame, field);
  }
  void number(Frame& frame, const FieldSchema& field, double v) {
    lua_pushnumber(L_, static_cast<lua_Number>(v));
    set(frame, field);
  }
  void boolean(Frame& frame, const FieldSchema& field, bool v) {
    lua_pushboolean(L_, v);
    set(frame, field);
  }
  void text(Frame& frame, const FieldSchema& field, std::string_view v) {
    lua_pushlstring(L_, v.data(), v.size());
    set(frame, field);
  }

 private:
  Frame fresh(const MessageSchema& schema, int room) {
    lua_createtable(L_, 0, room);
    pushMeta(L_, cache_, schema);
    lua_setmetatable(L_, -2);
    return {lua_gettop(L_), &schema};
  }

  // The key or value of a map entry, its default when the entry lacks it.
  void pushEntryPart(const Frame& entry, const FieldSchema& part) {
    pushName(L_, part);
    if (lua_rawget(L_, entry.table) != LUA_TNIL) return;
    lua_pop(L_, 1);
    if (part.message) {
      fresh(*part.message, 0);
    } else {
      pushScalar(L_, part.defaultValue);
    }
  }

  // Stores the value on top as the field of the frame's message, or as the
  // next element of its list.
  void set(Frame& frame, const FieldSchema& field) {
    if (field.repeated) {
      lua_rawseti(L_, frame.list, ++frame.length);
      return;
    }
    // The last member of a oneof on the wire wins.
    if (field.oneof >= 0) {
      for (const FieldSchema& other : frame.schema->fields) {
        if (other.oneof != field.oneof || &other == &field) continue;
        pushName(L_, other);
        lua_pushnil(L_);
        lua_rawset(L_, frame.table);
      }
    }
    pushName(L_, field);
    lua_insert(L_, -2);
    lua_rawset(L_, frame.table);
  }

  lua_State* L_;
  int cache_;
};

using LuaWalk = wire::Walk<LuaTableSink>;

// One decode, run inside a protected call so that running out of memory
// ends it with an error instead of ending the process.
struct DecodeCall {
  const MessageSchema* schema;
  std::string_view bytes;
  bool setMsgId;
  lua_Integer msgId;
  LuaWalk::Error error;
  bool ok;
};

int protectedDecode(lua_State* L) {
  auto* call = static_cast<DecodeCall*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  // Each open message holds its table and a list.
  luaL_checkstack(L, 2 * wire::kMaxDepth + 16, "message nests too deeply");
  pushMetaCache(L);
  LuaTableSink sink(L, 1);
  call->ok = walkWire(*call->schema, call->bytes, sink, call->error);
  if (!call->ok) return 0;
  if (call->setMsgId) {
    lua_pushliteral(L, "m_msgId");
    lua_pushinteger(L, call->msgId);
    lua_rawset(L, -3);
  }
  return 1;
}

bool decode(lua_State* L, const ProtoCodec& codec, std::string_view typeName, std::string_view bytes,
            bool setMsgId, std::uint32_t msgId) {
  const MessageSchema* schema = codec.bodySchema(typeName, bytes.size());
  if (schema == nullptr) return false;
  if (!lua_checkstack(L, 4)) {
    codec.logUndecodable(typeName, "no room on the Lua stack", bytes.size());
    return false;
  }
  DecodeCall call{schema, bytes, setMsgId, static_cast<lua_Integer>(msgId), {}, false};
  lua_pushcfunction(L, protectedDecode);
  lua_pushlightuserdata(L, &call);
  const int status = lua_pcall(L, 1, 1, 0);
  if (status != LUA_OK) {
    const char* why = lua_tostring(L, -1);
    codec.logUndecodable(typeName, why ? why : "error", bytes.size());
    lua_pop(L, 1);
    return false;
  }
  if (!call.ok) {
    lua_pop(L, 1);
    codec.logUndecodable(typeName, call.error.text(), bytes.size());
    return false;
  }
  return true;
}

int setMetaProtected(lua_State* L) {
  const auto* schema = static_cast<const MessageSchema*>(lua_touserdata(L, 2));
  lua_settop(L, 1);
  pushMetaCache(L);
  pushMeta(L, 2, *schema);
  lua_setmetatable(L, 1);
  return 0;
}

}  // namespace

bool pushDecoded(lua_State* L, const ProtoCodec& codec, std::string_view typeName, std::string_view bytes) {
  return decode(L, codec, typeName, bytes, false, 0);
}

bool pushUnpacked(lua_State* L, const MsgProbuf& probuf, std::uint32_t msgId, std::string_view bytes) {
  const std::optional<std::string_view> type = probuf.bodyType(msgId, bytes.size());
  return type && decode(L, probuf.codec(), *type, bytes, true, msgId);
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
