#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/value.h"

namespace felt {

struct MessageSchema;

// The field types of the wire format, as the codec reads and writes them.
enum class FieldKind {
  Int32,
  Int64,
  UInt32,
  UInt64,
  SInt32,
  SInt64,
  Fixed32,
  Fixed64,
  SFixed32,
  SFixed64,
  Bool,
  Enum,
  Float,
  Double,
  String,
  Bytes,
  Message,
  Group,
};

// One field of a registered message type, prepared once at registration so
// that decoding needs no descriptor look-ups.
struct FieldSchema {
  std::string name;
  Value key;  // `name` as a table key, built once
  std::uint32_t number = 0;
  FieldKind kind = FieldKind::Int32;
  bool repeated = false;
  bool packed = false;
  // Singular fields without presence (proto3 scalars): a default value is not
  // written, since the reader cannot tell it from an absent field.
  bool implicitPresence = false;
  Value defaultValue;                                            // scalars only
  const MessageSchema* message = nullptr;                        // Message and Group fields
  std::vector<std::pair<std::string, std::int32_t>> enumValues;  // Enum fields
};

struct MessageSchema {
  std::string fullName;
  std::vector<FieldSchema> fields;                             // declaration order
  std::vector<std::size_t> encodeOrder;                        // indices into fields, by field number
  std::vector<std::int32_t> denseIndex;                        // field number -> index into fields, -1 none
  std::unordered_map<std::uint32_t, std::size_t> sparseIndex;  // numbers beyond denseIndex
  // Every field at its default, in declaration order (entry i is field i): a
  // decoded message starts as a copy, sized once, and its fields are filled by
  // position. Message and repeated fields hold a placeholder here and get a
  // table of their own in each copy.
  Table defaults;
  std::vector<std::size_t> tableFields;  // indices of the message and repeated fields

  const FieldSchema* byNumber(std::uint32_t number) const {
    if (number < denseIndex.size()) {
      std::int32_t i = denseIndex[number];
      return i < 0 ? nullptr : &fields[static_cast<std::size_t>(i)];
    }
    auto it = sparseIndex.find(number);
    return it == sparseIndex.end() ? nullptr : &fields[it->second];
  }
};

}  // namespace felt
