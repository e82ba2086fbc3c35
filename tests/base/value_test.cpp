/*
 * Pins down the rules of Value tables and of their JSON form. Tables are shared by reference,
 * their keys are typed, and lists count from 1 with a length that stops before a gap. Parsing
 * builds such tables and writing turns them back into text.
 */
#include "base/value.h"

#include <gtest/gtest.h>

#include "base/json.h"

namespace felt {
namespace {

TEST(Value, IntegralNumberKeyIsTheIntegerKey) {
  Value t = Value::table();
  t.set(1.0, "a");
  // A whole floating-point key is stored as its integer, so both forms reach one entry.
  EXPECT_EQ(t.get(1), Value("a"));
  EXPECT_EQ(t.asTable()->size(), 1u);
}

TEST(Value, TextAndNumberKeysAreDistinct) {
  Value t = Value::table();
  t.set(1, "number");
  t.set("1", "text");
  EXPECT_EQ(t.get(1).asText(), "number");
  EXPECT_EQ(t.get("1").asText(), "text");
}

TEST(Value, TablesCompareByIdentity) {
  Value a = Value::table();
  Value b = Value::table();
  Value alias = a;
  EXPECT_NE(a, b);
  EXPECT_EQ(a, alias);
  // Copying a Value copies the reference, so a change through the alias is seen through the first
  // name.
  alias.set("k", 5);
  EXPECT_EQ(a.get("k").asInteger(), 5);
}

TEST(Value, SettingNilRemovesAndLengthFollowsTheBorder) {
  Value t = Value::list({1, 2, 3});
  EXPECT_EQ(t.asTable()->length(), 3u);
  t.set(2, Value());
  // With entry 2 gone, entry 3 still exists, but the length counts only the unbroken run from 1.
  EXPECT_EQ(t.asTable()->length(), 1u);
}

TEST(Value, LargeTablesStayConsistentAfterRemoval) {
  Value t = Value::table();
  for (int i = 0; i < 100; ++i) t.set("k" + std::to_string(i), i);
  t.set("k10", Value());
  EXPECT_TRUE(t.get("k10").isNil());
  EXPECT_EQ(t.get("k99").asInteger(), 99);
  t.set("k10", 7);
  EXPECT_EQ(t.get("k10").asInteger(), 7);
}

// A floating-point 2.0 keeps its decimal in text, although as a key it would equal 2.
TEST(Value, TextForms) {
  struct Case {
    Value value;
    std::string text;
  } cases[] = {{Value(), "nil"}, {true, "true"}, {42, "42"}, {1.5, "1.5"}, {2.0, "2.0"}, {"x", "x"}};
  for (const auto& c : cases) EXPECT_EQ(c.value.toText(), c.text);
}

TEST(Json, RoundTripsObjectsAndArrays) {
  auto v = parseJson(R"({"a":[1,2,{"b":true}],"c":"d","e":1.5})");
  ASSERT_TRUE(v);
  // JSON arrays become lists counted from 1, so index 3 is the object.
  EXPECT_EQ(v->get("a").get(3).get("b").asBool(), true);
  auto again = parseJson(toJson(*v));
  ASSERT_TRUE(again);
  EXPECT_EQ(again->get("c").asText(), "d");
  EXPECT_EQ(again->get("a").asTable()->length(), 3u);
}

TEST(Json, BadInputGivesNoValue) {
  for (const char* text : {"", "{", "[1,", "{\"a\":}", "nul"}) {
    std::string error;
    EXPECT_FALSE(parseJson(text, &error)) << text;
    EXPECT_FALSE(error.empty());
  }
}

TEST(Json, CyclesAreCut) {
  Value t = Value::table();
  t.set("self", t);
  // A table met again inside itself is written as null, which ends the recursion.
  EXPECT_EQ(toJson(t), R"({"self":null})");
  t.set("self", Value());  // shared tables count references: break the cycle
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

TEST(Value, LongListsAppendAndKeepTheirBorderThroughRemovals) {
  Value t = Value::table();
  for (int i = 1; i <= 100; ++i) t.asTable()->append(i * 10);
  EXPECT_EQ(t.asTable()->length(), 100u);
  EXPECT_EQ(t.get(100).asInteger(), 1000);
  t.set(50, Value());
  // Entries 51 to 100 remain stored behind the gap, so refilling 50 brings the length straight
  // back to 100.
  EXPECT_EQ(t.asTable()->length(), 49u);
  t.set(50, 5);
  EXPECT_EQ(t.asTable()->length(), 100u);
  t.set("name", "x");  // a text key beside the list
  t.asTable()->append(7);
  // The text key does not count towards the length, so the append lands at 100 + 1.
  EXPECT_EQ(t.get(101).asInteger(), 7);
  EXPECT_EQ(t.get("name").asText(), "x");
}

}  // namespace
}  // namespace felt
