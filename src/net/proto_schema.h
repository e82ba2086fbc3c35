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
  // A closed (proto2) enum takes only its declared numbers: another number
  // read leaves the field at its default, and one given is refused.
  bool closedEnum = false;
  // The members of one oneof share an index (-1: no oneof). Only the last
  // member set is kept; the others read nil.
  int oneof = -1;
  // A map: a repeated entry message whose fields 1 and 2 are key and value.
  // Its table is a dict from key to value.
  bool map = false;

  bool takesEnumNumber(std::int64_t number) const {
    if (!closedEnum) return true;
    for (const auto& value : enumValues) {
      if (value.second == number) return true;
    }
    return false;
  }
};

// The defaults a decoded table of one type reads its absent fields from:
// scalars their schema default, lists and maps a fresh empty table, nested
// messages a fresh table with their own type's defaults, other oneof
// members nil. One per type, shared by every message of it.
class MessageDefaults final : public TableDefaults {
 public:
  explicit MessageDefaults(const MessageSchema& schema) : schema_(schema) {}
  Value absent(const Value& key, const std::shared_ptr<const TableDefaults>& self) const override;
  const MessageSchema& schema() const { return schema_; }

 private:
  const MessageSchema& schema_;
};

struct MessageSchema {
  std::string fullName;
  std::vector<FieldSchema> fields;                             // declaration order
  std::vector<std::size_t> encodeOrder;                        // indices into fields, by field number
  std::vector<std::int32_t> denseIndex;                        // field number -> index into fields, -1 none
  std::unordered_map<std::uint32_t, std::size_t> sparseIndex;  // numbers beyond denseIndex
  std::unordered_map<std::string, std::size_t> nameIndex;      // field name -> index into fields
  MessageDefaults defaults{*this};

  const FieldSchema* byNumber(std::uint32_t number) const {
    if (number < denseIndex.size()) {
      std::int32_t i = denseIndex[number];
      return i < 0 ? nullptr : &fields[static_cast<std::size_t>(i)];
    }
    auto it = sparseIndex.find(number);
    return it == sparseIndex.end() ? nullptr : &fields[it->second];
  }
  const FieldSchema* byName(const Value& key) const {
    if (!key.isText()) return nullptr;
    auto it = nameIndex.find(key.asText());
    return it == nameIndex.end() ? nullptr : &fields[it->second];
  }
};

}  // namespace felt
