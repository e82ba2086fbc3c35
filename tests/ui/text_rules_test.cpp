/*
 * Checks text rules that need no scene: cutting a label to a byte limit, sizing a toast from its
 * text, and counting how often a marquee text is shown. Most are tables of cases run through one
 * parameterised test, with a short description printed when a case fails. Lengths are counted in
 * bytes, not characters, so many cases use multi-byte text.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui/pmd_queue.h"
#include "ui/string_handle.h"
#include "ui/toast_metrics.h"

namespace felt {
namespace {

struct CutCase {
  const char* what;
  std::string label;
  int limit;
  std::string expected;
};

class StringHandleCuts : public ::testing::TestWithParam<CutCase> {};

TEST_P(StringHandleCuts, KeepsWholeCharactersBeforeTheLimit) {
  const CutCase& c = GetParam();
  // A label within the limit is returned whole; a longer one is cut and gets "...". Two three-byte
  // characters with a limit of 4 keep the first. With a limit of 3 they keep none, because a
  // multi-byte character that ends exactly at the limit is dropped, while plain ASCII may fill it.
  EXPECT_EQ(stringHandle(c.label, c.limit), c.expected) << c.what;
}

// "\u00e9" is two bytes, "\u4e2d" three, "\u0915" (Devanagari ka) three,
// "\U0001F600" four.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringHandleCuts,
    ::testing::Values(CutCase{"ascii over the limit", "abcdef", 4, "abcd..."},
                      CutCase{"ascii at the limit", "abcd", 4, "abcd"},
                      CutCase{"three-byte character ending at the limit", "\u4e2d\u6587", 4, "\u4e2d..."},
                      CutCase{"three-byte character ending exactly at byte n", "\u4e2d\u6587", 3, "..."},
                      CutCase{"two-byte character starting at byte n", "abc\u00e9x", 4, "abc..."},
                      CutCase{"four-byte character starting at byte n", "abc\U0001F600", 4, "abc..."},
                      CutCase{"devanagari starting at byte n", "abc\u0915\u0916", 4, "abc..."},
                      CutCase{"devanagari middle byte at n", "ab\u0915\u0916", 4, "ab..."},
                      CutCase{"continuation byte at n after a lead byte", "a\u00e9\u00e9", 3, "a..."},
                      CutCase{"stray continuation bytes at the start", "\x80\x80\x80x", 2, "..."},
                      CutCase{"stray continuation byte first", "\x80x", 1, "..."},
                      CutCase{"zero limit", "abc", 0, "..."}, CutCase{"negative limit", "abc", -3, "..."},
                      CutCase{"empty text", "", 0, ""}));

struct SizeCase {
  const char* what;
  std::string content;
  bool portrait;
  Size expected;
  // Whether a separate text box is expected; without wrapping the metrics leave it empty.
  bool wraps;
};

class ToastSizes : public ::testing::TestWithParam<SizeCase> {};

TEST_P(ToastSizes, FollowTheByteLength) {
  const SizeCase& c = GetParam();
  // On one line the width comes to 13 per byte plus 70: 10 bytes give 200, and ten three-byte
  // characters give 30 * 13 + 70 = 460. Portrait caps it at 0.95 * 720 = 684 and adds 60 of height
  // per line.
  ToastMetrics m = toastMetrics(c.content, c.portrait, Size(1280, 720));
  EXPECT_EQ(m.background, c.expected) << c.what;
  EXPECT_EQ(m.textBox.has_value(), c.wraps) << c.what;
}

// Joins n copies; zero or a negative n gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToastSizes,
    ::testing::Values(
        SizeCase{"ten ascii in landscape", "abcdefghij", false, Size(200, 60), false},
        SizeCase{"ten three-byte characters", repeat("\u4e2d", 10), false, Size(460, 60), false},
        SizeCase{"long text in landscape never wraps", repeat("a", 100), false, Size(1370, 60), false},
        SizeCase{"100 bytes in portrait wrap to two lines", repeat("a", 100), true, Size(684, 120), true},
        SizeCase{"short text in portrait keeps one line", "abcdefghij", true, Size(200, 60), false}));

TEST(ToastSizes, WrappedTextBoxLeavesTheMarginAndHoldsEveryLine) {
  ToastMetrics m = toastMetrics(repeat("a", 200), true, Size(1280, 720));
  ASSERT_TRUE(m.textBox.has_value());
  // The text box is the capped width less the margin, 684 - 70 = 614, and four lines of 60 make
  // 240.
  EXPECT_EQ(*m.textBox, Size(614, 240));
  EXPECT_EQ(m.background, Size(684, 240));
}

struct RepeatCase {
  const char* what;
  // A Value and not an int, so that a case can also pass text as the count.
  Value times;
  int passes;
};

class MarqueeRepeats : public ::testing::TestWithParam<RepeatCase> {};

TEST_P(MarqueeRepeats, ShowTheTextThatManyTimesWhenAlone) {
  const RepeatCase& c = GetParam();
  PmdQueue queue;
  ASSERT_TRUE(queue.push("news", c.times));
  int passes = 0;
  // The cap ends the loop for a text with count -1, which never leaves the queue while alone; its
  // case therefore expects exactly 100. Zero, -5 and a non-number each give a single pass.
  while (!queue.empty() && passes < 100) {
    queue.finishHeadPass();
    ++passes;
  }
  EXPECT_EQ(passes, c.passes) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MarqueeRepeats,
                         ::testing::Values(RepeatCase{"three", 3, 3}, RepeatCase{"once", 1, 1},
                                           RepeatCase{"zero", 0, 1}, RepeatCase{"below -1", -5, 1},
                                           RepeatCase{"not a number", "twice", 1},
                                           RepeatCase{"repeat alone never ends", -1, 100}));

TEST(MarqueeRepeats, RepeatingTextGivesWayToAWaitingOne) {
  PmdQueue queue;
  queue.push("welcome", -1);
  queue.finishHeadPass();
  EXPECT_EQ(queue.head().text, "welcome");
  queue.push("jackpot", 1);
  // With another text waiting, finishing the pass drops the repeating one. The earlier call, made
  // while it was alone, kept it at the head.
  queue.finishHeadPass();
  ASSERT_EQ(queue.size(), 1u);
  EXPECT_EQ(queue.head().text, "jackpot");
}

TEST(MarqueeRepeats, IgnoresANonTextMessage) {
  PmdQueue queue;
  EXPECT_FALSE(queue.push(42, 1));
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace felt
