/*
 * Checks ProtoCodec against libprotobuf and against wire bytes written by hand. The Codec fixture
 * gives the same two schema texts to the codec and to a reference pool, so a test can turn text
 * format into libprotobuf's bytes, decode them to a table, and compare that table or its
 * re-encoding. Failure tests count log lines, so they clear the log or build a new codec between
 * cases. Registration tests use small inline schemas with codecs of their own, and the last group
 * loads the schemas the app ships.
 */
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <random>

#include "codec_fixture.h"
#include "net/msg_ids.h"
#include "proto_reference.h"

namespace felt {
namespace {

using test::CollectedLines;

// One schema with every kind of field, and one in the older syntax.
const char* const kKinds = R"(
syntax = "proto3";
enum Suit { NONE = 0; HEARTS = 1; SPADES = -2; }
message Card { int32 Rank = 1; Suit Suit = 2; }
message AllKinds {
  int32 I32 = 1; int64 I64 = 2; uint32 U32 = 3; uint64 U64 = 4; sint32 S32 = 5; sint64 S64 = 6;
  fixed32 F32 = 7; fixed64 F64 = 8; sfixed32 SF32 = 9; sfixed64 SF64 = 10; bool B = 11; Suit E = 12;
  float Fl = 13; double D = 14; string Text = 15; bytes Raw = 16; Card One = 17; repeated Card Cards = 18;
  repeated int32 Packed = 19; repeated string Names = 20; repeated sint64 Signed = 21;
  optional int32 Maybe = 22; int32 Far = 5000;
}
message Node { int32 V = 1; Node Next = 2; repeated Node Kids = 3; }
)";

// Covers what the older syntax adds: declared defaults, presence on plain optional fields, lists
// that are unpacked unless told otherwise, and a group. The group is framed by start and end tags
// (2b and 2c for field 5) instead of a length.
const char* const kLegacy = R"(
syntax = "proto2";
message Legacy {
  optional int32 Level = 1 [default = 5];
  optional string Name = 2 [default = "guest"];
  repeated int32 Plain = 3;
  repeated int32 Tight = 4 [packed = true];
  optional group Extra = 5 { optional int32 Inner = 6; }
}
)";

// A full value of AllKinds, as libprotobuf's text format gives it.
const char* const kAllKindsText = R"(
I32: -5 I64: -9000000000 U32: 4000000000 U64: 18446744073709551615 S32: -77 S64: -123456789012
F32: 4294967295 F64: 77 SF32: -3 SF64: -4 B: true E: SPADES Fl: 1.5 D: -2.25
Text: "héllo" Raw: "\000\377bin" One { Rank: 12 Suit: HEARTS }
Cards { Rank: 1 } Cards { Rank: 2 Suit: SPADES }
Packed: [1, -1, 300] Names: ["a", ""] Signed: [-1, 1] Maybe: 0 Far: 9
)";

struct Codec {
  // Must stay above the codec, which is constructed from it; members are initialized in
  // declaration order.
  CollectedLines log;
  ProtoCodec codec{log};
  test::ReferencePool reference{{{"kinds.proto", kKinds}, {"legacy.proto", kLegacy}}};

  Codec() { EXPECT_TRUE(codec.registerProtoSources({{"legacy.proto", kLegacy}, {"kinds.proto", kKinds}})); }

  // Text that does not parse marks the test as failed but still returns bytes, so look at this
  // failure first when later expectations fail as well.
  std::string referenceBytes(const std::string& type, const std::string& text) {
    auto message = reference.make(type);
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get())) << text;
    return message->SerializeAsString();
  }

  // A refused body is reported as a failure and replaced by an empty table, so the caller can go
  // on indexing without touching an empty optional.
  Value decode(const std::string& type, const std::string& bytes) {
    std::optional<Value> v = codec.decode(type, bytes);
    EXPECT_TRUE(v.has_value()) << type;
    return v ? *v : Value::table();
  }
};

TEST(ProtoCodecDecode, ReadsEveryFieldKindAsLibprotobufWritesIt) {
  Codec c;
  const Value m = c.decode("AllKinds", c.referenceBytes("AllKinds", kAllKindsText));
  EXPECT_EQ(m["I32"], Value(-5));
  EXPECT_EQ(m["I64"], Value(-9000000000LL));
  EXPECT_EQ(m["U32"], Value(4000000000LL));
  EXPECT_EQ(m["U64"], Value(-1));  // 64-bit unsigned reads back bit for bit
  EXPECT_EQ(m["S32"], Value(-77));
  EXPECT_EQ(m["S64"], Value(-123456789012LL));
  // This value has all 32 bits set. It must come back positive from an unsigned fixed field, while
  // the signed SF32 below reads its top bit as the sign.
  EXPECT_EQ(m["F32"], Value(4294967295LL));
  EXPECT_EQ(m["F64"], Value(77));
  EXPECT_EQ(m["SF32"], Value(-3));
  EXPECT_EQ(m["SF64"], Value(-4));
  EXPECT_EQ(m["B"], Value(true));
  // SPADES is -2. A negative enum is sign-extended and travels as a ten-byte varint, so the reader
  // has to cut it back to 32 bits correctly.
  EXPECT_EQ(m["E"], Value(-2));
  EXPECT_EQ(m["Fl"], Value(1.5));
  EXPECT_EQ(m["D"], Value(-2.25));
  EXPECT_EQ(m["Text"].asText(), "héllo");
  // The length 5 is given because the text starts with a zero byte, where a plain literal would
  // end.
  EXPECT_EQ(m["Raw"].asText(), std::string("\0\377bin", 5));
  EXPECT_EQ(m["One"]["Rank"], Value(12));
  EXPECT_EQ(m["One"]["Suit"], Value(1));
  ASSERT_EQ(m["Cards"].asTable()->length(), 2u);
  EXPECT_EQ(m["Cards"][1]["Rank"], Value(1));
  EXPECT_EQ(m["Cards"][2]["Suit"], Value(-2));
  EXPECT_EQ(m["Packed"][1], Value(1));
  EXPECT_EQ(m["Packed"][2], Value(-1));
  EXPECT_EQ(m["Packed"][3], Value(300));
  // An empty string inside a list is still an element; dropping it as a default would shorten the
  // list.
  EXPECT_EQ(m["Names"][2], Value(""));
  EXPECT_EQ(m["Signed"][1], Value(-1));
  // Field number 5000 needs a tag of several bytes: 5000 * 8 is 40000, written as c0 b8 02.
  EXPECT_EQ(m["Far"], Value(9));
}

TEST(ProtoCodecEncode, WritesTheSameBytesAsLibprotobuf) {
  Codec c;
  const std::string reference = c.referenceBytes("AllKinds", kAllKindsText);
  const Value decoded = c.decode("AllKinds", reference);
  // Byte equality asks more than an equal meaning: fields in number order, proto3 number lists
  // packed, and Maybe written although it is 0.
  EXPECT_EQ(c.codec.encode("AllKinds", decoded), reference);

  // Level 0 and the empty Name differ from their declared defaults of 5 and "guest", so leaving
  // them out as zeros would change the message. Plain must go out as 18 01 18 02, one tag per
  // element, and Tight as 22 02 03 04, one tag for the run.
  const std::string legacy =
      c.referenceBytes("Legacy", "Level: 0 Name: \"\" Plain: [1, 2] Tight: [3, 4] Extra { Inner: 7 }");
  EXPECT_EQ(c.codec.encode("Legacy", c.decode("Legacy", legacy)), legacy);
}

TEST(ProtoCodecDecode, AbsentFieldsReadAsTheirDefaults) {
  Codec c;
  // An empty body is a valid message with no fields set, so the reads below are answered from
  // defaults.
  const Value m = c.decode("AllKinds", "");
  EXPECT_EQ(m["I64"], Value(0));
  EXPECT_EQ(m["B"], Value(false));
  EXPECT_EQ(m["Text"], Value(""));
  EXPECT_EQ(m["D"], Value(0.0));
  EXPECT_EQ(m["One"]["Rank"], Value(0));  // a nested message reads as a table of its defaults
  ASSERT_NE(m["Cards"].asTable(), nullptr);
  EXPECT_TRUE(m["Cards"].asTable()->empty());  // a repeated field reads as an empty list
  EXPECT_TRUE(m["Packed"].asTable()->empty());

  const Value legacy = c.decode("Legacy", "");
  EXPECT_EQ(legacy["Level"], Value(5));  // declared defaults of the older syntax
  EXPECT_EQ(legacy["Name"], Value("guest"));
  EXPECT_EQ(legacy["extra"]["Inner"], Value(0));  // a group field takes its lower-case name
}

// Node contains a Node, so defaults filled in completely ahead of time would never end. The test
// asks for two levels: a number from the first and a table at the second.
TEST(ProtoCodecDecode, RecursiveSchemaDefaultsStop) {
  Codec c;
  const Value m = c.decode("Node", "");
  EXPECT_EQ(m["Next"]["V"], Value(0));
  EXPECT_TRUE(m["Next"]["Next"].asTable() != nullptr);
}

TEST(ProtoCodecDecode, AcceptsPackedAndUnpackedRepeatedScalarsAlike) {
  Codec c;
  // Field 3 of Legacy is declared unpacked and field 4 packed; each arrives in the other form.
  const std::string bytes = c.referenceBytes("Legacy", "Tight: [9, 8]").substr(0) +
                            std::string("\x1a\x02\x05\x06", 4);  // Plain packed: 5, 6
  // 0x1a is field 3 with a length (3 * 8 + 2), followed by 2 bytes holding the elements 5 and 6.
  const Value m = c.decode("Legacy", bytes);
  EXPECT_EQ(m["Plain"][1], Value(5));
  EXPECT_EQ(m["Plain"][2], Value(6));
  EXPECT_EQ(m["Tight"][2], Value(8));
  // 0x20 is field 4 as a plain varint (4 * 8 + 0), so the tag comes again before the second
  // element and the codec must append, not replace.
  const Value unpacked = c.decode("Legacy", std::string("\x20\x07\x20\x03", 4));  // Tight unpacked: 7, 3
  EXPECT_EQ(unpacked["Tight"][1], Value(7));
  EXPECT_EQ(unpacked["Tight"][2], Value(3));
}

TEST(ProtoCodecDecode, SkipsFieldsTheSchemaDoesNotKnowOrSendsWithAnotherWireType) {
  Codec c;
  // AllKinds read as Node: field 1 fits; fields 2 and 3 arrive as varints where
  // Node expects messages, and the rest is unknown.
  const Value m = c.decode("Node", c.referenceBytes("AllKinds", kAllKindsText));
  // I32 and V share both number 1 and the varint form, so the value carries over although the
  // messages are unrelated.
  EXPECT_EQ(m["V"], Value(-5));
  // The varint sent as field 2 must be skipped without marking Next as present or failing the
  // body, which leaves the default to be read.
  EXPECT_EQ(m["Next"]["V"], Value(0));
  EXPECT_TRUE(m["Kids"].asTable()->empty());
}

TEST(ProtoCodecEncode, LeavesOutMembersThatAreNotFields) {
  Codec c;
  Value card = Value::table();
  card.set("Rank", 3);
  card.set("m_msgId", 1000033);
  card.set("Colour", "red");
  // An integer key is not taken for a field number. Number 1 is Rank, which could not hold this
  // text, so such a mix-up would refuse the whole message.
  card.set(1, "list part");
  Value plain = Value::table();
  plain.set("Rank", 3);
  EXPECT_EQ(c.codec.encode("Card", card), c.codec.encode("Card", plain));
  // Tag 08 is field 1 as a varint, followed by the value 3; none of the other members leaves a
  // trace.
  EXPECT_EQ(c.codec.encode("Card", card), std::string("\x08\x03", 2));
}

TEST(ProtoCodecEncode, AllDefaultMessageIsEmpty) {
  Codec c;
  Value card = Value::table();
  card.set("Rank", 0);
  card.set("Suit", 0);
  // Plain proto3 fields have no presence, so a zero cannot be told from an absent field and is not
  // written.
  EXPECT_EQ(c.codec.encode("Card", card), "");
  Value packed = Value::table();
  packed.set("Packed", Value::table());
  packed.set("Text", "");
  packed.set("D", 0.0);
  EXPECT_EQ(c.codec.encode("AllKinds", packed), "");
  // Fields with presence are written even at their default, as libprotobuf does.
  Value maybe = Value::table();
  // Maybe is declared optional and One is a message, so both have presence. The expected body is
  // 8a 01 00 for the empty One and then b0 01 00 for Maybe, in field-number order.
  maybe.set("Maybe", 0);
  maybe.set("One", Value::table());
  EXPECT_EQ(c.codec.encode("AllKinds", maybe), c.referenceBytes("AllKinds", "Maybe: 0 One {}"));
}

TEST(ProtoCodecEncode, ConvertsValuesTheWayScriptsDo) {
  Codec c;
  struct Case {
    const char* field;
    Value given;
    Value readBack;
  };
  // The conversions lose nothing: the text "42" is a whole number, 7.0 has no fraction, and an
  // enum may be given by name. For U64, -1 stands for all 64 bits set and reads back the same way.
  const Case cases[] = {
      {"I32", Value("42"), Value(42)},    {"I64", Value(7.0), Value(7)},     {"D", Value("2.5"), Value(2.5)},
      {"Text", Value(100), Value("100")}, {"E", Value("SPADES"), Value(-2)}, {"B", Value(1), Value(true)},
      {"U64", Value(-1), Value(-1)},      {"Fl", Value(3), Value(3.0)},
  };
  for (const Case& k : cases) {
    // A new table per case keeps the conversions apart, so a refusal can be put down to one field.
    Value m = Value::table();
    m.set(k.field, k.given);
    std::optional<std::string> bytes = c.codec.encode("AllKinds", m);
    ASSERT_TRUE(bytes.has_value()) << k.field;
    EXPECT_EQ(c.decode("AllKinds", *bytes)[k.field], k.readBack) << k.field;
  }
}

TEST(ProtoCodecEncode, RefusesValuesThatCannotStandForTheirFieldWithoutShowingThem) {
  Codec c;
  struct Case {
    const char* field;
    Value given;
  };
  // The numeric cases mark the limits: 1 << 40 does not fit 32 bits, -1 is below the range of U32
  // although U64 takes it, and 1.5 has a fraction although 7.0 is accepted for I64. The others
  // have a shape or text the field cannot take.
  const Case cases[] = {
      {"I32", Value("s3cret-token")},
      {"I32", Value(1LL << 40)},
      {"U32", Value(-1)},
      {"I64", Value(1.5)},
      {"Text", Value::table()},
      {"One", Value("s3cret-token")},
      {"Cards", Value(5)},
      {"B", Value("s3cret-token")},
  };
  for (const Case& k : cases) {
    // Cleared so that the count of one line below belongs to this case alone.
    c.log.lines.clear();
    Value m = Value::table();
    m.set(k.field, k.given);
    EXPECT_FALSE(c.codec.encode("AllKinds", m).has_value()) << k.field;
    ASSERT_EQ(c.log.lines.size(), 1u) << k.field;
    // The log line must give the message and field, which is what someone needs to find the bad
    // value.
    EXPECT_TRUE(c.log.any(std::string("AllKinds.") + k.field)) << c.log.lines[0];
    // Messages can carry private data, so the refused value itself stays out of the log. The
    // marker text is part of three of the cases.
    EXPECT_FALSE(c.log.any("s3cret")) << c.log.lines[0];
  }
}

TEST(ProtoCodecEncode, TableThatHoldsItselfIsRefused) {
  Codec c;
  Value node = Value::table();
  // The table now contains itself, so following Next never reaches an end; the encoder has to give
  // up by itself rather than run out of stack.
  node.set("Next", node);
  EXPECT_FALSE(c.codec.encode("Node", node).has_value());
  EXPECT_EQ(c.log.lines.size(), 1u);
  node.set("Next", Value());  // tables are shared: break the cycle so the test frees it
}

TEST(ProtoCodecDecode, MalformedBodiesGiveNothingAndOneLogLine) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // Lengths are spelled out because one body starts with a zero byte, which would end a plain
  // literal. As an example, 7a 05 announces 5 bytes for field 15 and 2 follow; fb 07 opens a group
  // for field 127, which the schema does not know, and no end tag comes. Even unknown fields must
  // therefore be well formed to be skipped.
  const Case cases[] = {
      {"truncated varint", std::string("\x08\xff\xff", 3)},
      {"string longer than the body", std::string("\x7a\x05"
                                                  "ab",
                                                  4)},
      {"nested length past its parent", std::string("\x8a\x01\x02\x08\x01\x08", 6)},
      {"wire type 7", std::string("\x0f\x01", 2)},
      {"field number 0", std::string("\x00\x01", 2)},
      {"truncated fixed64", std::string("\x41\x01\x02", 3)},
      {"end group without start", std::string("\x0c", 1)},
      {"unknown group never closed", std::string("\xfb\x07\x08\x01", 4)},
      {"packed run cut in the middle", std::string("\x9a\x01\x03\x01\xff", 5)},
  };
  for (const Case& k : cases) {
    // Each case gets a new codec, so the count of one line is not affected by the cases before it.
    Codec c;
    EXPECT_FALSE(c.codec.decode("AllKinds", k.bytes).has_value()) << k.what;
    EXPECT_EQ(c.log.lines.size(), 1u) << k.what;
    EXPECT_TRUE(c.log.any("decode AllKinds failed")) << k.what;
  }
}

TEST(ProtoCodecDecode, HostileNestingDepthIsRefused) {
  Codec c;
  // Node.Next nested 300 deep, built inside out so every length is right.
  std::string nested;
  // Each turn wraps the body so far as the Next of a new Node: the first gives 12 00, the second
  // 12 02 12 00. Building from the outside in would need lengths that are not known yet.
  for (int i = 0; i < 300; ++i) {
    std::string length;
    std::size_t n = nested.size();
    // Writes the length as a varint, seven bits at a time from the low end, with the top bit set
    // while more follows: 128 becomes 80 01. Testing at the end lets a length of 0 still produce
    // its one byte.
    do {
      length.push_back(static_cast<char>((n & 0x7f) | (n > 0x7f ? 0x80 : 0)));
      n >>= 7;
    } while (n);
    nested = "\x12" + length + nested;
  }
  EXPECT_FALSE(c.codec.decode("Node", nested).has_value());
  // The lengths are right at every level, so the message has to name the depth, not a malformed
  // body.
  EXPECT_TRUE(c.log.any("nesting too deep"));
}

TEST(ProtoCodecDecode, EveryPrefixAndRandomGarbageDecodeOrFailCleanly) {
  Codec c;
  const std::string full = c.referenceBytes("AllKinds", kAllKindsText);
  // Results are ignored on purpose. A prefix that ends between two fields is a valid message and
  // others are not, so the test asks just that the codec returns.
  for (std::size_t n = 0; n < full.size(); ++n) (void)c.codec.decode("AllKinds", full.substr(0, n));
  // The fixed seed gives the same garbage on each run, so a failure can be repeated.
  std::mt19937 random(7);
  for (int i = 0; i < 2000; ++i) {
    std::string garbage(random() % 64, '\0');
    for (char& ch : garbage) ch = static_cast<char>(random());
    std::optional<Value> v = c.codec.decode("AllKinds", garbage);
    // Random bytes may happen to form a valid message, so success is allowed, but it must then
    // deliver a table.
    if (v) {
      EXPECT_NE(v->asTable(), nullptr);
    }
  }
}

TEST(ProtoCodec, UnknownTypeGivesNothingAndOneLogLine) {
  Codec c;
  EXPECT_FALSE(c.codec.decode("NoSuchType", "\x08\x01").has_value());
  EXPECT_FALSE(c.codec.encode("NoSuchType", Value::table()).has_value());
  // One line for the decode and one for the encode.
  EXPECT_EQ(c.log.lines.size(), 2u);
  EXPECT_TRUE(c.log.any("NoSuchType"));
}

TEST(ProtoCodecRegistration, ReportsBrokenAndIncompleteSchemas) {
  struct Case {
    const char* what;
    std::vector<ProtoSource> files;
    const char* logged;
  };
  // Each case pairs files with a piece of the message expected in the log, either the file at
  // fault or the reason. Other wording may change without breaking the test.
  const Case cases[] = {
      {"syntax error", {{"bad.proto", "syntax = \"proto3\"; message { int32 x = 1; }"}}, "bad.proto refused"},
      {"missing import",
       {{"a.proto", "syntax = \"proto3\"; import \"gone.proto\"; message A {}"}},
       "gone.proto"},
      {"unknown field type",
       {{"t.proto", "syntax = \"proto3\"; message T { Missing m = 1; }"}},
       "t.proto refused"},
      {"import cycle",
       {{"x.proto", "syntax = \"proto3\"; import \"y.proto\"; message X {}"},
        {"y.proto", "syntax = \"proto3\"; import \"x.proto\"; message Y {}"}},
       "cycle"},
  };
  for (const Case& k : cases) {
    CollectedLines log;
    ProtoCodec codec(log);
    EXPECT_FALSE(codec.registerProtoSources(k.files)) << k.what;
    EXPECT_TRUE(log.any(k.logged)) << k.what << ": " << (log.lines.empty() ? "" : log.lines[0]);
  }
}

TEST(ProtoCodecRegistration, BuildsImportsFirstAndTakesIdenticalFilesAgain) {
  CollectedLines log;
  ProtoCodec codec(log);
  // The importing file is listed first, so taking the files in the given order would fail on a
  // missing a.proto.
  const std::vector<ProtoSource> files = {
      {"b.proto", "syntax = \"proto3\"; import \"a.proto\"; message B { A a = 1; }"},
      {"a.proto", "syntax = \"proto3\"; message A { int32 n = 1; }"},
  };
  EXPECT_TRUE(codec.registerProtoSources(files));
  // The same content under the same name is accepted again without a log line, so a caller may
  // repeat a registration.
  EXPECT_TRUE(codec.registerProtoSources(files));
  EXPECT_TRUE(log.lines.empty()) << log.lines[0];
  // 0a 02 opens field 1 of B with 2 bytes, and these, 08 04, are n = 4 inside A.
  EXPECT_EQ(codec.decode("B", std::string("\x0a\x02\x08\x04", 4)).value()["a"]["n"], Value(4));
}

TEST(ProtoCodecRegistration, ALaterSchemaForATypeReplacesTheEarlierOne) {
  struct Case {
    const char* what;
    std::vector<ProtoSource> update;
  };
  // Before: Coin in coins.proto (with Purse using it) and Gem beside it.
  const std::vector<ProtoSource> before = {
      {"coins.proto", "syntax = \"proto3\"; message Coin { int32 n = 1; } message Gem { int32 g = 1; }"},
      {"purse.proto", "syntax = \"proto3\"; import \"coins.proto\"; message Purse { Coin c = 1; }"},
  };
  // The first case replaces coins.proto under its own name. In the second a different file
  // declares Coin, so the old Coin has to give way while Gem from coins.proto and the import in
  // purse.proto keep working.
  const Case cases[] = {
      {"the same file name, new content",
       {{"coins.proto",
         "syntax = \"proto3\"; message Coin { int32 n = 1; string note = 2; } message Gem { int32 g = 1; "
         "}"}}},
      {"another file declaring the type",
       {{"login/coin.proto", "syntax = \"proto3\"; message Coin { int32 n = 1; string note = 2; }"}}},
  };
  for (const Case& k : cases) {
    CollectedLines log;
    ProtoCodec codec(log);
    ASSERT_TRUE(codec.registerProtoSources(before)) << k.what;
    ASSERT_TRUE(codec.registerProtoSources(k.update))
        << k.what << ": " << (log.lines.empty() ? "" : log.lines[0]);
    EXPECT_TRUE(log.lines.empty()) << k.what << ": " << log.lines[0];
    ASSERT_NE(codec.schema("Coin"), nullptr) << k.what;
    // The earlier Coin had one field, so two show that the new declaration is the one in force.
    EXPECT_EQ(codec.schema("Coin")->fields.size(), 2u) << k.what;
    EXPECT_NE(codec.schema("Gem"), nullptr) << k.what << ": the other types stay";
    // The type that used the old Coin now carries the new one.
    Value purse = Value::table();
    Value coin = Value::table();
    coin.set("note", "x");
    purse.set("c", coin);
    // Were Purse still tied to the old Coin, note would be left out as a member that is not a
    // field, and the read below would not give "x".
    const std::optional<std::string> body = codec.encode("Purse", purse);
    ASSERT_TRUE(body.has_value()) << k.what;
    EXPECT_EQ(codec.decode("Purse", *body).value()["c"]["note"], Value("x")) << k.what;
    // Registering the update again is harmless.
    EXPECT_TRUE(codec.registerProtoSources(k.update)) << k.what;
    // Neither the replacement nor its repetition counts as a problem worth a log line.
    EXPECT_TRUE(log.lines.empty()) << k.what;
  }
}

TEST(ProtoCodecRegistration, AReplacementThatDoesNotBuildLeavesTheEarlierSchemas) {
  CollectedLines log;
  ProtoCodec codec(log);
  ASSERT_TRUE(codec.registerProtoText("coins.proto", "syntax = \"proto3\"; message Coin { int32 n = 1; }"));
  ASSERT_TRUE(codec.registerProtoText(
      "purse.proto", "syntax = \"proto3\"; import \"coins.proto\"; message Purse { Coin c = 1; }"));
  // The new coins.proto drops Coin, which purse.proto still needs.
  EXPECT_FALSE(codec.registerProtoText("coins.proto", "syntax = \"proto3\"; message Gem { int32 g = 1; }"));
  EXPECT_TRUE(log.any("earlier registration stays"));
  EXPECT_NE(codec.schema("Coin"), nullptr);
  EXPECT_NE(codec.schema("Purse"), nullptr);
  EXPECT_EQ(codec.schema("Gem"), nullptr);
}

TEST(ProtoCodecRegistration, TakesADescriptorSetAndPackagedNames) {
  google::protobuf::FileDescriptorSet set;
  *set.add_file() =
      test::parseProto("p.proto", "syntax = \"proto3\"; package game; message Hand { int32 n = 1; }");
  CollectedLines log;
  ProtoCodec codec(log);
  EXPECT_TRUE(codec.registerDescriptorSet(set.SerializeAsString()));
  EXPECT_NE(codec.schema("game.Hand"), nullptr);
  // The pointers are compared, so the name without its package must lead to the very same schema,
  // not to a copy.
  EXPECT_EQ(codec.schema("Hand"), codec.schema("game.Hand"));
  EXPECT_FALSE(codec.registerDescriptorSet("\xff\xff not a set"));
  // The count covers the whole test, so the successful registration and the lookups must have
  // logged nothing.
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(ShippedSchemas, EveryMessageOfTheIdTableHasOne) {
  test::ShippedCodec shipped;
  ASSERT_TRUE(shipped.loaded) << (shipped.log.lines.empty() ? "" : shipped.log.lines[0]);
  // A missing schema does not stop the loop, so one run names each row that lacks one.
  for (const MsgIdRow& row : msgIdRows()) EXPECT_NE(shipped.codec.schema(row.name), nullptr) << row.name;
}

TEST(ShippedSchemas, LoginAnswerRoundTripsWithItsUserRecord) {
  test::ShippedCodec shipped;
  Value user = Value::table();
  user.set("UserID", 10086);
  user.set("NickName", "Ravi");
  // Too large for 32 bits, so the round trip also shows that the field and the codec keep 64-bit
  // amounts.
  user.set("GoldCoin", 123456789012LL);
  Value answer = Value::table();
  answer.set("Ret", 0);
  answer.set("userInfo", user);
  answer.set("FirstTime", true);
  const Value m =
      shipped.codec.decode("Client2ProxyAckLogin", *shipped.codec.encode("Client2ProxyAckLogin", answer))
          .value();
  EXPECT_EQ(m["userInfo"]["UserID"], Value(10086));
  EXPECT_EQ(m["userInfo"]["GoldCoin"], Value(123456789012LL));
  // Never set above, so this is answered by the default inside a nested message that did arrive.
  EXPECT_EQ(m["userInfo"]["HeaderURL"], Value(""));
  EXPECT_EQ(m["FirstTime"], Value(true));
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// Fields may arrive in any order and a repeated field in several runs: the
// table holds what came, in wire order, the last value of a field wins and
// the runs of a list join up.
TEST(ProtoCodecDecode, FieldsInAnyOrderAndSplitListsJoinUp) {
  Codec c;
  // Node: Kids (3) first, then V (1) twice, a second run of Kids, then Next (2).
  const std::string bytes = std::string("\x1a\x02\x08\x01", 4) + std::string("\x08\x05", 2) +
                            std::string("\x08\x07", 2) + std::string("\x1a\x02\x08\x02", 4) +
                            std::string("\x12\x02\x08\x09", 4);
  const Value m = c.decode("Node", bytes);
  std::vector<std::string> keys;
  // The loop sees keys in the order they were first set. The second V and the second run of Kids
  // therefore update their entries without moving them behind Next.
  for (const auto& [key, value] : *m.asTable()) keys.push_back(key.asText());
  EXPECT_EQ(keys, (std::vector<std::string>{"Kids", "V", "Next"}));
  EXPECT_EQ(m["V"], Value(7));
  EXPECT_EQ(m["Next"]["V"], Value(9));
  // The two runs are separated by other fields, so the list has to be found again and extended,
  // not started anew.
  ASSERT_EQ(m["Kids"].asTable()->length(), 2u);
  EXPECT_EQ(m["Kids"][1]["V"], Value(1));
  EXPECT_EQ(m["Kids"][2]["V"], Value(2));
}

}  // namespace
}  // namespace felt
