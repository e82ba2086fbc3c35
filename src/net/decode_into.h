#pragma once

// The codec's decode for a sink of the caller's (see net/proto_wire_walk.h):
// the same walk, the same refusals and the same log lines, so a reader that
// builds its own form of a message (the script host's Lua table) behaves
// exactly as the C++ table builder does.

#include <string>
#include <string_view>

#include "net/proto_codec.h"
#include "net/proto_wire_walk.h"

namespace felt {

// True when `bytes` decoded into `sink`; false, with decode's log line, for
// an unknown type or a body that does not decode.
template <class Sink>
bool decodeInto(const ProtoCodec& codec, std::string_view typeName, std::string_view bytes, Sink& sink) {
  const MessageSchema* schema = codec.bodySchema(typeName, bytes.size());
  if (schema == nullptr) return false;
  std::string error;
  if (walkWire(*schema, bytes, sink, error)) return true;
  codec.logUndecodable(typeName, error, bytes.size());
  return false;
}

}  // namespace felt
