// MsgProbuf, ProbufParseLib and gt.parseProbufMsg: the frame header, bodies
// by message id, the id tables, and the schema registration the modules do.

#include <limits>
#include <string>

#include "core/log.h"
#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/probuf_parse_lib.h"
#include "net/proto_codec.h"
#include "net/proto_folder.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_wire.h"
#include "script/script_context.h"

namespace felt::script {

namespace {

// Encodes and decodes protobuf message bodies for Lua, builds frame headers, and lets modules
// register their schemas. Message ids pass through argMsgId, which refuses values outside the
// unsigned 32-bit range instead of wrapping them: 4294967296 raises an error, not id 0. Packing,
// unpacking and registration use objects kept in the script context; the registration functions
// then renew ProbufParseLib.baseMsgLib, so scripts see field names that follow the current
// schemas. publishNetCodec sets up the Lua tables.
std::uint32_t argMsgId(lua_State* L, int i) {
  const std::int64_t id = argInteger(L, i);
  if (id < 0 || id > std::numeric_limits<std::uint32_t>::max()) throw ArgError(i, "message id out of range");
  return static_cast<std::uint32_t>(id);
}

void pushText(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
}

// The field-name table follows the registered schemas.
void refreshBaseMsgLib(lua_State* L) {
  lua_getglobal(L, "ProbufParseLib");
  // Without that table there is nothing to update; the fetched value is popped so that the stack
  // stays level for the caller.
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  pushValue(L, contextOf(L).parseLib.baseMsgLib());
  lua_setfield(L, -2, "baseMsgLib");
  lua_pop(L, 1);
}

int getMessageHead(lua_State* L) {
  const std::uint32_t id = argMsgId(L, 1);
  // The qualifier is required: inside this namespace the plain name means the Lua function itself.
  pushText(L, felt::getMessageHead(id, optText(L, 2, "")));
  return 1;
}

int packData(lua_State* L) {
  const std::optional<std::string> body = contextOf(L).probuf.packData(argMsgId(L, 1), argValue(L, 2));
  // No result reads as nil in Lua and stays distinct from "", which is a valid return.
  if (!body) return 0;
  pushText(L, *body);
  return 1;
}

// Straight from the wire into Lua; a body that does not decode gives the
// table the C++ unpackData gives, m_msgId and m_decodeError = true.
int unpackData(lua_State* L) {
  const std::uint32_t id = argMsgId(L, 1);
  // On success pushUnpacked has left the message table on the stack; on failure the table is built
  // here, with the id so that the caller can tell which message it was.
  if (pushUnpacked(L, contextOf(L).probuf, id, optText(L, 2, ""))) return 1;
  lua_createtable(L, 0, 2);
  lua_pushboolean(L, true);
  lua_setfield(L, -2, "m_decodeError");
  lua_pushinteger(L, id);
  lua_setfield(L, -2, "m_msgId");
  return 1;
}

int getMsgNameById(lua_State* L) {
  pushText(L, felt::getMsgNameById(argMsgId(L, 1)));
  return 1;
}

int registerProtoText(lua_State* L) {
  const bool ok = contextOf(L).codec.registerProtoText(argText(L, 1), argText(L, 2));
  refreshBaseMsgLib(L);
  lua_pushboolean(L, ok);
  return 1;
}

// A list of {name = ..., text = ...} (or a table of name = text): one batch,
// so the files may import each other.
int registerSchemas(lua_State* L) {
  const Value files = argValue(L, 1);
  if (!files.isTable()) throw ArgError(1, "list of {name = ..., text = ...} expected");
  std::vector<ProtoSource> sources;
  for (const auto& [key, entry] : *files.asTable()) {
    // In a list the key is only a position and the entry carries both texts; in the short form the
    // key is the file name, as in {["a.proto"] = text}.
    const Value name = entry.isTable() ? entry.get("name") : key;
    const Value text = entry.isTable() ? entry.get("text") : entry;
    // All entries are checked before the codec is touched, so one bad entry means that none of the
    // batch is registered.
    if (!name.isText() || !text.isText()) throw ArgError(1, "each file needs a name and a text");
    sources.push_back({name.asText(), text.asText()});
  }
  const bool ok = contextOf(L).codec.registerProtoSources(sources);
  refreshBaseMsgLib(L);
  lua_pushboolean(L, ok);
  return 1;
}

int registerProtoFolder(lua_State* L) {
  // Emptiness is tested first below, because front() and later back() need at least one character.
  const std::string folder = argText(L, 1);
  // A folder along the search paths, never a way out of them.
  if (folder.empty() || folder.front() == '/' || folder.find("..") != std::string::npos) {
    // The search for '..' is textual, so a name such as "a..b" is refused as well.
    throw ArgError(1, "a relative folder name without '..' expected");
  }
  ScriptContext& c = contextOf(L);
  const bool ok =
      felt::registerProtoFolder(c.codec, c.files, folder.back() == '/' ? folder : folder + "/", c.log);
  refreshBaseMsgLib(L);
  lua_pushboolean(L, ok);
  return 1;
}

// Fields the aid made explicit go into the Lua table; nothing it holds changes.
void fillAbsent(lua_State* L, int table, const Value& made, int depth) {
  // A value that is not a table ends the descent, and the depth limit stops it in very deep or
  // self-containing data.
  const Table* fields = made.asTable();
  if (!fields || depth > 100) return;
  // A relative index such as -1 would point elsewhere after the pushes below.
  table = lua_absindex(L, table);
  for (const auto& [key, value] : *fields) {
    pushValue(L, key);
    // The raw lookup consumes this copy; the first key stays for lua_rawset or is popped at the
    // end.
    lua_pushvalue(L, -1);
    const int kind = lua_rawget(L, table);
    if (kind == LUA_TNIL) {
      lua_pop(L, 1);
      pushValue(L, value);
      lua_rawset(L, table);
    } else {
      // With {a = {x = 1}} in Lua and {a = {x = 1, y = 0}} made by the aid, only a.y is added.
      if (kind == LUA_TTABLE) fillAbsent(L, -1, value, depth + 1);
      lua_pop(L, 2);
    }
  }
}

int parseProbufMsg(lua_State* L) {
  if (!lua_istable(L, 1)) throw ArgError(1, "message table expected");
  // The conversion gives a C++ value apart from the Lua table, so the fields the aid adds there
  // have to be carried back by fillAbsent.
  const Value message = argValue(L, 1);
  contextOf(L).parseLib.parseProbufMsg(message, optText(L, 2, ""));
  fillAbsent(L, 1, message, 0);
  return 0;
}

Value idTable() {
  Value byName = Value::table();
  for (const MsgIdRow& row : msgIdRows())
    byName.set(std::string(row.name), static_cast<std::int64_t>(row.id));
  return byName;
}

Value nameTable() {
  Value byId = Value::table();
  for (const MsgIdRow& row : msgIdRows()) byId.set(static_cast<std::int64_t>(row.id), std::string(row.name));
  return byId;
}

const Binding kMsgProbuf[] = {
    {"getMessageHead", getMessageHead, "(msgId: integer, bodyData: string): string",
     "The 28-byte frame header for the message id and the encoded body (only its length is used)."},
    {"packData", packData, "(m_msgId: integer, message: table): string?",
     "The body encoded under the id's type name; \"\" for an id without a name; nil (and one log line naming "
     "the field) when the table does not fit its schema."},
    {"unpackData", unpackData, "(m_msgId: integer, message: string): table",
     "The decoded message table with m_msgId set; an undecodable body gives m_msgId and m_decodeError = "
     "true."},
    {"getMsgNameById", getMsgNameById, "(msgId: integer): string", "The type name, or \"unknownMsg\"."},
    {"registerProtoText", registerProtoText, "(fileName: string, text: string): boolean",
     "Registers one .proto file; a later schema for a type replaces the earlier one, the same file again "
     "changes nothing."},
    {"registerSchemas", registerSchemas, "(files: {name: string, text: string}[]): boolean",
     "Registers .proto files as one batch, imports first; a later schema for a type replaces the earlier "
     "one, the same set again changes nothing."},
    {"registerProtoFolder", registerProtoFolder, "(folder: string): boolean",
     "Registers every .proto file of a folder found along the search paths (updated modules first)."},
};

const Binding kGtParse[] = {
    {"parseProbufMsg", parseProbufMsg, "(msgTbl: table, msgBodyName: string)",
     "Debug aid: makes every schema field of the message explicit (only with debugMode or file logging)."},
};

}  // namespace

void publishNetCodec(lua_State* L) {
  publishFunctions(L, "MsgProbuf", kMsgProbuf);
  // Both id tables are built once here and registrations do not renew them, unlike baseMsgLib.
  publishValue(L, "MsgProbuf", "MsgId", idTable(), "Message type name -> message id.");
  publishValue(L, "MsgProbuf", "MsgName", nameTable(), "Message id -> message type name.");
  publishValue(L, "ProbufParseLib", "baseMsgLib", contextOf(L).parseLib.baseMsgLib(),
               "Message type name -> its field names with their ordinals; follows every registration.");
  publishFunctions(L, "gt", kGtParse);
}

}  // namespace felt::script
