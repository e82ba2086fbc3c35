#include "net/proto_wire_decode.h"

#include <fmt/format.h>
#include <google/protobuf/io/coded_stream.h>
#include <google/protobuf/wire_format_lite.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <vector>

namespace felt {

namespace {

namespace pb = google::protobuf;
using Wire = pb::internal::WireFormatLite;

// Deeper nesting than this is taken as hostile input rather than a real message.
constexpr int kMaxDepth = 100;
// Room a list of unpacked elements starts with.
constexpr std::size_t kListStart = 4;

Wire::WireType wireTypeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Fixed32:
    case FieldKind::SFixed32:
    case FieldKind::Float:
      return Wire::WIRETYPE_FIXED32;
    case FieldKind::Fixed64:
    case FieldKind::SFixed64:
    case FieldKind::Double:
      return Wire::WIRETYPE_FIXED64;
    case FieldKind::String:
    case FieldKind::Bytes:
    case FieldKind::Message:
      return Wire::WIRETYPE_LENGTH_DELIMITED;
    case FieldKind::Group:
      return Wire::WIRETYPE_START_GROUP;
    default:
      return Wire::WIRETYPE_VARINT;
  }
}

bool isScalar(FieldKind kind) {
  return kind != FieldKind::String && kind != FieldKind::Bytes && kind != FieldKind::Message &&
         kind != FieldKind::Group;
}

// A fresh table laid out like the schema's defaults (entry i is field i),
// with room for `spare` more keys.
TablePtr freshTable(const MessageSchema& schema, std::size_t spare) {
  return std::make_shared<Table>(schema.defaults, spare);
}

// An empty table with room for every field of `schema` and `spare` more keys.
TablePtr emptyTable(const MessageSchema& schema, std::size_t spare) {
  auto table = std::make_shared<Table>();
  table->reserve(schema.fields.size() + spare);
  return table;
}

// Absent nested messages expand into default tables; a type already being
// expanded on the current path gives an empty table, so recursive schemas end.
Value defaultMessageOnPath(const MessageSchema& schema, std::vector<const MessageSchema*>& path);

Value defaultFieldOnPath(const FieldSchema& field, std::vector<const MessageSchema*>& path) {
  if (field.repeated) return Value::table();
  if (field.message) {
    if (std::find(path.begin(), path.end(), field.message) != path.end()) return Value::table();
    return defaultMessageOnPath(*field.message, path);
  }
  return field.defaultValue;
}

Value defaultMessageOnPath(const MessageSchema& schema, std::vector<const MessageSchema*>& path) {
  path.push_back(&schema);
  TablePtr table = freshTable(schema, 0);
  for (std::size_t i : schema.tableFields) table->replaceAt(i, defaultFieldOnPath(schema.fields[i], path));
  path.pop_back();
  return Value(std::move(table));
}

// Elements of a packed run of `bytes`: one per byte that ends a varint, or
// one per fixed-size word.
std::size_t packedCount(FieldKind kind, const std::uint8_t* bytes, std::size_t size) {
  switch (wireTypeOf(kind)) {
    case Wire::WIRETYPE_FIXED32:
      return size / 4;
    case Wire::WIRETYPE_FIXED64:
      return size / 8;
    default:
      return static_cast<std::size_t>(
          std::count_if(bytes, bytes + size, [](std::uint8_t b) { return b < 0x80; }));
  }
}

class WireReader {
 public:
  explicit WireReader(std::string_view bytes)
      : in_(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<int>(bytes.size())) {
    in_.PushLimit(static_cast<int>(bytes.size()));
  }

  // Reads the fields of one message into `out`, an empty table with room for
  // every field, laid out like the schema's defaults (entry i is field i).
  // Fields arrive mostly in declaration order: each is appended after the
  // defaults of the fields it skipped, and one arriving out of order replaces
  // its entry in place, so no key is looked up.
  bool readMessage(const MessageSchema& schema, Table& out, int depth, std::uint32_t endGroup) {
    std::size_t laid = 0;  // fields 0..laid-1 have their entries
    auto place = [&](std::size_t slot, Value value) {
      for (; laid < slot; ++laid) out.insertNew(schema.fields[laid].key, schema.defaults.valueAt(laid));
      if (slot < laid) {
        out.replaceAt(slot, std::move(value));
      } else {
        out.insertNew(schema.fields[slot].key, std::move(value));
        laid = slot + 1;
      }
    };
    // The elements of a repeated field arrive together, so the list last
    // written to is kept at hand.
    const FieldSchema* listField = nullptr;
    Table* list = nullptr;
    for (;;) {
      if (endGroup == 0 && in_.BytesUntilLimit() == 0) break;
      const std::uint32_t tag = in_.ReadTag();
      if (tag == 0) return fail(endGroup ? "group not closed" : "bad or truncated field tag");
      const std::uint32_t number = Wire::GetTagFieldNumber(tag);
      const Wire::WireType wire = Wire::GetTagWireType(tag);
      if (wire == Wire::WIRETYPE_END_GROUP) {
        if (endGroup != 0 && number == endGroup) break;
        return fail("unexpected end of group");
      }
      if (number == 0) return fail("field number 0");
      const FieldSchema* field = schema.byNumber(number);
      bool ok = false;
      if (field == nullptr) {
        ok = Wire::SkipField(&in_, tag);
      } else if (field->repeated) {
        if (field != listField) {
          const auto slot = static_cast<std::size_t>(field - schema.fields.data());
          // Until its first element arrives a list field holds a placeholder.
          if (slot >= laid || !out.valueAt(slot).isTable()) {
            Value fresh = Value::table();
            // Most lists are short; room for a few saves the first regrowths.
            fresh.asTable()->reserve(kListStart);
            place(slot, std::move(fresh));
          }
          listField = field;
          list = out.valueAt(slot).asTable();
        }
        ok = readRepeated(*field, wire, tag, *list, depth);
      } else {
        Value value;
        ok = readSingle(*field, wire, tag, value, depth);
        if (ok && !value.isNil())
          place(static_cast<std::size_t>(field - schema.fields.data()), std::move(value));
      }
      if (!ok) return fail("malformed field " + std::to_string(number));
    }
    for (; laid < schema.fields.size(); ++laid)
      out.insertNew(schema.fields[laid].key, schema.defaults.valueAt(laid));
    for (std::size_t i : schema.tableFields) {
      if (!out.valueAt(i).isTable()) {
        std::vector<const MessageSchema*> path;
        out.replaceAt(i, defaultFieldOnPath(schema.fields[i], path));
      }
    }
    return true;
  }

  const std::string& error() const { return error_; }

 private:
  bool fail(std::string reason) {
    if (error_.empty()) error_ = fmt::format("{} at byte {}", reason, in_.CurrentPosition());
    return false;
  }

  bool readSingle(const FieldSchema& field, Wire::WireType wire, std::uint32_t tag, Value& slot, int depth) {
    // A field sent with another wire type is an unknown field to this schema.
    if (wire != wireTypeOf(field.kind)) return Wire::SkipField(&in_, tag);
    return readValue(field, slot, depth);
  }

  bool readRepeated(const FieldSchema& field, Wire::WireType wire, std::uint32_t tag, Table& list,
                    int depth) {
    // Packed and unpacked encodings are both accepted, whatever the schema says.
    if (wire == Wire::WIRETYPE_LENGTH_DELIMITED && isScalar(field.kind)) {
      int limit = 0;
      if (!pushLength(limit)) return false;
      const void* data = nullptr;
      int size = 0;
      if (in_.GetDirectBufferPointer(&data, &size)) {
        size = std::min(size, in_.BytesUntilLimit());
        list.reserve(list.size() + packedCount(field.kind, static_cast<const std::uint8_t*>(data),
                                               static_cast<std::size_t>(size)));
      }
      while (in_.BytesUntilLimit() > 0) {
        Value item;
        if (!readScalar(field.kind, item)) return false;
        list.append(std::move(item));
      }
      in_.PopLimit(limit);
      return true;
    }
    if (wire != wireTypeOf(field.kind)) return Wire::SkipField(&in_, tag);
    Value item;
    if (!readValue(field, item, depth)) return false;
    list.append(std::move(item));
    return true;
  }

  // Reads a length prefix and limits reading to it; a length running past the
  // enclosing limit is truncation, not a shorter field.
  bool pushLength(int& limit) {
    std::uint32_t length = 0;
    if (!in_.ReadVarint32(&length)) return false;
    if (length > static_cast<std::uint32_t>(in_.BytesUntilLimit())) return false;
    limit = in_.PushLimit(static_cast<int>(length));
    return true;
  }

  bool readValue(const FieldSchema& field, Value& out, int depth) {
    switch (field.kind) {
      case FieldKind::String:
      case FieldKind::Bytes: {
        std::uint32_t length = 0;
        if (!in_.ReadVarint32(&length)) return false;
        if (length > static_cast<std::uint32_t>(in_.BytesUntilLimit())) return false;
        std::string text;
        if (!in_.ReadString(&text, static_cast<int>(length))) return false;
        out = Value(std::move(text));
        return true;
      }
      case FieldKind::Message: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        int limit = 0;
        if (!pushLength(limit)) return false;
        Value child(emptyTable(*field.message, 0));
        if (!readMessage(*field.message, *child.asTable(), depth + 1, 0)) return false;
        in_.PopLimit(limit);
        out = std::move(child);
        return true;
      }
      case FieldKind::Group: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        Value child(emptyTable(*field.message, 0));
        if (!readMessage(*field.message, *child.asTable(), depth + 1, field.number)) return false;
        out = std::move(child);
        return true;
      }
      default:
        return readScalar(field.kind, out);
    }
  }

  bool readScalar(FieldKind kind, Value& out) {
    std::uint64_t v64 = 0;
    std::uint32_t v32 = 0;
    switch (kind) {
      case FieldKind::Int32:
      case FieldKind::Enum:
        if (!in_.ReadVarint64(&v64)) return false;
        out = Value(static_cast<std::int64_t>(static_cast<std::int32_t>(v64)));
        return true;
      case FieldKind::Int64:
      case FieldKind::UInt64:
        if (!in_.ReadVarint64(&v64)) return false;
        out = Value(static_cast<std::int64_t>(v64));
        return true;
      case FieldKind::UInt32:
        if (!in_.ReadVarint32(&v32)) return false;
        out = Value(static_cast<std::int64_t>(v32));
        return true;
      case FieldKind::SInt32:
        if (!in_.ReadVarint32(&v32)) return false;
        out = Value(static_cast<std::int64_t>(Wire::ZigZagDecode32(v32)));
        return true;
      case FieldKind::SInt64:
        if (!in_.ReadVarint64(&v64)) return false;
        out = Value(static_cast<std::int64_t>(Wire::ZigZagDecode64(v64)));
        return true;
      case FieldKind::Bool:
        if (!in_.ReadVarint64(&v64)) return false;
        out = Value(v64 != 0);
        return true;
      case FieldKind::Fixed32:
        if (!in_.ReadLittleEndian32(&v32)) return false;
        out = Value(static_cast<std::int64_t>(v32));
        return true;
      case FieldKind::SFixed32:
        if (!in_.ReadLittleEndian32(&v32)) return false;
        out = Value(static_cast<std::int64_t>(static_cast<std::int32_t>(v32)));
        return true;
      case FieldKind::Float:
        if (!in_.ReadLittleEndian32(&v32)) return false;
        out = Value(static_cast<double>(std::bit_cast<float>(v32)));
        return true;
      case FieldKind::Fixed64:
      case FieldKind::SFixed64:
        if (!in_.ReadLittleEndian64(&v64)) return false;
        out = Value(static_cast<std::int64_t>(v64));
        return true;
      case FieldKind::Double:
        if (!in_.ReadLittleEndian64(&v64)) return false;
        out = Value(std::bit_cast<double>(v64));
        return true;
      default:
        return false;
    }
  }

  pb::io::CodedInputStream in_;
  std::string error_;
};

}  // namespace

std::optional<Value> decodeWire(const MessageSchema& schema, std::string_view bytes, std::string& error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = "body too large";
    return std::nullopt;
  }
  WireReader reader(bytes);
  // Room for one more key: the socket adds the message id to every body.
  Value table(emptyTable(schema, 1));
  if (!reader.readMessage(schema, *table.asTable(), 0, 0)) {
    error = reader.error().empty() ? "malformed body" : reader.error();
    return std::nullopt;
  }
  return table;
}

Value defaultMessage(const MessageSchema& schema) {
  std::vector<const MessageSchema*> path;
  return defaultMessageOnPath(schema, path);
}

Value defaultFieldValue(const FieldSchema& field) {
  std::vector<const MessageSchema*> path;
  return defaultFieldOnPath(field, path);
}

}  // namespace felt
