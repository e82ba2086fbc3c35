/*
 * Pins the date and time texts, the India time shift and the formatting of time spans. Tests whose
 * result depends on the local zone use the IndiaTime fixture, which sets the process zone first;
 * the others are plain arithmetic and need no zone. Time comes from a ManualClock or a fixed
 * stamp, so the expected texts do not depend on the day of the run.
 */
#include "util/format_time.h"

#include <cmath>

#include "util/local_time_zone.h"

namespace felt {
namespace {

using test::IndiaTime;
constexpr std::int64_t kStart = static_cast<std::int64_t>(ManualClock::kDefaultStart);  // 05:30:00 in India

using DateTexts = IndiaTime;

TEST_F(DateTexts, FollowTheirFormatsInLocalTime) {
  // The full date puts the day first, while the short one puts the month first.
  EXPECT_EQ(convertFullDate(kStart), "01/12/2026");
  EXPECT_EQ(convertDayMonth(kStart), "12/01");
  EXPECT_EQ(getGivedTimeStr(kStart + 3 * 3600 + 7), "20261201-08:30:07");
  ManualClock clock;
  clock.advance(0.9);  // a fraction does not round up
  EXPECT_EQ(getCurrentTimeStr(clock), "20261201-05:30:00");
}

TEST_F(DateTexts, LastSevenDatesStepBackOneDayFromTheGivenOne) {
  Value list = getLast7Date(kStart);
  ASSERT_EQ(list.asTable()->length(), 7u);
  EXPECT_EQ(list[1][1], Value("12/01"));
  // Each entry holds the text at 1 and the stamp at 2, and the list starts with the given day
  // itself.
  EXPECT_EQ(list[1][2], Value(kStart));
  EXPECT_EQ(list[2][1], Value("11/30"));
  EXPECT_EQ(list[7][1], Value("11/25"));
  EXPECT_EQ(list[7][2], Value(kStart - 6 * 86400));
}

using LocalTimeSpan = IndiaTime;

TEST_F(LocalTimeSpan, ShowsAmUpToNoonHourAndPmWithTheHourMinusTwelve) {
  ManualClock clock;  // 05:30:00 local
  struct Case {
    double offset;
    const char* expected;
  } cases[] = {
      {0, "AM 05:30:00"},
      {-5.5 * 3600, "AM 00:00:00"},
      {18 * 3600 + 40 * 60, "AM 00:10:00"},
      {7 * 3600 + 5, "AM 12:30:05"},
      {7 * 3600 + 35 * 60, "PM 01:05:00"},
      {18 * 3600 + 29 * 60 + 59, "PM 11:59:59"},
  };
  // The offset is added to 05:30:00 and wraps at midnight: 18:40 later is 24:10, shown as 00:10.
  // The noon hour stays AM, so 7 hours and 5 seconds give AM 12:30:05, and PM starts at 13:00,
  // where 13:05 becomes 01:05.
  for (const auto& c : cases) EXPECT_EQ(getLocalTimeSpanStr(clock, c.offset), c.expected) << c.offset;
  EXPECT_EQ(getLocalTimeSpanStr(clock), "AM 05:30:00");
}

TEST(IndiaTimeStamp, SubtractsTwoAndAHalfHoursOnlyWhenStampsAreNotIndiaTime) {
  EXPECT_EQ(getIndiaTimeTamp(Value(kStart), true), Value(kStart));
  EXPECT_EQ(getIndiaTimeTamp(Value(kStart), false), Value(kStart - 9000));
  // An integer stamp must stay an integer after the shift, while 9000.5 keeps its fraction.
  EXPECT_TRUE(getIndiaTimeTamp(Value(kStart), false).isInteger());
  EXPECT_EQ(getIndiaTimeTamp(Value(9000.5), false), Value(0.5));
  EXPECT_TRUE(getIndiaTimeTamp(Value("1796083200"), false).isNil());
}

TEST(TimeSpanText, RoundsToTheSecondAndShowsHoursOnlyWhenThereAreAny) {
  struct Case {
    Value seconds;
    const char* expected;
  } cases[] = {
      {0, "00:00"},       {59.4, "00:59"},      {59.5, "01:00"},       {-0.4, "00:00"},
      {-0.5, "00:00"},    {-0.6, "-00:01"},     {-61, "-01:01"},       {3599, "59:59"},
      {3661, "01:01:01"}, {-3661, "-01:01:01"}, {360000, "100:00:00"},
  };
  // Halves round upwards, as floor(x + 0.5) does: 59.5 becomes 60, -0.5 becomes 0 without a sign,
  // and -0.6 becomes -1. Hours do not wrap into days, so 360000 seconds show 100 hours.
  for (const auto& c : cases) {
    FormatResult r = convertTimeSpanToString(c.seconds);
    EXPECT_TRUE(r.ok()) << c.seconds.toText();
    EXPECT_EQ(r.value, Value(c.expected)) << c.seconds.toText();
  }
}

TEST(TimeSpanText, RefusesWhatIsNotAFiniteNumber) {
  for (const Value& v : {Value(), Value("61"), Value(true), Value::table(), Value(HUGE_VAL), Value(NAN)}) {
    FormatResult r = convertTimeSpanToString(v);
    EXPECT_EQ(r.error, "the parameter should be numeric.") << v.toText();
    EXPECT_TRUE(r.value.isNil());
  }
}

}  // namespace
}  // namespace felt
