#include <gtest/gtest.h>

#include "base/json.h"

namespace felt {
namespace {

// Each limit refuses the text that passes it by one and takes the text at it.
TEST(JsonLimits, EachLimitRefusesWhatPassesIt) {
  const JsonLimits limits{.maxBytes = 40, .maxDepth = 3, .maxValues = 6};
  struct Case {
    const char* text;
    const char* refusal;  // nullptr: decodes
  } cases[] = {
      {"[[[1]]]", nullptr},
      {"[[[[1]]]]", "nested deeper than 3 levels"},
      {"[1,2,3,4,5]", nullptr},
      {"[1,2,3,4,5,6]", "more than 6 values"},
      {R"({"a":{},"b":[],"c":null,"d":1})", nullptr},
      {R"({"a":{},"b":[],"c":0,"d":1,"e":2,"f":3})", "more than 6 values"},
      {R"(["0123456789","0123456789","0123456789"])", nullptr},
      {R"(["0123456789","0123456789","01234567890"])", "larger than 40 bytes"},
      {"[1,2", "not valid JSON"},
      {"[1] 2", "not valid JSON"},
  };
  for (const Case& c : cases) {
    std::string why;
    std::optional<Value> v = parseJson(c.text, &why, limits);
    if (c.refusal) {
      EXPECT_FALSE(v) << c.text;
      EXPECT_NE(why.find(c.refusal), std::string::npos) << c.text << ": " << why;
    } else {
      EXPECT_TRUE(v) << c.text << ": " << why;
    }
  }
}

TEST(JsonLimits, DecodesAsBeforeWithinThem) {
  std::optional<Value> v = parseJson(R"({"a":[1,null,3],"a2":{"k":"v","k":"w"},"big":18446744073709551615})");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->get("a").get(3), Value(3));  // a null keeps its slot
  EXPECT_TRUE(v->get("a").get(2).isNil());
  EXPECT_EQ(v->get("a2").get("k"), Value("w"));  // the last duplicate wins
  EXPECT_TRUE(v->get("big").isNumber());
  EXPECT_EQ(parseJson("\"text\""), Value("text"));
  // Default limits: far deeper than any document is still refused, not a crash.
  EXPECT_FALSE(parseJson(std::string(100000, '[') + std::string(100000, ']')));
}

}  // namespace
}  // namespace felt
