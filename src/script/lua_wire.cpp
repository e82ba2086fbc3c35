#include "script/lua_wire.h"

#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "net/proto_wire_walk.h"
#include "script/lua_bind.h"
#include "script/lua_message_meta.h"

namespace felt::script {

namespace {

// What the code on this page keeps on the C++ stack has no destructor to
// run: a memory error may unwind through it.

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
  Frame openChild(Frame& parent, const FieldSchema& field, std::size_t fields) {
    if (!field.repeated) {
      // A message that arrives twice is merged into the first.
      pushFieldName(L_, field);
      if (lua_rawget(L_, parent.table) == LUA_TTABLE) return {lua_gettop(L_), field.message};
      lua_pop(L_, 1);
    }
    return fresh(*field.message, static_cast<int>(fields));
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
    pushFieldName(L_, field);
    if (lua_rawget(L_, frame.table) != LUA_TTABLE) {
      lua_pop(L_, 1);
      lua_createtable(L_, field.map ? 0 : 4, 0);
      pushFieldName(L_, field);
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
    pushMessageMeta(L_, cache_, schema);
    lua_setmetatable(L_, -2);
    return {lua_gettop(L_), &schema};
  }

  // The key or value of a map entry, its default when the entry lacks it.
  void pushEntryPart(const Frame& entry, const FieldSchema& part) {
    pushFieldName(L_, part);
    if (lua_rawget(L_, entry.table) != LUA_TNIL) return;
    lua_pop(L_, 1);
    if (part.message) {
      fresh(*part.message, 0);
    } else {
      pushDefaultScalar(L_, part.defaultValue);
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
        pushFieldName(L_, other);
        lua_pushnil(L_);
        lua_rawset(L_, frame.table);
      }
    }
    pushFieldName(L_, field);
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
  pushMessageMetaCache(L);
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

}  // namespace

bool pushDecoded(lua_State* L, const ProtoCodec& codec, std::string_view typeName, std::string_view bytes) {
  return decode(L, codec, typeName, bytes, false, 0);
}

bool pushUnpacked(lua_State* L, const MsgProbuf& probuf, std::uint32_t msgId, std::string_view bytes) {
  const std::optional<std::string_view> type = probuf.bodyType(msgId, bytes.size());
  return type && decode(L, probuf.codec(), *type, bytes, true, msgId);
}

}  // namespace felt::script
