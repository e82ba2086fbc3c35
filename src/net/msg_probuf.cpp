/*
 * Writes and reads the fixed header that precedes each message body, byte by byte, so the result
 * doesn't depend on the machine's byte order. Reading judges only the length and the size field,
 * and it reports a status that describeHeadRead turns into a log line.
 */
#include "net/msg_probuf.h"

#include <fmt/format.h>

namespace felt {

namespace {

// Lowest byte first: 0x88 comes out as 88 00 00 00.
void putLe32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// The caller must ensure that offset + 4 lies within `bytes`; readMessageHead does so with its
// length check.
std::uint32_t getLe32(std::string_view bytes, std::size_t offset) {
  std::uint32_t v = 0;
  // Goes from the highest byte down. The unsigned char cast stops a byte such as 0xF0 from
  // sign-extending over the bits already gathered.
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(bytes[offset + static_cast<std::size_t>(i)]);
  return v;
}

}  // namespace

std::string getMessageHead(std::uint32_t msgId, std::string_view bodyData) {
  std::string head;
  head.reserve(kMessageHeadSize);
  putLe32(head, kMessageCheckCode);
  putLe32(head, msgId);
  // The size counts the header too: a 100-byte body gives 128.
  putLe32(head, static_cast<std::uint32_t>(kMessageHeadSize + bodyData.size()));
  // Packet number, target id and user data go out as 16 zero bytes.
  head.append(kMessageHeadSize - head.size(), '\0');
  return head;
}

HeadRead readMessageHead(std::string_view bytes, std::uint32_t maxFrameSize) {
  HeadRead read;
  // Returns the initial Incomplete status with a zeroed head.
  if (bytes.size() < kMessageHeadSize) return read;
  read.head.CheckCode = getLe32(bytes, 0);
  read.head.dwMsgID = getLe32(bytes, 4);
  read.head.dwSize = getLe32(bytes, 8);
  read.head.dwPacketNo = getLe32(bytes, 12);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  read.head.u64TargetID = getLe32(bytes, 16) | (static_cast<std::uint64_t>(getLe32(bytes, 20)) << 32);
  read.head.dwUserData = getLe32(bytes, 24);
  // The fields stay filled in on a refusal, for the log. Without this check bodySize() would wrap:
  // size 20 would give 4294967288.
  if (read.head.dwSize < kMessageHeadSize) {
    read.status = HeadStatus::SizeBelowHead;
  } else if (read.head.dwSize > maxFrameSize) {
    read.status = HeadStatus::SizeAboveLimit;
  } else {
    read.status = HeadStatus::Ok;
  }
  return read;
}

// Pass the limit that readMessageHead was given, or the line names the wrong one.
std::string describeHeadRead(const HeadRead& read, std::uint32_t maxFrameSize) {
  switch (read.status) {
    case HeadStatus::Ok:
      return fmt::format("frame header ok: id {} size {}", read.head.dwMsgID, read.head.dwSize);
    case HeadStatus::Incomplete:
      return "frame header incomplete: fewer than 28 bytes";
    case HeadStatus::SizeBelowHead:
      return fmt::format("frame header refused: id {} announces size {}, below the 28-byte header",
                         read.head.dwMsgID, read.head.dwSize);
    case HeadStatus::SizeAboveLimit:
      return fmt::format("frame header refused: id {} announces size {}, above the limit of {}",
                         read.head.dwMsgID, read.head.dwSize, maxFrameSize);
  }
  return "frame header refused";
}

}  // namespace felt
