#include "script/lua_wire.h"

#include "net/decode_into.h"
#include "net/msg_probuf.h"
#include "net/proto_wire_decode.h"
#include "script/lua_bind.h"

namespace felt::script {

namespace {

// Builds the message on the Lua stack: each open message's table, with the
// list being filled just above it. Keys are set with the schema's own text,
// whose address Lua's string cache knows after the first message.
class LuaTableSink {
 public:
  struct Frame {
    int table;
    // The list the last values went to: the elements of a repeated field
    // arrive together.
    const FieldSchema* listField = nullptr;
    int list = 0;
    lua_Integer length = 0;
  };

  explicit LuaTableSink(lua_State* L) : L_(L) {}

  Frame openBody(const MessageSchema& schema) {
    // Room for one more key: m_msgId.
    lua_createtable(L_, 0, static_cast<int>(schema.fields.size()) + 1);
    return {lua_gettop(L_)};
  }
  Frame openChild(Frame&, const FieldSchema& field) {
    lua_createtable(L_, 0, static_cast<int>(field.message->fields.size()));
    return {lua_gettop(L_)};
  }
  void closeChild(Frame& parent, Frame& child, const FieldSchema& field) {
    lua_settop(L_, child.table);
    set(parent, field);
  }
  void closeBody(Frame& body) { lua_settop(L_, body.table); }

  void absent(Frame& frame, const FieldSchema& field) {
    if (field.repeated) {
      lua_createtable(L_, 0, 0);
    } else if (field.message) {
      pushValue(L_, defaultFieldValue(field));
    } else {
      pushValue(L_, field.defaultValue);
    }
    lua_setfield(L_, frame.table, field.name.c_str());
  }

  void beginList(Frame& frame, const FieldSchema& field) {
    if (frame.listField == &field) return;
    lua_settop(L_, frame.table);
    if (lua_getfield(L_, frame.table, field.name.c_str()) != LUA_TTABLE) {
      lua_pop(L_, 1);
      lua_createtable(L_, 4, 0);
      lua_pushvalue(L_, -1);
      lua_setfield(L_, frame.table, field.name.c_str());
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
  // Stores the value on top as the field of the frame's message, or as the
  // next element of its list.
  void set(Frame& frame, const FieldSchema& field) {
    if (field.repeated) {
      lua_rawseti(L_, frame.list, ++frame.length);
    } else {
      lua_setfield(L_, frame.table, field.name.c_str());
    }
  }

  lua_State* L_;
};

}  // namespace

bool pushDecoded(lua_State* L, const ProtoCodec& codec, std::string_view typeName, std::string_view bytes) {
  const int base = lua_gettop(L);
  // Each open message holds its table and a list.
  if (!lua_checkstack(L, 2 * wire::kMaxDepth + 8)) return false;
  LuaTableSink sink(L);
  if (decodeInto(codec, typeName, bytes, sink)) return true;
  lua_settop(L, base);
  return false;
}

bool pushUnpacked(lua_State* L, const MsgProbuf& probuf, std::uint32_t msgId, std::string_view bytes) {
  const std::optional<std::string_view> type = probuf.bodyType(msgId, bytes.size());
  if (!type || !pushDecoded(L, probuf.codec(), *type, bytes)) return false;
  lua_pushinteger(L, static_cast<lua_Integer>(msgId));
  lua_setfield(L, -2, "m_msgId");
  return true;
}

}  // namespace felt::script
