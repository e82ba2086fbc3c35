#pragma once

// The metatable a decoded message's Lua table reads its absent fields from:
// one per message type, shared by every message of it, built from the
// schema once and holding only Lua data, so a table keeps working after its
// schemas are replaced. An absent scalar reads as its default, an absent
// nested message, list or map as a fresh table stored on first read, an
// absent oneof member as nil; pairs walks every field in declaration order,
// then the other keys, and stores nothing.

struct lua_State;

namespace felt {
class TableDefaults;
class Value;
struct FieldSchema;
struct MessageSchema;
}  // namespace felt

namespace felt::script {

// Pushes the table of metatables by schema address, made anew once the
// schemas it was built from may have moved.
void pushMessageMetaCache(lua_State* L);

// Pushes the metatable of `schema` from the cache at stack index `cache`,
// building it (and those of the types it holds) when missing.
void pushMessageMeta(lua_State* L, int cache, const MessageSchema& schema);

// Gives the table on top of the stack the metatable of a decoded message
// whose C++ table reads from `defaults`; other defaults change nothing.
void setMessageMetatable(lua_State* L, const TableDefaults& defaults);

// A field's name, and a scalar default (nil for a table value).
void pushFieldName(lua_State* L, const FieldSchema& field);
void pushDefaultScalar(lua_State* L, const Value& value);

}  // namespace felt::script
