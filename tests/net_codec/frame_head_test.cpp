/*
 * Pins down the 28-byte frame head by building it with getMessageHead and reading it back with
 * readMessageHead. The fields are little-endian, the size counts the head as well as the body, and
 * reading reports a status for short input or a size out of range.
 */
#include <gtest/gtest.h>

#include <string>

#include "net/msg_probuf.h"

namespace felt {
namespace {

// Takes ints because values such as 0x88 don't fit a signed char without a cast.
std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// Overwrites bytes 8 to 11, the size field, lowest byte first: 1029 is 0x405 and becomes 05 04 00
// 00. This gives sizes that getMessageHead would not produce for an empty body.
std::string headWithSize(std::uint32_t size) {
  std::string head = getMessageHead(1000004, "");
  for (int i = 0; i < 4; ++i)
    head[8 + static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return head;
}

TEST(FrameHead, HeartbeatHeadIsLittleEndianWithSizeIncludingTheHeader) {
  const std::string head = getMessageHead(1000003, std::string(10, 'x'));
  // The id 1000003 is 0x0F4243, stored as 43 42 0F 00. The size is 10 + 28 = 38, or 0x26. Sixteen
  // zero bytes fill the head up to 28.
  const std::string expected =
      bytes({0x88, 0, 0, 0, 0x43, 0x42, 0x0F, 0, 0x26, 0, 0, 0}) + std::string(16, '\0');
  EXPECT_EQ(head, expected);
}

TEST(FrameHead, EmptyBodyGivesSize28) {
  const HeadRead read = readMessageHead(getMessageHead(1000033, ""));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.head.dwSize, 28u);
  EXPECT_EQ(read.head.bodySize(), 0u);
}

TEST(FrameHead, RoundTripsIdAndBodyLengthForLargeValues) {
  // 70028 needs a third size byte, and the id has its top bit set, so a lost byte or a sign
  // extension would show.
  const std::string body(70000, 'b');
  const HeadRead read = readMessageHead(getMessageHead(0xFEDCBA98u, body));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.head.CheckCode, kMessageCheckCode);
  EXPECT_EQ(read.head.dwMsgID, 0xFEDCBA98u);
  EXPECT_EQ(read.head.bodySize(), body.size());
}

TEST(FrameHead, CheckCodeIsNeverCompared) {
  std::string head = getMessageHead(1000002, "abc");
  // Changing the lowest and highest byte gives 0x7F000011, which is read back as it stands and
  // doesn't affect the status.
  head[0] = 0x11;
  head[3] = 0x7F;
  const HeadRead read = readMessageHead(head);
  EXPECT_TRUE(read.ok());
  EXPECT_EQ(read.head.CheckCode, 0x7F000011u);
  EXPECT_EQ(read.head.dwMsgID, 1000002u);
}

TEST(FrameHead, SizeFieldOutsideTheAllowedRangeIsAProtocolError) {
  struct Case {
    std::uint32_t size;
    std::uint32_t limit;
    HeadStatus expected;
  };
  // Both ends are inclusive: 28 is a head without a body, and a frame exactly at the limit passes.
  // The limit covers the whole frame, so 1028 allows a body of 1000 bytes.
  const Case cases[] = {
      {0, kDefaultMaxFrameSize, HeadStatus::SizeBelowHead},
      {27, kDefaultMaxFrameSize, HeadStatus::SizeBelowHead},
      {28, kDefaultMaxFrameSize, HeadStatus::Ok},
      {kDefaultMaxFrameSize, kDefaultMaxFrameSize, HeadStatus::Ok},
      {kDefaultMaxFrameSize + 1, kDefaultMaxFrameSize, HeadStatus::SizeAboveLimit},
      {0xFFFFFFFFu, kDefaultMaxFrameSize, HeadStatus::SizeAboveLimit},
      {1028, 1028, HeadStatus::Ok},
      {1029, 1028, HeadStatus::SizeAboveLimit},
  };
  for (const Case& c : cases) {
    const HeadRead read = readMessageHead(headWithSize(c.size), c.limit);
    EXPECT_EQ(read.status, c.expected) << "size " << c.size << " limit " << c.limit;
    // The size is filled in even when it is rejected, so the error text can name it.
    EXPECT_EQ(read.head.dwSize, c.size);
    if (!read.ok()) {
      EXPECT_NE(describeHeadRead(read, c.limit).find(std::to_string(c.size)), std::string::npos);
    }
  }
}

TEST(FrameHead, FewerThan28BytesAreIncomplete) {
  const std::string head = getMessageHead(1000001, "");
  // One byte short of a full head, the closest case to the boundary.
  EXPECT_EQ(readMessageHead(head.substr(0, 27)).status, HeadStatus::Incomplete);
  EXPECT_EQ(readMessageHead("").status, HeadStatus::Incomplete);
}

}  // namespace
}  // namespace felt
