#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"
#include "net/proto_schema.h"

namespace felt {

// Reads `bytes` as one message of `schema` straight into a table that holds
// the fields on the wire; its absent fields read from the type's shared
// defaults (MessageDefaults), so a body costs in proportion to its bytes.
// `owner` keeps the schemas alive for as long as a table reads from them.
// Repeated fields are lists 1..n, maps are dicts, enums and 64-bit integers
// are integers, bytes are text. Malformed input gives nothing and a reason
// in `error`.
std::optional<Value> decodeWire(const MessageSchema& schema, const std::shared_ptr<const void>& owner,
                                std::string_view bytes, std::string& error);

// The value an absent field reads as in a table without defaults: the
// schema default, an empty table for lists, maps and nested messages, nil
// for a oneof member.
Value defaultFieldValue(const FieldSchema& field);

}  // namespace felt
