#pragma once

// Message tables straight from the wire into Lua: the codec's one walk with a
// sink that builds the Lua table itself, so a Lua handler's message costs no
// C++ table and no conversion.
//
// A decoded Lua table holds the fields that came on the wire; its type's
// shared metatable (script/lua_message_meta.h) gives the rest. next and
// rawget see what the table holds.

#include <cstdint>
#include <string_view>

struct lua_State;

namespace felt {
class MsgProbuf;
class ProtoCodec;
}  // namespace felt

namespace felt::script {

// Pushes the table of `bytes` read as a `typeName` message: the same table
// ProtoCodec::decode's C++ table becomes in Lua. False, with nothing pushed
// and decode's log line, when the body does not decode or memory runs out.
bool pushDecoded(lua_State* L, const ProtoCodec& codec, std::string_view typeName, std::string_view bytes);

// Pushes the table of body `bytes` of message `msgId`, with m_msgId set:
// the same table unpackData's C++ table becomes in Lua. False, with nothing
// pushed and unpackData's log lines, when the body does not decode.
bool pushUnpacked(lua_State* L, const MsgProbuf& probuf, std::uint32_t msgId, std::string_view bytes);

}  // namespace felt::script
