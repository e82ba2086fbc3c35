/*
 * Pins the text helpers byte by byte: trimming, URL escaping, searching for the last match,
 * cutting names to a width and spotting an email address. Most tests run a table of cases and
 * print the input on failure. Encoding and decoding are deliberately not exact inverses, and
 * positions from lastString count from 1.
 */
#include "util/format_text.h"

#include <gtest/gtest.h>

namespace felt {
namespace {

TEST(Trim, RemovesEveryKindOfWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim(" \t\n\r\v\fab c\f\v\r\n\t "), "ab c");
  EXPECT_EQ(trim("   "), "");
  EXPECT_EQ(trim(""), "");
  EXPECT_EQ(trim("x"), "x");
}

TEST(UrlEncode, KeepsLettersDigitsDotDashAndTurnsBlanksIntoPlus) {
  struct Case {
    const char* given;
    const char* expected;
  } cases[] = {
      {"a b_c", "a+b%5Fc"},   {"A.z-9", "A.z-9"}, {"~%+&=/", "%7E%25%2B%26%3D%2F"},
      {"\xc3\xa9", "%C3%A9"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(urlEncode(c.given), c.expected) << c.given;
  // The explicit length keeps the zero byte, which would otherwise end the text before it reached
  // urlEncode.
  EXPECT_EQ(urlEncode(std::string("\0\n", 2)), "%00%0A");
}

TEST(UrlDecode, TurnsHexEscapesOfEitherCaseIntoBytesAndLeavesPlus) {
  struct Case {
    const char* given;
    std::string expected;
  } cases[] = {
      {"a+b%5Fc", "a+b_c"}, {"%c3%A9", "\xc3\xa9"},        {"%zz", "%zz"}, {"50%", "50%"}, {"%4", "%4"},
      {"%%41", "%A"},       {"%00", std::string(1, '\0')},
  };
  // An escape that lacks two hex digits stays as it is. In "%%41" the first percent sign is
  // followed by "%4", so it is kept, and the scan then turns "%41" into "A".
  for (const auto& c : cases) EXPECT_EQ(urlDecode(c.given), c.expected) << c.given;
  EXPECT_EQ(urlDecode(urlEncode("key=a b&c~d")), "key=a+b&c~d");  // "+" is not turned back
}

TEST(LastString, FindsTheStartOfTheLastMatchOverlapsIncluded) {
  struct Case {
    const char* text;
    const char* pattern;
    std::optional<std::size_t> expected;
  } cases[] = {
      {"res/sfx/click.mp3", "/", 8},
      {"aaa", "aa", 2},
      {"a.b.c", "%.", 4},  // an escaped dot is a dot
      {"100%", "%%", 4},
      {"abc", "x", std::nullopt},
      {"ab", "abc", std::nullopt},
      {"abc", "", 4},
      {"", "", 1},
  };
  // Positions are 1-based: the last slash of "res/sfx/click.mp3" has index 7 and gives 8. In "aaa"
  // the overlapping match at 2 wins over the one at 1. An empty pattern matches behind the last
  // character, so "abc" gives 4.
  for (const auto& c : cases)
    EXPECT_EQ(lastString(c.text, c.pattern), c.expected) << c.text << " " << c.pattern;
}

// A limit of 7 allows a width of 14, where a plain letter counts 1 and a three-byte character
// counts 2. Fifteen letters are too wide, so 10 stay and two dots follow, while noDots keeps 14.
// Seven three-byte characters fit although they take 21 bytes.
TEST(CheckName, CutsNamesToTheirDisplayWidth) {
  const std::string hindi = "\xe0\xa4\x85";  // one three-byte character
  auto times = [](const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  struct Case {
    std::string text;
    double limit;
    bool noDots;
    std::string expected;
  } cases[] = {
      {times("a", 14), 7, false, times("a", 14)},
      {times("a", 15), 7, false, times("a", 10) + ".."},
      {times("a", 15), 7, true, times("a", 14)},
      {times(hindi, 7), 7, false, times(hindi, 7)},
      {times(hindi, 8), 7, false, times(hindi, 5) + ".."},
      {"abcdefgh", 2, false, "abcd.."},
      {"abcdefgh", 8, false, "abcdefgh"},  // limit not below the byte length
      {"", 7, false, ""},
      {"ab" + times(hindi, 6) + "cd", 4, false, "ab" + hindi + ".."},
      {"abcdefghijk\xf0", 6, false, "abcdefghijk\xf0"},  // a cut-off character at the end
      {"abcdefghijklmnopqrstu", 7.5, false, "abcdefghij.."},
  };
  for (const auto& c : cases) EXPECT_EQ(checkName(c.text, c.limit, c.noDots), c.expected) << c.text;
}

TEST(CheckEmail, FindsAnAddressAnywhereInTheText) {
  struct Case {
    Value text;
    bool expected;
  } cases[] = {
      {"a@b.co", true},
      {"john_doe@mail.com", true},  // only "doe@mail.com" is the address
      {"write to a.b+c@x-y.example.in today", true},
      {"a@b..co", true},
      {"a@b.c", false},
      {"@b.com", false},
      {"a@.com", false},
      {"a@b", false},
      {"a b@c d.com", false},
      {"", false},
      {Value(), false},
      {Value(12), false},
      {Value::table(), false},
  };
  for (const auto& c : cases) EXPECT_EQ(checkEmail(c.text), c.expected) << c.text.toText();
}

}  // namespace
}  // namespace felt
