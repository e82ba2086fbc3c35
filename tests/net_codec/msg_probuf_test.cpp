/*
 * Follows a message through MsgProbuf: packData turns a table into body bytes by message id,
 * getMessageHead builds the header from the id and that body, and unpackData turns a body back
 * into a table. The body has to be packed first because the header carries its size. The remaining
 * tests separate the failure results: no body, an empty body, and a table marked with
 * m_decodeError.
 */
#include "net/msg_probuf.h"

#include <gtest/gtest.h>

#include "codec_fixture.h"
#include "net/msg_ids.h"

namespace felt {
namespace {

// The codec and MsgProbuf write to separate logs, shipped.log and log. probuf is built from the
// two members above it, so it must stay declared last.
struct Probuf {
  test::ShippedCodec shipped;
  test::CollectedLines log;
  MsgProbuf probuf{shipped.codec, log};
};

TEST(MsgProbuf, BalanceRequestTravelsAsHeaderThenBody) {
  Probuf p;
  Value request = Value::table();
  request.set("UserID", 10086);
  request.set("m_msgId", 1000033);
  const std::optional<std::string> body = p.probuf.packData(1000033, request);
  ASSERT_TRUE(body.has_value());
  const std::string frame = p.probuf.getMessageHead(1000033, *body) + *body;
  const HeadRead read = readMessageHead(frame);
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read.head.dwMsgID, 1000033u);
  EXPECT_EQ(read.head.bodySize(), body->size());
  const Value decoded = p.probuf.unpackData(read.head.dwMsgID, frame.substr(kMessageHeadSize));
  EXPECT_EQ(decoded["UserID"], Value(10086));
  EXPECT_EQ(decoded["m_msgId"], Value(1000033));
  EXPECT_TRUE(p.log.lines.empty());
}

TEST(MsgProbuf, AllDefaultBodyTravelsAsAFrameOfSize28) {
  Probuf p;
  Value login = Value::table();
  for (const char* field :
       {"Origin", "platformType", "UserID", "appVersion", "RecommendedUID", "CheckVersion"}) {
    login.set(field, 0);
  }
  for (const char* field : {"ClientMark", "modileNum", "Password", "version", "strToken", "AppName"}) {
    login.set(field, "");
  }
  const std::optional<std::string> body = p.probuf.packData(1000001, login);
  ASSERT_TRUE(body.has_value());
  // Zero numbers and empty strings are not written, so the body is empty but still present; a
  // refused table gives no value at all.
  EXPECT_EQ(*body, "");
  EXPECT_EQ(readMessageHead(p.probuf.getMessageHead(1000001, *body)).head.dwSize, 28u);
}

TEST(MsgProbuf, IdWithoutANameGivesAnEmptyBody) {
  Probuf p;
  Value message = Value::table();
  message.set("UserID", 5);
  EXPECT_EQ(p.probuf.packData(4242, message), std::string());
  EXPECT_EQ(p.log.lines.size(), 1u);
}

TEST(MsgProbuf, TableThatDoesNotFitItsSchemaIsNotPacked) {
  Probuf p;
  Value request = Value::table();
  request.set("UserID", Value::table());
  EXPECT_FALSE(p.probuf.packData(1000033, request).has_value());
  EXPECT_TRUE(p.shipped.log.any("Client2ProxyReqGetBalance.UserID"));
}

TEST(MsgProbuf, UndecodableBodiesGiveAMarkedTableWithTheId) {
  struct Case {
    const char* what;
    std::uint32_t id;
    std::string body;
  };
  // In the first case 12 10 announces 16 bytes for field 2 and two follow. The second is a varint
  // whose continuation bit stays set for 11 bytes, one more than a varint may have.
  const Case cases[] = {
      {"truncated login answer", 1000002, std::string("\x12\x10\x08\x01", 4)},
      {"garbage", 1000034, std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 11)},
      {"id without a name", 999, "abc"},
  };
  for (const Case& k : cases) {
    Probuf p;
    const Value m = p.probuf.unpackData(k.id, k.body);
    EXPECT_EQ(m["m_msgId"], Value(k.id)) << k.what;
    EXPECT_EQ(m["m_decodeError"], Value(true)) << k.what;
    // The line may come from the codec or from MsgProbuf, depending on where decoding stops, so
    // the two logs are counted together.
    EXPECT_EQ(p.log.lines.size() + p.shipped.log.lines.size(), 1u) << k.what;
  }
}

TEST(MsgProbuf, EmptyBodyDecodesToDefaultsWithTheId) {
  Probuf p;
  const Value m = p.probuf.unpackData(1000034, "");
  EXPECT_EQ(m["Res"], Value(0));
  EXPECT_EQ(m["ToalGold"], Value(0));
  EXPECT_EQ(m["m_msgId"], Value(1000034));
  EXPECT_TRUE(m["m_decodeError"].isNil());
}

}  // namespace
}  // namespace felt
