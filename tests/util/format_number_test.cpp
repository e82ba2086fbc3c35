/*
 * Pins how amounts are shortened for display, how angles are converted, and how enum tables and
 * smallest keys are built from script-like values. The shortening tests sit on both sides of each
 * threshold and check that small numbers come back as numbers, not as texts. Bad input is told in
 * two ways: convertNumberForShort returns an error in its result, while onCoinUnitNum writes to
 * the sink and returns nil.
 */
#include "util/format_number.h"

#include <gtest/gtest.h>

#include <numbers>

#include "support/recording_sink.h"

namespace felt {
namespace {

using test::RecordingSink;

TEST(ConvertNumberForShort, KeepsSmallNumbersAndCutsLargeOnesToThousands) {
  struct Case {
    Value given, expected;
  } cases[] = {
      {999999, 999999},
      {1000000, "1000K"},
      {1999999, "1999K"},
      {-5000000, -5000000},
      {999999.5, 999999.5},
      {1500000.7, "1500K"},
      {0, 0},
  };
  // The cut drops the remainder and does not round: 1999999 gives 1999K, not 2000K. Negative
  // amounts stay whole however large they are.
  for (const auto& c : cases) {
    FormatResult r = convertNumberForShort(c.given);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(r.value, c.expected) << c.given.toText();
  }
  EXPECT_TRUE(convertNumberForShort(999999).value.isInteger());  // the number itself, not a text
}

TEST(ConvertNumberForShort, RefusesNonNumbers) {
  for (const Value& v : {Value(), Value("1000000"), Value(false)}) {
    EXPECT_EQ(convertNumberForShort(v).error, "the parameter should be numeric.");
  }
}

TEST(OnCoinUnitNum, ShortensAboveTenThousandAndFromAHundredMillion) {
  RecordingSink sink;
  struct Case {
    Value given, expected;
  } cases[] = {
      {5, 5},
      {10000, 10000},  // ten thousand itself stays
      {10001, "1.0万"},
      {123456, "12.3万"},
      {99999999, "10000.0万"},  // just below 10^8: rounding gives five digits
      {100000000, "1.0亿"},
      {123456789, "1.2亿"},
      {-20000, -20000},
      {12345.5, "1.2万"},
  };
  // Here the quotient is rounded to one decimal: 123456 / 10000 = 12.3456 gives 12.3, and 99999999
  // / 10000 = 9999.9999 gives 10000.0. The unit is chosen before the rounding.
  for (const auto& c : cases) EXPECT_EQ(onCoinUnitNum(c.given, sink), c.expected) << c.given.toText();
  EXPECT_TRUE(onCoinUnitNum(10000, sink).isInteger());
  EXPECT_TRUE(sink.lines.empty());
}

TEST(OnCoinUnitNum, AnAbsentAmountGivesANoticeAndNothing) {
  RecordingSink sink;
  EXPECT_TRUE(onCoinUnitNum(Value(), sink).isNil());
  EXPECT_TRUE(onCoinUnitNum(Value("100"), sink).isNil());
  // One line for each refused call; a numeric text is refused just like nil.
  EXPECT_EQ(sink.lines.size(), 2u);
}

TEST(AngleConversion, UsesTheFixedFactors) {
  EXPECT_DOUBLE_EQ(radian2angle(1), 57.29577951);
  EXPECT_DOUBLE_EQ(angle2radian(1), 0.01745329252);
  // The factor has only ten digits, so the result is close to 180 but not exact.
  EXPECT_NEAR(radian2angle(std::numbers::pi), 180, 1e-6);
}

TEST(DeclarEnumWithTable, NumbersNamesFromTheStart) {
  Value names = Value::list({"Guest", "WeChat", "Account"});
  // A nil start counts from 1, so the third name gets 3.
  Value byDefault = declarEnumWithTable(Value(), names);
  EXPECT_EQ(byDefault["Guest"], Value(1));
  EXPECT_EQ(byDefault["Account"], Value(3));
  Value fromZero = declarEnumWithTable(0, names);
  EXPECT_EQ(fromZero["Guest"], Value(0));
  EXPECT_EQ(fromZero["WeChat"], Value(1));
  EXPECT_TRUE(declarEnumWithTable(1, Value()).asTable()->empty());
}

TEST(GetTableMinKey, GivesTheSmallestKeyOfOneKind) {
  Value numbers = Value::table();
  numbers.set(30, "a");
  numbers.set(-2.5, "b");
  numbers.set(7, "c");
  EXPECT_EQ(getTableMinKey(numbers), Value(-2.5));
  Value texts = Value::table();
  texts.set("pool", 1);
  texts.set("deals", 1);
  EXPECT_EQ(getTableMinKey(texts), Value("deals"));
  EXPECT_TRUE(getTableMinKey(Value::table()).isNil());
  EXPECT_TRUE(getTableMinKey(Value(3)).isNil());
  Value mixed = Value::table();
  mixed.set(1, 1);
  mixed.set("a", 1);
  // Number and text keys have no common order, so a mixed table gives nil.
  EXPECT_TRUE(getTableMinKey(mixed).isNil());
}

}  // namespace
}  // namespace felt
