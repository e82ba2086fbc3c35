#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/json.h"
#include "replay/tape_format.h"
#include "replay/tape_reader.h"
#include "replay/tape_writer.h"
#include "support/temp_dir.h"

namespace felt::replay {
namespace {

using test::TempDir;

TEST(TapeBase64, BytesComeBackAndBadTextIsRefused) {
  for (const std::string& bytes : {std::string(), std::string("f"), std::string("fo"), std::string("foo"),
                                   std::string("\0\xff\x10\x80", 4), std::string(1000, '\x7f')}) {
    EXPECT_EQ(fromBase64(toBase64(bytes)), bytes) << toBase64(bytes);
  }
  EXPECT_EQ(toBase64("foobar"), "Zm9vYmFy");
  for (const char* bad : {"Zm9", "Zm9v!mFy", "Z===", "Zm=v", "=m9v"}) EXPECT_FALSE(fromBase64(bad)) << bad;
}

TEST(TapeReader, RefusesWhatIsNoTapeOfThisVersionInOneLine) {
  TempDir dir;
  struct Case {
    std::string header;
    std::string said;
  };
  const std::vector<Case> cases{
      {"", "is not a felt replay file"},
      {"not json", "is not a felt replay file"},
      {R"({"format":"other","version":1})", "is not a felt replay file"},
      {R"({"format":"felt-replay","version":1})", "format version 1; this felt reads version 2"},
      {R"({"format":"felt-replay"})", "format version nil"},
  };
  for (const Case& c : cases) {
    dir.write("tape", c.header + "\n");
    std::string error;
    EXPECT_FALSE(TapeReader::open(dir.file("tape"), error)) << c.header;
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  std::string error;
  EXPECT_FALSE(TapeReader::open(dir.file("missing"), error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// A tape of two ticks written by the writer, as the replay reads it back.
class WrittenTape : public ::testing::Test {
 protected:
  void write(bool keepPersonal = false) {
    TapeWriter writer;
    Value header = Value::table();
    header.set("start", 100.5);
    ASSERT_TRUE(writer.open(dir.file("tape"), header, keepPersonal));
    writer.output("trace", row("before the first frame"));
    writer.beginTick(0, 100.6, 0.1);
    writer.input("tcp", row("first"));
    writer.input("http", row("answer"));
    writer.input("tcp", row("second"));
    writer.output("trace", row("zero"));
    writer.beginTick(1, 100.7, 0.1);
    writer.output("trace", row("one"));
    writer.finish();
  }
  static Value row(const char* text) {
    Value fields = Value::table();
    fields.set("text", text);
    return fields;
  }
  TapeReader open() {
    std::string error;
    std::optional<TapeReader> reader = TapeReader::open(dir.file("tape"), error);
    EXPECT_TRUE(reader) << error;
    return std::move(*reader);
  }
  TempDir dir;
};

TEST_F(WrittenTape, GivesEachTickItsFrameInputsByDoorAndOutputsInOrder) {
  write();
  TapeReader reader = open();
  EXPECT_EQ(reader.header().get("start").asNumber(), 100.5);
  ASSERT_TRUE(reader.beginTick(0));
  EXPECT_DOUBLE_EQ(reader.frameNow(), 100.6);
  EXPECT_DOUBLE_EQ(reader.frameDt(), 0.1);
  EXPECT_EQ(reader.takeInput("tcp")->get("text").toText(), "first");
  EXPECT_EQ(reader.takeInput("tcp")->get("text").toText(), "second");
  EXPECT_FALSE(reader.takeInput("tcp"));
  EXPECT_EQ(reader.takeAllInputs("http").size(), 1u);
  reader.output("trace", row("before the first frame"));
  reader.output("trace", row("zero"));
  reader.endTick();
  ASSERT_TRUE(reader.beginTick(1));
  reader.output("trace", row("one"));
  reader.endTick();
  EXPECT_FALSE(reader.beginTick(2));
  EXPECT_FALSE(reader.difference());
}

TEST_F(WrittenTape, NamesTheFirstDifferenceWithItsTick) {
  struct Case {
    const char* name;
    std::vector<const char*> tickOne;  // outputs made in tick 1
    std::string expected;
    std::string got;
  };
  const std::vector<Case> cases{
      {"other text", {"uno", "more"}, R"("text":"one")", R"("text":"uno")"},
      {"one more", {"one", "more"}, "nothing more in this tick", R"("text":"more")"},
      {"one missing", {}, R"("text":"one")", "nothing more in this tick"},
  };
  for (const Case& c : cases) {
    write();
    TapeReader reader = open();
    ASSERT_TRUE(reader.beginTick(0));
    reader.takeAllInputs("tcp");
    reader.takeAllInputs("http");
    reader.output("trace", row("before the first frame"));
    reader.output("trace", row("zero"));
    reader.endTick();
    ASSERT_TRUE(reader.beginTick(1));
    for (const char* text : c.tickOne) reader.output("trace", row(text));
    reader.endTick();
    ASSERT_TRUE(reader.difference()) << c.name;
    EXPECT_EQ(reader.difference()->tick, 1u) << c.name;
    EXPECT_NE(reader.difference()->expected.find(c.expected), std::string::npos)
        << reader.difference()->expected;
    EXPECT_NE(reader.difference()->got.find(c.got), std::string::npos) << reader.difference()->got;
  }
}

TEST_F(WrittenTape, AnInputTheTickLeftUntakenIsADifference) {
  write();
  TapeReader reader = open();
  ASSERT_TRUE(reader.beginTick(0));
  EXPECT_EQ(reader.takeInput("tcp")->get("text").toText(), "first");
  reader.takeAllInputs("http");
  reader.output("trace", row("before the first frame"));
  reader.output("trace", row("zero"));
  reader.endTick();
  ASSERT_TRUE(reader.difference());
  EXPECT_EQ(reader.difference()->tick, 0u);
  EXPECT_NE(reader.difference()->expected.find("second"), std::string::npos) << reader.difference()->expected;
  EXPECT_EQ(reader.difference()->got, "the tick ended without taking it");
}

TEST_F(WrittenTape, ACutOrDamagedFileIsADifferenceNotACrash) {
  write();
  std::ifstream in(dir.file("tape"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();
  const std::vector<std::pair<std::string, std::string>> cases{
      // Without its closing row: the file was cut.
      {"cut", "the file cut off"},
      // A torn row in the middle.
      {"torn", "a line that is not one"},
      // The second tick's frame row taken out.
      {"frameless", "none"},
  };
  for (const auto& [name, said] : cases) {
    std::ofstream out(dir.file("tape"), std::ios::trunc);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
      if (name == "frameless" && lines[i].find(R"("tick":1)") != std::string::npos &&
          lines[i].find(R"("in":"frame")") != std::string::npos)
        continue;
      out << (name == "torn" && i == 3 ? lines[i].substr(0, 10) : lines[i]) << "\n";
    }
    // Only the cut file lacks its closing row.
    if (name != "cut") out << lines.back() << "\n";
    out.close();
    TapeReader reader = open();
    for (std::uint64_t tick = 0; reader.beginTick(tick); ++tick) {
      while (reader.takeInput("tcp")) {
      }
    }
    ASSERT_TRUE(reader.difference()) << name;
    EXPECT_NE(reader.difference()->got.find(said), std::string::npos) << reader.difference()->got;
  }
}

TEST(TapeWriter, MasksPersonalDataUnlessToldToKeepIt) {
  TempDir dir;
  for (const bool keep : {false, true}) {
    TapeWriter writer;
    ASSERT_TRUE(writer.open(dir.file("tape"), Value::table(), keep));
    Value fields = Value::table();
    fields.set("token", "abc123secret");
    fields.set("modileNum", "9876543210");
    fields.set("Gold", 12);
    fields.set("phone", 9876543210);
    const Value masked = writer.masked(fields);
    const std::string token = masked.get("token").toText();
    const std::string phone = masked.get("modileNum").toText();
    if (keep) {
      EXPECT_EQ(token, "abc123secret");
      EXPECT_EQ(phone, "9876543210");
    } else {
      // Same length and kind, the same each time, and a phone keeps the
      // digits the trace shows.
      EXPECT_EQ(token.size(), 12u);
      EXPECT_EQ(token.find("secret"), std::string::npos);
      EXPECT_EQ(phone.size(), 10u);
      EXPECT_NE(phone, "9876543210");
      EXPECT_EQ(phone.substr(6), "3210");
      EXPECT_TRUE(std::all_of(phone.begin(), phone.end(), [](char c) { return c >= '0' && c <= '9'; }));
      EXPECT_EQ(writer.masked(fields).get("token").toText(), token);
      const std::int64_t number = masked.get("phone").asInteger();
      EXPECT_NE(number, 9876543210);
      EXPECT_EQ(number % 10000, 3210);
      EXPECT_GE(number, 1000000000);
    }
    EXPECT_EQ(masked.get("Gold").asInteger(), 12);
    writer.finish();
    std::string error;
    std::optional<TapeReader> reader = TapeReader::open(dir.file("tape"), error);
    ASSERT_TRUE(reader) << error;
    EXPECT_EQ(reader->header().get("personal").truthy(), keep);
  }
}

}  // namespace
}  // namespace felt::replay

namespace felt::replay {
namespace {

// The flight recorder's ring: ticks a second apart, the ring holding 3 s.
TEST(TapeRing, HoldsTheLastSecondsOfWholeTicksAndSaysWhereItStarts) {
  TempDir dir;
  const auto row = [](std::uint64_t tick) {
    Value fields = Value::table();
    fields.set("text", "row of tick " + std::to_string(tick));
    return fields;
  };
  const auto read = [&](const std::string& name) {
    std::string error;
    std::optional<TapeReader> reader = TapeReader::open(dir.file(name), error);
    EXPECT_TRUE(reader) << error;
    return std::move(*reader);
  };
  TapeWriter writer;
  Value header = Value::table();
  header.set("start", 100);
  writer.openRing(header, 3, 1 << 20);
  for (std::uint64_t tick = 0; tick < 3; ++tick) {
    writer.beginTick(tick, 100.0 + static_cast<double>(tick), 1);
    writer.output("trace", row(tick));
  }
  // Asked for in the middle of tick 2: written when tick 2 is whole.
  writer.writeRingAt(dir.file("young"));
  writer.writeRingAt(dir.file("other"));
  EXPECT_EQ(writer.ringPathAsked(), dir.file("young"));
  writer.output("trace", row(2));
  for (std::uint64_t tick = 3; tick < 10; ++tick) {
    writer.beginTick(tick, 100.0 + static_cast<double>(tick), 1);
    writer.output("trace", row(tick));
  }
  // An input still open holds its tick (and those after it) out of the record.
  const TapeWriter::RowId open = writer.received("part of a frame", "", true);
  writer.writeRingAt(dir.file("old"));
  writer.beginTick(10, 110, 1);
  writer.closeReceived(open, "the frame");
  writer.finish();
  EXPECT_FALSE(std::filesystem::exists(dir.file("other")));

  TapeReader young = read("young");
  EXPECT_TRUE(young.header().get("from").isNil());
  EXPECT_EQ(young.header().get("start").asInteger(), 100);
  for (std::uint64_t tick = 0; tick < 3; ++tick) {
    ASSERT_TRUE(young.beginTick(tick));
    young.output("trace", row(tick));
    if (tick == 2) young.output("trace", row(2));
    young.endTick();
  }
  EXPECT_FALSE(young.beginTick(3));
  EXPECT_FALSE(young.difference());

  TapeReader old = read("old");
  EXPECT_EQ(old.header().get("from").asInteger(), 6);
  for (std::uint64_t tick = 6; tick < 9; ++tick) {
    ASSERT_TRUE(old.beginTick(tick));
    old.output("trace", row(tick));
    old.endTick();
  }
  EXPECT_FALSE(old.beginTick(9));
  EXPECT_FALSE(old.difference());
}

}  // namespace
}  // namespace felt::replay
