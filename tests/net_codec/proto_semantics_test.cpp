// Protobuf's own rules where a standard reader differs from a naive one:
// messages sent twice merge, the last oneof member wins, closed enums keep to
// their numbers, maps are dicts, and nothing given is dropped without a word.
// libprotobuf (Google's C++ protobuf) is the reference.
#include <google/protobuf/text_format.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include "codec_fixture.h"
#include "proto_reference.h"
#include "reference_schemas.h"

namespace felt::test {
namespace {

struct Semantics {
  // Kept ahead of the codec, which is constructed from it.
  CollectedLines log;
  ProtoCodec codec{log};
  ReferencePool reference{{{"every3.proto", kEvery3}, {"every2.proto", kEvery2}}};

  Semantics() {
    EXPECT_TRUE(codec.registerProtoSources({{"every3.proto", kEvery3}, {"every2.proto", kEvery2}}));
  }

  // Tests join two of these results with +. Protobuf defines such a joined body as the merge of
  // its parts, which makes it an easy way to send a field twice.
  std::string bytesOf(const std::string& type, const std::string& text) {
    auto message = reference.make(type);
    EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, message.get())) << text;
    return message->SerializeAsString();
  }

  Value decode(const std::string& type, const std::string& bytes) {
    std::optional<Value> v = codec.decode(type, bytes);
    EXPECT_TRUE(v.has_value()) << type;
    return v ? *v : Value::table();
  }

  // True when libprotobuf reads `felt` as the message it reads from `want`.
  bool sameMessage(const std::string& type, const std::string& want, const std::string& felt) {
    // Compares parsed messages instead of bytes, because equal messages may differ in field or map
    // order on the wire. It is also false when libprotobuf cannot read one of the two.
    auto a = reference.make(type);
    auto b = reference.make(type);
    return a->ParseFromString(want) && b->ParseFromString(felt) &&
           google::protobuf::util::MessageDifferencer::Equals(*a, *b);
  }
};

Value table(std::initializer_list<std::pair<Value, Value>> entries) {
  Value t = Value::table();
  for (const auto& [k, v] : entries) t.set(k, v);
  return t;
}

// Bodies in two parts, the second repeating fields of the first: the codec's
// table, sent again, is the message libprotobuf reads from the same bytes.
TEST(ProtoSemantics, PartsSentTwiceReadAsLibprotobufReadsThem) {
  struct Case {
    const char* what;
    const char* type;
    const char* first;
    const char* second;
  };
  // In the second case, for example, r_i32 must end as 1, 2, 3 and the leaf must hold both a = 4
  // and s = "y". A reader that replaced next would keep just the second part, while one that
  // appended scalars would spoil the i32 case.
  const Case cases[] = {
      {"a message sent twice is merged", "ref3.All3", "leaf { a: 1 }", "leaf { s: \"x\" }"},
      {"lists inside it are appended", "ref3.All3", "next { r_i32: [1, 2] leaf { a: 4 } }",
       "next { r_i32: [3] leaf { s: \"y\" } }"},
      {"a scalar sent twice keeps the last", "ref3.All3", "i32: 1 str: \"a\"", "i32: 2"},
      {"the last oneof member wins", "ref3.All3", "p_int: 5", "p_str: \"x\""},
      {"a message member after a scalar one", "ref3.All3", "p_int: 3", "p_leaf { a: 1 }"},
      {"a scalar member after a message one", "ref3.All3", "p_leaf { a: 1 }", "p_int: 3"},
      {"a message member sent twice is merged", "ref3.All3", "p_leaf { a: 1 }", "p_leaf { s: \"z\" }"},
      {"a group sent twice is merged", "ref2.All2", "Grp { g: 1 }", "Grp { gs: \"a\" }"},
      {"a proto2 oneof", "ref2.All2", "c_suit: HEARTS", "c_inner { x: 1 }"},
      {"proto2 presence at defaults", "ref2.All2", "i32: -7 str: \"hello\"", "inner { }"},
  };
  for (const Case& c : cases) {
    Semantics s;
    // The parts are serialized separately and then joined, since text format would not accept a
    // plain field given twice.
    const std::string bytes = s.bytesOf(c.type, c.first) + s.bytesOf(c.type, c.second);
    const Value decoded = s.decode(c.type, bytes);
    const std::optional<std::string> again = s.codec.encode(c.type, decoded);
    ASSERT_TRUE(again) << c.what;
    // libprotobuf reads the joined bytes and does the merging itself, so the expected result does
    // not have to be written out by hand.
    EXPECT_TRUE(s.sameMessage(c.type, bytes, *again)) << c.what;
  }
}

TEST(ProtoSemantics, OneMemberOfAOneofIsHeldAndTheOthersReadNil) {
  Semantics s;
  const Value m =
      s.decode("ref3.All3", s.bytesOf("ref3.All3", "p_int: 5") + s.bytesOf("ref3.All3", "p_str: \"x\""));
  EXPECT_EQ(m["p_str"], Value("x"));
  // Both were absent or displaced, and nil is what tells a module that; a default of 0 for p_int
  // would look like a value that was sent.
  EXPECT_TRUE(m["p_int"].isNil());
  EXPECT_TRUE(m["p_leaf"].isNil());

  // Given several members, the encoder writes the last in field-number order,
  // the one a reader of all of them would keep.
  const std::optional<std::string> both =
      s.codec.encode("ref3.All3", table({{"p_int", 7}, {"p_leaf", table({{"a", 1}})}}));
  ASSERT_TRUE(both);
  EXPECT_TRUE(s.sameMessage("ref3.All3", s.bytesOf("ref3.All3", "p_leaf { a: 1 }"), *both));
}

TEST(ProtoSemantics, ClosedEnumsTakeOnlyTheirNumbers) {
  Semantics s;
  // suit = 99 (field 12); r_suit unpacked 1, 99, 2 (field 16); packed 3, 77, 4 (field 28).
  const std::string bytes = std::string("\x60\x63", 2) +
                            std::string("\x80\x01\x01\x80\x01\x63\x80\x01\x02", 9) +
                            std::string("\xe2\x01\x03\x03\x4d\x04", 6);
  // 60 is field 12 and 63 is 99. The list tags 80 01 stand for field 16, and e2 01 03 opens a
  // packed run of 3 bytes for field 28. Both lists lose their middle element, so the element
  // expected at index 2 is the one sent third.
  const Value m = s.decode("ref2.All2", bytes);
  EXPECT_EQ(m["suit"], Value(4)) << "an unknown number leaves the declared default";
  // rawGet looks past the defaults, which proves the unknown number was not stored, where the read
  // above alone could not.
  EXPECT_TRUE(m.asTable()->rawGet(Value("suit")).isNil());
  ASSERT_EQ(m["r_suit"].asTable()->length(), 2u);
  EXPECT_EQ(m["r_suit"][2], Value(2));
  ASSERT_EQ(m["r_suit_packed"].asTable()->length(), 2u);
  EXPECT_EQ(m["r_suit_packed"][2], Value(4));

  // An unknown number changes no oneof: c_str stays.
  const Value kept =
      s.decode("ref2.All2", s.bytesOf("ref2.All2", "c_str: \"x\"") + std::string("\xc0\x01\x63", 3));
  // c0 01 63 is field 24 with the value 99. Had it counted as a member being set, it would have
  // displaced the string.
  EXPECT_EQ(kept["c_str"], Value("x"));

  // Open enums keep any number.
  EXPECT_EQ(s.decode("ref3.All3", std::string("\x80\x01\x4d", 3))["color"], Value(77));

  struct Refused {
    const char* what;
    Value table;
  };
  // Reading and writing differ here: an unknown number in a received body is passed over, but one
  // given by a module is refused, because dropping it would lose the module's data unnoticed.
  const Refused refused[] = {
      {"an unknown number", table({{"suit", 99}})},
      {"an unknown name", table({{"suit", "JOKER"}})},
      {"an unknown number in a list", table({{"r_suit", Value::list({1, 99})}})},
      {"an unknown number in a nested message", table({{"inner", table({{"suit", 0}})}})},
  };
  for (const Refused& r : refused) {
    s.log.lines.clear();
    EXPECT_FALSE(s.codec.encode("ref2.All2", r.table)) << r.what;
    ASSERT_EQ(s.log.lines.size(), 1u) << r.what;
    // The reason must be in the log line while the offending number must not, even for the list
    // and nested cases.
    EXPECT_NE(s.log.lines[0].find("not a value of the enum"), std::string::npos) << s.log.lines[0];
    EXPECT_EQ(s.log.lines[0].find("99"), std::string::npos) << "the value is never shown";
  }
  EXPECT_TRUE(s.sameMessage("ref2.All2", s.bytesOf("ref2.All2", "suit: HEARTS"),
                            s.codec.encode("ref2.All2", table({{"suit", "HEARTS"}})).value()));
}

TEST(ProtoSemantics, MapsAreDictsBothWays) {
  Semantics s;
  const Value m =
      s.decode("ref3.All3", s.bytesOf("ref3.All3",
                                      "m_si { key: \"a\" value: 1 } m_si { key: \"b\" value: 2 } "
                                      "m_leaf { key: -5 value { a: 9 } } m_bs { key: true value: \"t\" }"));
  EXPECT_EQ(m["m_si"]["a"], Value(1));
  EXPECT_EQ(m["m_si"]["b"], Value(2));
  // Keys keep their own type: this one is the integer -5 and the next the boolean true, not their
  // text.
  EXPECT_EQ(m["m_leaf"][-5]["a"], Value(9));
  EXPECT_EQ(m["m_bs"][true], Value("t"));
  // A key sent twice keeps its last value.
  const Value again = s.decode("ref3.All3", s.bytesOf("ref3.All3", "m_si { key: \"a\" value: 1 }") +
                                                s.bytesOf("ref3.All3", "m_si { key: \"a\" value: 2 }"));
  EXPECT_EQ(again["m_si"]["a"], Value(2));
  // The size shows that the second entry replaced the first instead of standing beside it.
  EXPECT_EQ(again["m_si"].asTable()->size(), 1u);

  const Value given = table({{"m_si", table({{"a", 1}, {"b", 2}})},
                             {"m_leaf", table({{7, table({{"s", "x"}})}})},
                             {"m_color", table({{3, 2}})}});
  const std::optional<std::string> bytes = s.codec.encode("ref3.All3", given);
  ASSERT_TRUE(bytes);
  // Map entries have no fixed order on the wire, so comparing the bytes could fail for an equal
  // map.
  EXPECT_TRUE(s.sameMessage("ref3.All3",
                            s.bytesOf("ref3.All3",
                                      "m_si { key: \"a\" value: 1 } m_si { key: \"b\" value: 2 } "
                                      "m_leaf { key: 7 value { s: \"x\" } } m_color { key: 3 value: GREEN }"),
                            *bytes));
}

TEST(ProtoSemantics, AListWithOtherKeysIsRefusedNamingTheField) {
  Semantics s;
  Value holes = Value::table();
  // Keys 1 and 3 without 2: writing just the elements up to the gap would lose the 3, and closing
  // the gap would move it.
  holes.set(1, 1);
  holes.set(3, 3);
  struct Case {
    const char* what;
    Value list;
  };
  const Case cases[] = {
      {"a dict", table({{"a", 1}})},
      {"a list with a name", table({{1, 1}, {2, 2}, {"x", 3}})},
      {"a list with a hole", holes},
  };
  for (const Case& c : cases) {
    s.log.lines.clear();
    EXPECT_FALSE(s.codec.encode("ref3.All3", table({{"r_i32", c.list}}))) << c.what;
    ASSERT_EQ(s.log.lines.size(), 1u) << c.what;
    EXPECT_NE(s.log.lines[0].find("ref3.All3.r_i32"), std::string::npos) << s.log.lines[0];
  }
  // A table with no keys is both an empty list and an empty dict. It is accepted and writes
  // nothing, as a repeated field has no way to say it was sent empty.
  EXPECT_EQ(s.codec.encode("ref3.All3", table({{"r_i32", Value::table()}})), std::string())
      << "an empty list";
}

TEST(ProtoSemantics, ATableHoldsWhatCameAndReadsTheRestFromSharedDefaults) {
  Semantics s;
  const Value empty = s.decode("ref2.All2", "");
  // The size counts what the body brought, so it is 0 although the reads below return values.
  EXPECT_EQ(empty.asTable()->size(), 0u);
  EXPECT_EQ(empty["i32"], Value(-7));
  EXPECT_EQ(empty["by"], Value(std::string("\x01\x02", 2)));
  // The default reaches into a message that was never sent: inner is absent, yet its x still reads
  // as declared.
  EXPECT_EQ(empty["inner"]["x"], Value(42));
  EXPECT_EQ(empty["inner"]["suit"], Value(3));
  EXPECT_TRUE(empty["r_inner"].asTable()->empty());
  // Oneof members are the exception to the rule of defaults: with none sent, the member reads nil.
  EXPECT_TRUE(empty["c_suit"].isNil());

  // A default table is fresh for each read: what one reader writes into it
  // reaches no other message.
  empty["inner"].set("x", 1);
  EXPECT_EQ(s.decode("ref2.All2", "")["inner"]["x"], Value(42));

  // Empty records cost a table each, not a table of defaults each.
  std::string records;
  // 92 01 is field 18 with a length, and the length is 00, so 30000 bytes describe 10000 empty
  // messages. Copying the defaults into each would make a small body very costly in memory.
  for (int i = 0; i < 10000; ++i) records += std::string("\x92\x01\x00", 3);  // r_inner {}
  const Value many = s.decode("ref2.All2", records);
  const Table& list = *many["r_inner"].asTable();
  ASSERT_EQ(list.length(), 10000u);
  // Holding nothing while suit still reads 3 shows that the default is looked up at the time of
  // reading and not stored in the record.
  EXPECT_EQ(list.get(5000).asTable()->size(), 0u);
  EXPECT_EQ(list.get(5000)["suit"], Value(3));
}

TEST(ProtoSemantics, BodiesOverTheLimitAreRefusedBeforeDecoding) {
  Semantics s;
  // Ten characters with their tag and length come to at least 12 bytes, so the first body is over
  // this limit.
  s.codec.setMaxBodySize(8);
  s.log.lines.clear();
  EXPECT_FALSE(s.codec.decode("ref3.All3", s.bytesOf("ref3.All3", "str: \"0123456789\"")));
  ASSERT_EQ(s.log.lines.size(), 1u);
  EXPECT_NE(s.log.lines[0].find("above the limit of 8"), std::string::npos) << s.log.lines[0];
  // A small body still decodes, so the refusal before it leaves the codec usable.
  EXPECT_TRUE(s.codec.decode("ref3.All3", s.bytesOf("ref3.All3", "i32: 5")));
}

}  // namespace
}  // namespace felt::test
