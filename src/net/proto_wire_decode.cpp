#include "net/proto_wire_decode.h"

#include <fmt/format.h>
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

// Reads straight from the body bytes: fields are bounded by `end_`, the end
// of the innermost length-delimited message being read.
class WireReader {
 public:
  explicit WireReader(std::string_view bytes)
      : begin_(reinterpret_cast<const std::uint8_t*>(bytes.data())),
        p_(begin_),
        end_(begin_ + bytes.size()) {}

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
      if (endGroup == 0 && p_ == end_) break;
      const std::uint32_t tag = readTag();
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
        ok = skipField(tag, depth);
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
    if (error_.empty()) error_ = fmt::format("{} at byte {}", reason, p_ - begin_);
    return false;
  }

  std::size_t left() const { return static_cast<std::size_t>(end_ - p_); }

  bool readVarint(std::uint64_t& out) {
    if (p_ < end_ && *p_ < 0x80) {
      out = *p_++;
      return true;
    }
    std::uint64_t v = 0;
    for (unsigned shift = 0; shift < 64 && p_ < end_; shift += 7) {
      const std::uint8_t b = *p_++;
      v |= static_cast<std::uint64_t>(b & 0x7f) << shift;
      if (b < 0x80) {
        out = v;
        return true;
      }
    }
    return false;
  }

  // 0 for a missing, malformed or out-of-range tag, which no field has.
  std::uint32_t readTag() {
    std::uint64_t tag = 0;
    if (!readVarint(tag) || tag > UINT32_MAX) return 0;
    return static_cast<std::uint32_t>(tag);
  }

  template <typename T>
  bool readLittleEndian(T& out) {
    if (left() < sizeof(T)) return false;
    T v = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(p_[i]) << (8 * i);
    p_ += sizeof(T);
    out = v;
    return true;
  }

  // A length prefix running past the enclosing message is truncation, not a
  // shorter field.
  bool readLength(std::size_t& length) {
    std::uint64_t n = 0;
    if (!readVarint(n) || n > left()) return false;
    length = static_cast<std::size_t>(n);
    return true;
  }

  bool skipField(std::uint32_t tag, int depth) {
    std::uint64_t v64 = 0;
    std::uint32_t v32 = 0;
    std::size_t length = 0;
    switch (Wire::GetTagWireType(tag)) {
      case Wire::WIRETYPE_VARINT:
        return readVarint(v64);
      case Wire::WIRETYPE_FIXED64:
        return readLittleEndian(v64);
      case Wire::WIRETYPE_FIXED32:
        return readLittleEndian(v32);
      case Wire::WIRETYPE_LENGTH_DELIMITED:
        if (!readLength(length)) return false;
        p_ += length;
        return true;
      case Wire::WIRETYPE_START_GROUP: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        const std::uint32_t number = Wire::GetTagFieldNumber(tag);
        for (;;) {
          const std::uint32_t inner = readTag();
          if (inner == 0) return false;
          if (Wire::GetTagWireType(inner) == Wire::WIRETYPE_END_GROUP)
            return static_cast<std::uint32_t>(Wire::GetTagFieldNumber(inner)) == number;
          if (!skipField(inner, depth + 1)) return false;
        }
      }
      default:
        return false;
    }
  }

  bool readSingle(const FieldSchema& field, Wire::WireType wire, std::uint32_t tag, Value& slot, int depth) {
    // A field sent with another wire type is an unknown field to this schema.
    if (wire != wireTypeOf(field.kind)) return skipField(tag, depth);
    return readValue(field, slot, depth);
  }

  bool readRepeated(const FieldSchema& field, Wire::WireType wire, std::uint32_t tag, Table& list,
                    int depth) {
    // Packed and unpacked encodings are both accepted, whatever the schema says.
    if (wire == Wire::WIRETYPE_LENGTH_DELIMITED && isScalar(field.kind)) {
      std::size_t length = 0;
      if (!readLength(length)) return false;
      const std::uint8_t* outer = end_;
      end_ = p_ + length;
      list.reserve(list.size() + packedCount(field.kind, p_, length));
      while (p_ < end_) {
        Value item;
        if (!readScalar(field.kind, item)) return false;
        list.append(std::move(item));
      }
      end_ = outer;
      return true;
    }
    if (wire != wireTypeOf(field.kind)) return skipField(tag, depth);
    Value item;
    if (!readValue(field, item, depth)) return false;
    list.append(std::move(item));
    return true;
  }

  bool readValue(const FieldSchema& field, Value& out, int depth) {
    switch (field.kind) {
      case FieldKind::String:
      case FieldKind::Bytes: {
        std::size_t length = 0;
        if (!readLength(length)) return false;
        out = Value(std::string(reinterpret_cast<const char*>(p_), length));
        p_ += length;
        return true;
      }
      case FieldKind::Message: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        std::size_t length = 0;
        if (!readLength(length)) return false;
        const std::uint8_t* outer = end_;
        end_ = p_ + length;
        Value child(emptyTable(*field.message, 0));
        if (!readMessage(*field.message, *child.asTable(), depth + 1, 0)) return false;
        end_ = outer;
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
        if (!readVarint(v64)) return false;
        out = Value(static_cast<std::int64_t>(static_cast<std::int32_t>(v64)));
        return true;
      case FieldKind::Int64:
      case FieldKind::UInt64:
        if (!readVarint(v64)) return false;
        out = Value(static_cast<std::int64_t>(v64));
        return true;
      case FieldKind::UInt32:
        if (!readVarint(v64)) return false;
        out = Value(static_cast<std::int64_t>(static_cast<std::uint32_t>(v64)));
        return true;
      case FieldKind::SInt32:
        if (!readVarint(v64)) return false;
        out = Value(static_cast<std::int64_t>(Wire::ZigZagDecode32(static_cast<std::uint32_t>(v64))));
        return true;
      case FieldKind::SInt64:
        if (!readVarint(v64)) return false;
        out = Value(static_cast<std::int64_t>(Wire::ZigZagDecode64(v64)));
        return true;
      case FieldKind::Bool:
        if (!readVarint(v64)) return false;
        out = Value(v64 != 0);
        return true;
      case FieldKind::Fixed32:
        if (!readLittleEndian(v32)) return false;
        out = Value(static_cast<std::int64_t>(v32));
        return true;
      case FieldKind::SFixed32:
        if (!readLittleEndian(v32)) return false;
        out = Value(static_cast<std::int64_t>(static_cast<std::int32_t>(v32)));
        return true;
      case FieldKind::Float:
        if (!readLittleEndian(v32)) return false;
        out = Value(static_cast<double>(std::bit_cast<float>(v32)));
        return true;
      case FieldKind::Fixed64:
      case FieldKind::SFixed64:
        if (!readLittleEndian(v64)) return false;
        out = Value(static_cast<std::int64_t>(v64));
        return true;
      case FieldKind::Double:
        if (!readLittleEndian(v64)) return false;
        out = Value(std::bit_cast<double>(v64));
        return true;
      default:
        return false;
    }
  }

  const std::uint8_t* begin_;
  const std::uint8_t* p_;
  const std::uint8_t* end_;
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
