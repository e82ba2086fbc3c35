#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/line_sink.h"
#include "base/value.h"

namespace felt {

class ProtoCodec;

// The fixed frame header in front of every body, all fields little-endian.
inline constexpr std::size_t kMessageHeadSize = 28;
inline constexpr std::uint32_t kMessageCheckCode = 0x88;
// Largest frame (header included) a peer may announce. The size field comes
// from outside, so it is checked before anything is allocated for the body.
inline constexpr std::uint32_t kDefaultMaxFrameSize = 16u * 1024u * 1024u;

struct MessageHead {
  std::uint32_t CheckCode = 0;
  std::uint32_t dwMsgID = 0;
  std::uint32_t dwSize = 0;  // header included
  std::uint32_t dwPacketNo = 0;
  std::uint64_t u64TargetID = 0;
  std::uint32_t dwUserData = 0;

  std::uint32_t bodySize() const { return dwSize - static_cast<std::uint32_t>(kMessageHeadSize); }
};

enum class HeadStatus {
  Ok,
  Incomplete,      // fewer than 28 bytes were given
  SizeBelowHead,   // dwSize < 28: no frame can be that short
  SizeAboveLimit,  // dwSize over the configured limit
};

struct HeadRead {
  HeadStatus status = HeadStatus::Incomplete;
  MessageHead head;

  bool ok() const { return status == HeadStatus::Ok; }
};

// The 28-byte header for `msgId` and the encoded body; only the body's length is used.
std::string getMessageHead(std::uint32_t msgId, std::string_view bodyData);

// Reads the header at the start of `bytes`. The check code is read but never
// compared. A size field outside [28, maxFrameSize] is a protocol error: the
// connection cannot find the next frame boundary any more.
HeadRead readMessageHead(std::string_view bytes, std::uint32_t maxFrameSize = kDefaultMaxFrameSize);

// A one-line description of a failed header read, for the log.
std::string describeHeadRead(const HeadRead& read, std::uint32_t maxFrameSize = kDefaultMaxFrameSize);

// Encodes and decodes bodies by message id, through the type names of the id table.
class MsgProbuf {
 public:
  MsgProbuf(const ProtoCodec& codec, LineSink& log);

  std::string getMessageHead(std::uint32_t msgId, std::string_view bodyData) const {
    return felt::getMessageHead(msgId, bodyData);
  }

  // The encoded body of `message` under the type name of `m_msgId`. An id
  // without a name gives the empty body (the frame still goes out, size 28).
  // A table that does not fit its schema, or a type that was never registered,
  // gives nothing and one log line: sending a half-built request is worse than
  // sending none.
  std::optional<std::string> packData(std::uint32_t m_msgId, const Value& message) const;

  // The decoded message table with `m_msgId` set. A body that does not decode
  // (or an id without a schema) gives a table holding only `m_msgId` and
  // `m_decodeError` = true, and one log line.
  Value unpackData(std::uint32_t m_msgId, std::string_view message) const;
  // unpackData in parts, for readers that build a message of their own from
  // the wire (with ProtoCodec::bodySchema and walkWire): the type name of
  // `m_msgId`, or nothing with unpackData's log line; and the codec.
  std::optional<std::string_view> bodyType(std::uint32_t m_msgId, std::size_t bodySize) const;
  const ProtoCodec& codec() const { return codec_; }

 private:
  const ProtoCodec& codec_;
  LineSink& log_;
};

}  // namespace felt
