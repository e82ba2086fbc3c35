/*
 * Turns a message table into protocol-buffer wire bytes, led by the fields of its MessageSchema.
 * encodeWire starts a WireWriter at depth 0; writeMessage goes through the fields by number and
 * hands each to writeMap, writeRepeated or writeField, and writeField comes back to writeMessage
 * for nested messages. Scalars end in writeScalar, which converts loosely typed values, such as
 * the text "12" for an integer field, and refuses what does not fit. The first failure stops the
 * whole walk, and its reason lands in one error string that every level shares.
 */
#include "net/proto_wire_encode.h"

#include <fmt/format.h>
#include <google/protobuf/wire_format_lite.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace felt {

namespace {

using Wire = google::protobuf::internal::WireFormatLite;

// Levels 0 to 99 are written and level 100 is refused, so a table that contains itself ends in an
// error instead of exhausting the stack.
constexpr int kMaxDepth = 100;

// Seven bits per byte, lowest group first, with the high bit set on every byte but the last. 300
// goes out as AC 02. Zero still takes one byte.
void putVarint(std::string& out, std::uint64_t v) {
  while (v >= 0x80) {
    out.push_back(static_cast<char>(v | 0x80));
    v >>= 7;
  }
  out.push_back(static_cast<char>(v));
}

// Shifts give the low byte first whatever the byte order of the host.
void putFixed32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putFixed64(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The field number sits above three bits of wire type: field 5, length-delimited (2), gives 5 * 8
// + 2 = 42. Widening before the shift keeps the top bits of a large number.
void putTag(std::string& out, std::uint32_t number, Wire::WireType wire) {
  putVarint(out, (static_cast<std::uint64_t>(number) << 3) | static_cast<std::uint64_t>(wire));
}

// Worded to complete "expected ..., got ..." in the error texts.
const char* kindName(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Nil:
      return "nil";
    case Value::Kind::Boolean:
      return "a boolean";
    case Value::Kind::Integer:
      return "an integer";
    case Value::Kind::Number:
      return "a number";
    case Value::Kind::Text:
      return "text";
    case Value::Kind::Table:
      return "a table";
  }
  return "a value";
}

// The whole text must be one number: "1.5x" stops before the end and gives nothing, as do empty
// text, a leading space and a value beyond the range of a double.
std::optional<double> parseNumber(const std::string& text) {
  double d = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, d);
  if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
  return d;
}

// Text is tried as an integer first, because a double would round large values: "9007199254740993"
// stays exact. Only then is it read as a double, so "1e3" gives 1000 while "1.5" gives nothing.
std::optional<std::int64_t> toInteger(const Value& v) {
  if (v.isInteger()) return v.asInteger();
  double d = 0;
  if (v.kind() == Value::Kind::Number) {
    d = v.asNumber();
  } else if (v.isText()) {
    const std::string& text = v.asText();
    std::int64_t i = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, i);
    if (ec == std::errc() && ptr == end && !text.empty()) return i;
    std::optional<double> parsed = parseNumber(text);
    if (!parsed) return std::nullopt;
    d = *parsed;
  } else {
    return std::nullopt;
  }
  // Only numbers with an exact integer value stand for an integer field.
  if (!std::isfinite(d) || d != std::floor(d) || d < -9.2233720368547758e18 || d >= 9.2233720368547758e18) {
    return std::nullopt;
  }
  // The range test has to come before this cast, which is undefined for a double outside int64.
  // The lower bound, -2^63, is itself allowed; 2^63 is not, being one past the largest int64.
  return static_cast<std::int64_t>(d);
}

std::optional<double> toDouble(const Value& v) {
  if (v.isNumber()) return v.asNumber();
  if (v.isText()) return parseNumber(v.asText());
  return std::nullopt;
}

bool fits32(std::int64_t v) {
  return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

bool fitsU32(std::int64_t v) {
  return v >= 0 && v <= std::numeric_limits<std::uint32_t>::max();
}

class WireWriter {
 public:
  explicit WireWriter(std::string& error) : error_(error) {}

  bool writeMessage(const MessageSchema& schema, const Value& message, std::string& out, int depth) {
    const Table* table = message.asTable();
    if (table == nullptr)
      return fail(schema.fullName, std::string("expected a table, got ") + kindName(message));
    if (depth >= kMaxDepth) return fail(schema.fullName, "nesting too deep (does the table contain itself?)");
    for (std::size_t index : schema.encodeOrder) {
      const FieldSchema& field = schema.fields[index];
      // What the table holds, never its defaults: a decoded table sends
      // the fields that came with it.
      const Value value = table->rawGet(field.key);
      // A superseded oneof member is skipped before its value is looked at, so a wrong type in it
      // raises no error.
      if (value.isNil() || supersededInOneof(schema, *table, field)) continue;
      bool ok = false;
      if (field.map) {
        ok = writeMap(schema, field, value, out, depth);
      } else if (field.repeated) {
        ok = writeRepeated(schema, field, value, out, depth);
      } else {
        // Only this singular case may leave out a default; list elements and map entries pass
        // false.
        ok = writeField(schema, field, value, out, depth, field.implicitPresence);
      }
      if (!ok) return false;
    }
    return true;
  }

 private:
  bool fail(const std::string& where, const std::string& reason) {
    // An earlier reason is kept, so the string must come in empty for a new one to be recorded.
    if (error_.empty()) error_ = fmt::format("{}: {}", where, reason);
    return false;
  }

  bool failField(const MessageSchema& schema, const FieldSchema& field, const Value& value,
                 const char* expected) {
    return fail(schema.fullName + "." + field.name,
                fmt::format("expected {}, got {}", expected, kindName(value)));
  }

  // Of a oneof given several members, the last in field-number order is
  // written, as a reader of all of them would keep only that one.
  static bool supersededInOneof(const MessageSchema& schema, const Table& table, const FieldSchema& field) {
    if (field.oneof < 0) return false;
    for (const FieldSchema& other : schema.fields) {
      // With members 3 and 5 both set, 3 is skipped here and 5 is written. rawGet keeps defaults
      // from counting as set.
      if (other.oneof == field.oneof && other.number > field.number && !table.rawGet(other.key).isNil())
        return true;
    }
    return false;
  }

  // A dict from key to value; each pair goes out as an entry message.
  bool writeMap(const MessageSchema& schema, const FieldSchema& field, const Value& value, std::string& out,
                int depth) {
    const Table* dict = value.asTable();
    if (dict == nullptr) return failField(schema, field, value, "a table of key = value");
    const MessageSchema& entry = *field.message;
    for (const auto& [key, item] : *dict) {
      std::string body;
      // Key and value are written even when zero. For a string to int32 map in field 4, the pair
      // "a" = 0 gives the body 0A 01 61 10 00, sent after tag 22 and length 05.
      if (!writeField(entry, entry.fields[0], key, body, depth + 1, false) ||
          !writeField(entry, entry.fields[1], item, body, depth + 1, false)) {
        return false;
      }
      putTag(out, field.number, Wire::WIRETYPE_LENGTH_DELIMITED);
      putVarint(out, body.size());
      out += body;
    }
    return true;
  }

  bool writeRepeated(const MessageSchema& schema, const FieldSchema& field, const Value& value,
                     std::string& out, int depth) {
    const Table* list = value.asTable();
    if (list == nullptr) return failField(schema, field, value, "a list");
    const std::size_t n = list->length();
    // Keys beyond 1..n would be dropped without a word.
    if (n != list->size())
      return fail(schema.fullName + "." + field.name, "expected a list 1..n, got a table with other keys");
    // An empty list leaves nothing on the wire, not even a packed record of length 0; the decoder
    // reads the absent field as an empty table.
    if (n == 0) return true;
    if (field.packed) {
      // One tag and one byte length cover all elements, so the payloads are gathered first. The
      // int32 values 1 and 300 in field 4 give 22 03 01 AC 02.
      std::string packed;
      for (std::size_t i = 1; i <= n; ++i) {
        // A zero must be written too, or the later elements would move up a place.
        if (!writeScalar(schema, field, list->get(static_cast<std::int64_t>(i)), packed, false)) return false;
      }
      putTag(out, field.number, Wire::WIRETYPE_LENGTH_DELIMITED);
      putVarint(out, packed.size());
      out += packed;
      return true;
    }
    for (std::size_t i = 1; i <= n; ++i) {
      if (!writeField(schema, field, list->get(static_cast<std::int64_t>(i)), out, depth, false))
        return false;
    }
    return true;
  }

  // Writes tag and payload of one value, be it a singular field, a list element or half of a map
  // entry. `skipDefault` acts on text and scalars only: a nested table that is present but empty
  // still goes out, with length 0.
  bool writeField(const MessageSchema& schema, const FieldSchema& field, const Value& value, std::string& out,
                  int depth, bool skipDefault) {
    switch (field.kind) {
      case FieldKind::String:
      case FieldKind::Bytes: {
        if (!value.isText() && !value.isNumber()) return failField(schema, field, value, "text");
        const std::string text = value.isText() ? value.asText() : value.toText();
        if (skipDefault && text.empty()) return true;
        putTag(out, field.number, Wire::WIRETYPE_LENGTH_DELIMITED);
        putVarint(out, text.size());
        out += text;
        return true;
      }
      case FieldKind::Message: {
        if (!value.isTable()) return failField(schema, field, value, "a table");
        // The length precedes the body, so the body is built apart and copied in once its size is
        // known.
        std::string body;
        if (!writeMessage(*field.message, value, body, depth + 1)) return false;
        putTag(out, field.number, Wire::WIRETYPE_LENGTH_DELIMITED);
        putVarint(out, body.size());
        out += body;
        return true;
      }
      case FieldKind::Group:
        if (!value.isTable()) return failField(schema, field, value, "a table");
        // A group has no length; its end tag closes it, so its fields go straight into `out`.
        putTag(out, field.number, Wire::WIRETYPE_START_GROUP);
        if (!writeMessage(*field.message, value, out, depth + 1)) return false;
        putTag(out, field.number, Wire::WIRETYPE_END_GROUP);
        return true;
      default: {
        // The payload comes before the tag so that a skipped default leaves no stray tag. Empty
        // can only mean skipped, as a written scalar has at least one byte.
        std::string scalar;
        if (!writeScalar(schema, field, value, scalar, skipDefault)) return false;
        if (scalar.empty()) return true;  // a default left out
        Wire::WireType wire = Wire::WIRETYPE_VARINT;
        if (field.kind == FieldKind::Fixed32 || field.kind == FieldKind::SFixed32 ||
            field.kind == FieldKind::Float) {
          wire = Wire::WIRETYPE_FIXED32;
        } else if (field.kind == FieldKind::Fixed64 || field.kind == FieldKind::SFixed64 ||
                   field.kind == FieldKind::Double) {
          wire = Wire::WIRETYPE_FIXED64;
        }
        putTag(out, field.number, wire);
        out += scalar;
        return true;
      }
    }
  }

  // Appends the scalar's payload (no tag); appends nothing when `skipDefault`
  // and the value is the field's zero.
  bool writeScalar(const MessageSchema& schema, const FieldSchema& field, const Value& value,
                   std::string& out, bool skipDefault) {
    switch (field.kind) {
      case FieldKind::Bool: {
        if (!value.isBoolean() && !value.isNumber()) return failField(schema, field, value, "a boolean");
        const bool b = value.isBoolean() ? value.asBool() : value.asNumber() != 0;
        if (skipDefault && !b) return true;
        putVarint(out, b ? 1 : 0);
        return true;
      }
      case FieldKind::Float:
      case FieldKind::Double: {
        std::optional<double> d = toDouble(value);
        if (!d) return failField(schema, field, value, "a number");
        if (field.kind == FieldKind::Float) {
          // The test is on the bits after narrowing: 1e-50 becomes 0 as a float and is left out,
          // while -0.0 has its sign bit set and is written.
          const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(*d));
          if (skipDefault && bits == 0) return true;
          putFixed32(out, bits);
        } else {
          const std::uint64_t bits = std::bit_cast<std::uint64_t>(*d);
          if (skipDefault && bits == 0) return true;
          putFixed64(out, bits);
        }
        return true;
      }
      default:
        break;
    }
    std::optional<std::int64_t> i = toInteger(value);
    // Enum names are tried only when the text does not read as an integer, so "3" is taken as the
    // number 3.
    if (!i && field.kind == FieldKind::Enum && value.isText()) {
      for (const auto& [name, number] : field.enumValues) {
        if (name == value.asText()) i = number;
      }
      if (!i) return fail(schema.fullName + "." + field.name, "not a value of the enum");
    }
    if (!i) return failField(schema, field, value, "an integer");
    if (field.kind == FieldKind::Enum && !field.takesEnumNumber(*i))
      return fail(schema.fullName + "." + field.name, "not a value of the enum");
    const std::int64_t v = *i;
    // The 32-bit casts further down would silently cut off high bits, so the range is settled
    // first: 5000000000 is refused for a uint32 field.
    bool fits = true;
    switch (field.kind) {
      case FieldKind::Int32:
      case FieldKind::SInt32:
      case FieldKind::SFixed32:
      case FieldKind::Enum:
        fits = fits32(v);
        break;
      case FieldKind::UInt32:
      case FieldKind::Fixed32:
        fits = fitsU32(v);
        break;
      default:
        break;  // 64-bit fields take any integer; unsigned ones read it back bit for bit
    }
    if (!fits) return fail(schema.fullName + "." + field.name, "integer out of range for the field");
    if (skipDefault && v == 0) return true;
    switch (field.kind) {
      case FieldKind::SInt32:
        // Zigzag keeps small negative numbers short: -3 becomes 5, a single byte.
        putVarint(out, Wire::ZigZagEncode32(static_cast<std::int32_t>(v)));
        break;
      case FieldKind::SInt64:
        putVarint(out, Wire::ZigZagEncode64(v));
        break;
      case FieldKind::Fixed32:
      case FieldKind::SFixed32:
        putFixed32(out, static_cast<std::uint32_t>(v));
        break;
      case FieldKind::Fixed64:
      case FieldKind::SFixed64:
        putFixed64(out, static_cast<std::uint64_t>(v));
        break;
      default:  // negative int32 and enum values go out sign-extended to ten bytes, as the wire format says
        // For -1 this gives nine FF bytes and a final 01.
        putVarint(out, static_cast<std::uint64_t>(v));
        break;
    }
    return true;
  }

  std::string& error_;
};

}  // namespace

// Bytes are appended to `out` without clearing it, and on false it may hold the fields written
// before the failure, so the caller must discard them.
bool encodeWire(const MessageSchema& schema, const Value& message, std::string& out, std::string& error) {
  WireWriter writer(error);
  return writer.writeMessage(schema, message, out, 0);
}

}  // namespace felt
