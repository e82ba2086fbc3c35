#pragma once

// The one reader of protocol-buffer bodies. It walks a body field by field
// against its schema and hands every value to a sink, which builds the
// message in its own form: decodeWire's C++ table (proto_wire_decode.cpp) or
// the script host's Lua table, straight from the wire.
//
// A sink keeps one Frame per open message on the walk's stack and provides:
//   Frame openBody(const MessageSchema& schema);
//   // A nested message of at most `fields` fields (its bytes allow no more):
//   // for a singular field already read, the same message again (protobuf
//   // merges a message that arrives twice).
//   Frame openChild(Frame& parent, const FieldSchema& field, std::size_t fields);
//   void closeChild(Frame& parent, Frame& child, const FieldSchema& field);
//   void closeBody(Frame& body);
//   void beginList(Frame& frame, const FieldSchema& field);  // values of `field` follow
//   void integer(Frame&, const FieldSchema&, std::int64_t);
//   void number(Frame&, const FieldSchema&, double);
//   void boolean(Frame&, const FieldSchema&, bool);
//   void text(Frame&, const FieldSchema&, std::string_view);  // strings and bytes
// Only the fields on the wire are reported, in wire order; a later value of
// a singular field replaces the earlier one. Values of a repeated field
// follow its beginList and are its next elements (a nested message element,
// or a map entry, is opened after beginList too). A number a closed enum
// does not declare is not reported. A walk that fails leaves the sink's
// partial work to be dropped by its caller.
//
// The walk keeps nothing that needs a destructor, so a sink may raise a
// script error (out of memory) through it.

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include "net/proto_schema.h"

namespace felt {

namespace wire {

// Deeper nesting than this is taken as hostile input rather than a real message.
inline constexpr int kMaxDepth = 100;

enum WireType : std::uint32_t {
  kVarint = 0,
  kFixed64 = 1,
  kLengthDelimited = 2,
  kStartGroup = 3,
  kEndGroup = 4,
  kFixed32 = 5,
};

constexpr WireType wireTypeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Fixed32:
    case FieldKind::SFixed32:
    case FieldKind::Float:
      return kFixed32;
    case FieldKind::Fixed64:
    case FieldKind::SFixed64:
    case FieldKind::Double:
      return kFixed64;
    case FieldKind::String:
    case FieldKind::Bytes:
    case FieldKind::Message:
      return kLengthDelimited;
    case FieldKind::Group:
      return kStartGroup;
    default:
      return kVarint;
  }
}

constexpr bool isScalar(FieldKind kind) {
  return kind != FieldKind::String && kind != FieldKind::Bytes && kind != FieldKind::Message &&
         kind != FieldKind::Group;
}

template <class Sink>
class Walk {
  using Frame = typename Sink::Frame;

 public:
  Walk(std::string_view bytes, Sink& sink)
      : begin_(reinterpret_cast<const std::uint8_t*>(bytes.data())),
        p_(begin_),
        end_(begin_ + bytes.size()),
        sink_(sink) {}

  bool body(const MessageSchema& schema) {
    Frame frame = sink_.openBody(schema);
    if (!readMessage(schema, frame, 0, 0)) return false;
    sink_.closeBody(frame);
    return true;
  }

  // Why the walk failed: the innermost reason and the byte it stopped at.
  struct Error {
    const char* reason = nullptr;  // null: "malformed field <field>"
    std::uint32_t field = 0;
    std::size_t offset = 0;
    bool set = false;

    std::string text() const {
      if (!set) return "malformed body";
      const std::string what = reason ? std::string(reason) : "malformed field " + std::to_string(field);
      return what + " at byte " + std::to_string(offset);
    }
  };
  const Error& error() const { return error_; }

 private:
  // Reads the fields of one message up to `end_` (or its group's end).
  bool readMessage(const MessageSchema& schema, Frame& frame, int depth, std::uint32_t endGroup) {
    for (;;) {
      if (endGroup == 0 && p_ == end_) break;
      const std::uint32_t tag = readTag();
      if (tag == 0) return fail(endGroup ? "group not closed" : "bad or truncated field tag");
      const std::uint32_t number = tag >> 3;
      const auto wire = static_cast<WireType>(tag & 7);
      if (wire == kEndGroup) {
        if (endGroup != 0 && number == endGroup) break;
        return fail("unexpected end of group");
      }
      if (number == 0) return fail("field number 0");
      const FieldSchema* field = schema.byNumber(number);
      bool ok = false;
      // A field sent with another wire type is an unknown field to this
      // schema; packed and unpacked lists are both accepted.
      const bool packed = field && field->repeated && wire == kLengthDelimited && isScalar(field->kind);
      if (field == nullptr || (!packed && wire != wireTypeOf(field->kind))) {
        ok = skipField(tag, depth);
      } else {
        ok = field->repeated ? readRepeated(*field, packed, frame, depth) : readValue(*field, frame, depth);
      }
      if (!ok) return failField(number);
    }
    return true;
  }

  // The innermost reason is kept: the outer messages only add "malformed field N".
  bool fail(const char* reason) {
    if (!error_.set) error_ = Error{reason, 0, static_cast<std::size_t>(p_ - begin_), true};
    return false;
  }
  bool failField(std::uint32_t number) {
    if (!error_.set) error_ = Error{nullptr, number, static_cast<std::size_t>(p_ - begin_), true};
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
    switch (static_cast<WireType>(tag & 7)) {
      case kVarint:
        return readVarint(v64);
      case kFixed64:
        return readLittleEndian(v64);
      case kFixed32:
        return readLittleEndian(v32);
      case kLengthDelimited:
        if (!readLength(length)) return false;
        p_ += length;
        return true;
      case kStartGroup: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        const std::uint32_t number = tag >> 3;
        for (;;) {
          const std::uint32_t inner = readTag();
          if (inner == 0) return false;
          if ((inner & 7) == kEndGroup) return (inner >> 3) == number;
          if (!skipField(inner, depth + 1)) return false;
        }
      }
      default:
        return false;
    }
  }

  bool readRepeated(const FieldSchema& field, bool packed, Frame& frame, int depth) {
    sink_.beginList(frame, field);
    if (!packed) return readValue(field, frame, depth);
    std::size_t length = 0;
    if (!readLength(length)) return false;
    const std::uint8_t* outer = end_;
    end_ = p_ + length;
    while (p_ < end_) {
      if (!readScalar(field, frame)) return false;
    }
    end_ = outer;
    return true;
  }

  bool readValue(const FieldSchema& field, Frame& frame, int depth) {
    switch (field.kind) {
      case FieldKind::String:
      case FieldKind::Bytes: {
        std::size_t length = 0;
        if (!readLength(length)) return false;
        sink_.text(frame, field, std::string_view(reinterpret_cast<const char*>(p_), length));
        p_ += length;
        return true;
      }
      case FieldKind::Message: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        std::size_t length = 0;
        if (!readLength(length)) return false;
        const std::uint8_t* outer = end_;
        end_ = p_ + length;
        Frame child = sink_.openChild(frame, field, std::min(field.message->fields.size(), length / 2));
        if (!readMessage(*field.message, child, depth + 1, 0)) return false;
        end_ = outer;
        sink_.closeChild(frame, child, field);
        return true;
      }
      case FieldKind::Group: {
        if (depth >= kMaxDepth) return fail("nesting too deep");
        Frame child = sink_.openChild(frame, field, std::min(field.message->fields.size(), left() / 2));
        if (!readMessage(*field.message, child, depth + 1, field.number)) return false;
        sink_.closeChild(frame, child, field);
        return true;
      }
      default:
        return readScalar(field, frame);
    }
  }

  bool readScalar(const FieldSchema& field, Frame& frame) {
    std::uint64_t v64 = 0;
    std::uint32_t v32 = 0;
    switch (field.kind) {
      case FieldKind::Int32:
        if (!readVarint(v64)) return false;
        sink_.integer(frame, field, static_cast<std::int32_t>(v64));
        return true;
      case FieldKind::Enum:
        if (!readVarint(v64)) return false;
        if (field.takesEnumNumber(static_cast<std::int32_t>(v64)))
          sink_.integer(frame, field, static_cast<std::int32_t>(v64));
        return true;
      case FieldKind::Int64:
      case FieldKind::UInt64:
        if (!readVarint(v64)) return false;
        sink_.integer(frame, field, static_cast<std::int64_t>(v64));
        return true;
      case FieldKind::UInt32:
        if (!readVarint(v64)) return false;
        sink_.integer(frame, field, static_cast<std::uint32_t>(v64));
        return true;
      case FieldKind::SInt32:
        if (!readVarint(v64)) return false;
        v32 = static_cast<std::uint32_t>(v64);
        sink_.integer(frame, field, static_cast<std::int32_t>((v32 >> 1) ^ (~(v32 & 1) + 1)));
        return true;
      case FieldKind::SInt64:
        if (!readVarint(v64)) return false;
        sink_.integer(frame, field, static_cast<std::int64_t>((v64 >> 1) ^ (~(v64 & 1) + 1)));
        return true;
      case FieldKind::Bool:
        if (!readVarint(v64)) return false;
        sink_.boolean(frame, field, v64 != 0);
        return true;
      case FieldKind::Fixed32:
        if (!readLittleEndian(v32)) return false;
        sink_.integer(frame, field, v32);
        return true;
      case FieldKind::SFixed32:
        if (!readLittleEndian(v32)) return false;
        sink_.integer(frame, field, static_cast<std::int32_t>(v32));
        return true;
      case FieldKind::Float:
        if (!readLittleEndian(v32)) return false;
        sink_.number(frame, field, static_cast<double>(std::bit_cast<float>(v32)));
        return true;
      case FieldKind::Fixed64:
      case FieldKind::SFixed64:
        if (!readLittleEndian(v64)) return false;
        sink_.integer(frame, field, static_cast<std::int64_t>(v64));
        return true;
      case FieldKind::Double:
        if (!readLittleEndian(v64)) return false;
        sink_.number(frame, field, std::bit_cast<double>(v64));
        return true;
      default:
        return false;
    }
  }

  const std::uint8_t* begin_;
  const std::uint8_t* p_;
  const std::uint8_t* end_;
  Sink& sink_;
  Error error_;
};

}  // namespace wire

// Reads `bytes` as one message of `schema` into `sink`. Malformed input gives
// false and a reason in `error` (its text(): "malformed field 2 at byte 7").
template <class Sink>
bool walkWire(const MessageSchema& schema, std::string_view bytes, Sink& sink,
              typename wire::Walk<Sink>::Error& error) {
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    error = {"body too large", 0, 0, true};
    return false;
  }
  wire::Walk<Sink> walk(bytes, sink);
  if (walk.body(schema)) return true;
  error = walk.error();
  if (!error.set) error = {"malformed body", 0, 0, true};
  return false;
}

// The same, with the reason as text.
template <class Sink>
bool walkWire(const MessageSchema& schema, std::string_view bytes, Sink& sink, std::string& error) {
  typename wire::Walk<Sink>::Error reason;
  if (walkWire(schema, bytes, sink, reason)) return true;
  error = reason.text();
  return false;
}

}  // namespace felt
