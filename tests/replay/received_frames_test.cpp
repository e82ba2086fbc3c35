#include "replay/received_frames.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "net/msg_probuf.h"
#include "net/proto_codec.h"
#include "replay/tape_format.h"
#include "replay/tape_reader.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt::replay {
namespace {

using test::TempDir;

constexpr std::uint32_t kLoginAck = 7;
constexpr std::uint32_t kUnknown = 9;

// A stream of frames as a proxy sends them, received in small pieces across
// ticks, then written to a tape and read back.
class ReceivedStream : public ::testing::Test {
 protected:
  ReceivedStream() : codec(log) {
    codec.registerProtoText("login.proto", R"(syntax = "proto3";
      message Phone { string modileNum = 1; }
      message LoginAck { int32 Ret = 1; string Token = 2; Phone who = 3; string Nick = 4; })");
  }

  std::string frame(std::uint32_t id, const Value& message) const {
    const std::string body = codec.encode("LoginAck", message).value_or("");
    return getMessageHead(id, body) + body;
  }

  // Records `stream` received `piece` bytes at a time, one tick per piece,
  // and gives back the bytes the tape holds, in order.
  std::string taped(const std::string& stream, std::size_t piece, bool cutBeforeTheEnd = false) {
    {
      TapeWriter writer;
      EXPECT_TRUE(writer.open(dir.file("tape"), Value::table(), false));
      ReceivedFrames frames(
          writer, [this](std::uint32_t id) { return id == kLoginAck ? codec.schema("LoginAck") : nullptr; });
      std::uint64_t tick = 0;
      for (std::size_t at = 0; at < stream.size(); at += piece) {
        writer.beginTick(tick, 1.0 + 0.1 * static_cast<double>(tick), 0.1);
        ++tick;
        frames.add(std::string_view(stream).substr(at, piece), "");
      }
      if (!cutBeforeTheEnd) frames.close();
      writer.finish();
    }
    std::string error;
    std::optional<TapeReader> reader = TapeReader::open(dir.file("tape"), error);
    EXPECT_TRUE(reader) << error;
    std::string bytes;
    for (std::uint64_t tick = 0; reader->beginTick(tick); ++tick) {
      while (std::optional<Value> row = reader->takeInput("tcp"))
        bytes += *fromBase64(row->get("data").toText());
    }
    EXPECT_FALSE(reader->difference())
        << reader->difference()->expected << " / " << reader->difference()->got;
    return bytes;
  }

  std::string fileText() const {
    std::ifstream in(dir.file("tape"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  Value decoded(std::string_view frameBytes) const {
    return codec.decode("LoginAck", frameBytes.substr(kMessageHeadSize)).value_or(Value());
  }

  test::RecordingSink log;
  ProtoCodec codec;
  TempDir dir;
};

TEST_F(ReceivedStream, MasksTokensAndPhonesInPlaceWhateverThePiecesAndKeepsTheRest) {
  Value message = Value::table();
  message.set("Ret", 3);
  message.set("Token", "tok-secret-0042");
  Value who = Value::table();
  who.set("modileNum", "9812345678");
  message.set("who", who);
  message.set("Nick", "Asha");
  const std::string one = frame(kLoginAck, message);
  const std::string stream = one + frame(kUnknown, message) + one;
  for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, std::size_t{29}, stream.size()}) {
    const std::string bytes = taped(stream, piece);
    ASSERT_EQ(bytes.size(), stream.size()) << piece;
    const Value first = decoded(bytes.substr(0, one.size()));
    EXPECT_EQ(first.get("Ret").asInteger(), 3);
    EXPECT_EQ(first.get("Nick").toText(), "Asha");
    const std::string token = first.get("Token").toText();
    const std::string phone = first.get("who").get("modileNum").toText();
    EXPECT_EQ(token.size(), 15u);
    EXPECT_NE(token, "tok-secret-0042");
    EXPECT_EQ(phone.size(), 10u);
    EXPECT_EQ(phone.substr(6), "5678");
    EXPECT_EQ(bytes.find("tok-secret"), std::string::npos) << piece;
    // A frame of a type with no schema is read by no one: its header kept, its body blanked.
    EXPECT_EQ(bytes.substr(one.size(), kMessageHeadSize), stream.substr(one.size(), kMessageHeadSize));
    EXPECT_EQ(bytes.substr(one.size() + kMessageHeadSize, one.size() - kMessageHeadSize),
              std::string(one.size() - kMessageHeadSize, '\0'));
    // The same value has the same placeholder throughout.
    EXPECT_EQ(decoded(bytes.substr(2 * one.size())).get("Token").toText(), token);
    EXPECT_EQ(fileText().find("tok-secret"), std::string::npos);
  }
}

TEST_F(ReceivedStream, AFrameThatNeverCameWholeKeepsItsHeaderAndLosesItsBody) {
  Value message = Value::table();
  message.set("Token", "tok-secret-0042");
  const std::string whole = frame(kLoginAck, message);
  const std::string cut = whole.substr(0, whole.size() - 2);
  for (const bool closed : {true, false}) {
    const std::string bytes = taped(cut, 7, !closed);
    ASSERT_EQ(bytes.size(), cut.size());
    EXPECT_EQ(bytes.substr(0, kMessageHeadSize), cut.substr(0, kMessageHeadSize));
    EXPECT_EQ(bytes.substr(kMessageHeadSize), std::string(cut.size() - kMessageHeadSize, '\0'));
  }
}

TEST_F(ReceivedStream, AfterAHeaderNoFrameCanHaveTheBytesStandAsTheyCame) {
  std::string stream(kMessageHeadSize, '\0');
  stream[8] = 3;  // a size below the header's own
  stream += "tail";
  EXPECT_EQ(taped(stream, 6), stream);
}

}  // namespace
}  // namespace felt::replay
