#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "base/value.h"
#include "net/proto_schema.h"

namespace felt {

// Reads `bytes` as one message of `schema` straight into a table. Fields absent
// from the bytes read as their defaults: scalars as the schema default, repeated
// fields as empty lists, nested messages as tables of their own defaults.
// Repeated fields are lists 1..n, enums and 64-bit integers are integers, bytes
// are text. Malformed input gives nothing and a reason in `error`.
std::optional<Value> decodeWire(const MessageSchema& schema, std::string_view bytes, std::string& error);

// A table holding every field of `schema` at its default.
Value defaultMessage(const MessageSchema& schema);

// The value an absent field reads as.
Value defaultFieldValue(const FieldSchema& field);

}  // namespace felt
