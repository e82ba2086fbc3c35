/*
 * Checks how text is measured, wrapped and split by script. Labels are created with real fonts and
 * their content sizes compared with each other or with measureLine, so few expectations depend on
 * exact glyph widths. An empty log in some tests confirms that no font problem was reported, and
 * the last test covers the opposite case, where no font file can be found and sizes must still
 * come out.
 */
#include <gtest/gtest.h>

#include "engine/render/text_layout.h"
#include "engine/widgets/label.h"
#include "engine/widgets/text.h"
#include "widgets_fixture.h"

namespace felt {
namespace {

using test::WidgetsFixture;

TEST(LabelMetrics, LongerTextIsWiderAndLargerFontIsTaller) {
  WidgetsFixture f;
  auto shortLabel = Label::create(f.assets, "Play", 24);
  auto longLabel = Label::create(f.assets, "Play now and win", 24);
  auto bigLabel = Label::create(f.assets, "Play", 48);
  EXPECT_GT(shortLabel->getContentSize().width, 20);
  // The factors are looser than the plain ratios of 16 to 4 characters and 48 to 24 points, since
  // letter widths vary and sizes may round.
  EXPECT_GT(longLabel->getContentSize().width, 2.5f * shortLabel->getContentSize().width);
  EXPECT_GT(bigLabel->getContentSize().height, 1.8f * shortLabel->getContentSize().height);
  // Proportional metrics: an "i" is narrower than a "W".
  EXPECT_LT(Label::create(f.assets, "iiii", 24)->getContentSize().width,
            Label::create(f.assets, "WWWW", 24)->getContentSize().width);
  EXPECT_TRUE(f.log.lines.empty());
}

TEST(LabelMetrics, WrappingWidthBreaksOnWordsAndGrowsHeight) {
  WidgetsFixture f;
  const std::string text = "By signing up you agree to the terms and the privacy policy of the game";
  auto oneLine = Label::create(f.assets, text, 24);
  // A width of 200 with a height of 0 limits the line length only, and the label grows downwards
  // as lines are added.
  auto wrapped = Label::create(f.assets, text, 24, {200, 0});
  EXPECT_EQ(oneLine->getStringNumLines(), 1);
  EXPECT_GT(wrapped->getStringNumLines(), 3);
  // A wrapped label reports the width it was given, not that of its longest line.
  EXPECT_EQ(wrapped->getContentSize().width, 200);
  EXPECT_GT(wrapped->getContentSize().height, 3 * oneLine->getContentSize().height);
  for (const auto& line : wrapped->getTextLayout().lines) {
    EXPECT_LE(measureLine(f.assets.fonts(), line, 24), 200) << line;
    EXPECT_NE(line.front(), ' ') << "lines break at spaces, which are dropped";
  }
  // Line spacing is added between lines.
  float before = wrapped->getContentSize().height;
  wrapped->setLineSpacing(8);
  // Spacing goes between lines and not after the last, so n lines grow by 8 * (n - 1): five lines
  // would add 32.
  EXPECT_FLOAT_EQ(wrapped->getContentSize().height, before + 8 * (wrapped->getStringNumLines() - 1));
}

// The word has no space to break at, so the only way to keep every line within 80 is to split
// inside it.
TEST(LabelMetrics, WordWiderThanTheBoxIsSplitBetweenCharacters) {
  WidgetsFixture f;
  auto label = Label::create(f.assets, "Supercalifragilisticexpialidocious", 24, {80, 0});
  EXPECT_GT(label->getStringNumLines(), 2);
  for (const auto& line : label->getTextLayout().lines)
    EXPECT_LE(measureLine(f.assets.fonts(), line, 24), 80);
}

TEST(LabelMetrics, DevanagariIsMeasuredWithTheNotoFace) {
  WidgetsFixture f;
  // The script is decided by the characters and not the language: a Hindi word in Latin letters
  // stays Latin.
  EXPECT_EQ(FontLibrary::scriptOf("Namaste"), FontScript::Latin);
  EXPECT_EQ(FontLibrary::scriptOf("\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87"),
            FontScript::Devanagari);
  EXPECT_NE(f.assets.fonts().fileOf(FontScript::Devanagari).find("NotoSansDevanagari"), std::string::npos);
  EXPECT_NE(f.assets.fonts().fileOf(FontScript::Latin).find("DejaVuSans"), std::string::npos);
  // "नमस्ते दुनिया" ("hello world"): real glyph advances, and wrapping works.
  const std::string hindi =
      "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87 "
      "\xe0\xa4\xa6\xe0\xa5\x81\xe0\xa4\xa8\xe0\xa4\xbf\xe0\xa4\xaf\xe0\xa4\xbe";
  auto label = Label::create(f.assets, hindi, 30);
  EXPECT_GT(label->getContentSize().width, 60);
  // At 60 percent of the full width the two words no longer fit on one line but each fits alone,
  // so the break falls at the single space between them.
  auto narrow = Label::create(f.assets, hindi, 30, {label->getContentSize().width * 0.6f, 0});
  EXPECT_EQ(narrow->getStringNumLines(), 2);
  EXPECT_TRUE(f.log.lines.empty());
}

TEST(LabelMetrics, MixedTextDrawsEachScriptWithItsOwnFace) {
  WidgetsFixture f;
  const std::string namaste = "\xe0\xa4\xa8\xe0\xa4\xae\xe0\xa4\xb8\xe0\xa5\x8d\xe0\xa4\xa4\xe0\xa5\x87";
  // The space after the question mark stays with the Latin run, and the closing exclamation mark
  // joins the Devanagari run before it, so punctuation does not start a run of its own.
  auto runs = splitRuns("Retry? " + namaste + "!");
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].script, FontScript::Latin);
  EXPECT_EQ(runs[0].text, "Retry? ");
  EXPECT_EQ(runs[1].script, FontScript::Devanagari);
  EXPECT_EQ(runs[1].text, namaste + "!");
  // The Latin part is measured with DejaVu even though the text holds Devanagari.
  float mixed = measureLine(f.assets.fonts(), "Retry? " + namaste, 24);
  float latin = measureLine(f.assets.fonts(), "Retry? ", 24);
  float hindi = measureLine(f.assets.fonts(), namaste, 24);
  // The width of a mixed line is the sum of its runs, each measured with its own face.
  EXPECT_FLOAT_EQ(mixed, latin + hindi);
}

TEST(LabelMetrics, OutlineGrowsTheLabel) {
  WidgetsFixture f;
  auto label = Label::create(f.assets, "Rummy", 24);
  Size plain = label->getContentSize();
  label->enableOutline({27, 27, 27, 255}, 2);
  // The outline of 2 is added on both sides of each dimension, hence 4.
  EXPECT_FLOAT_EQ(label->getContentSize().width, plain.width + 4);
  EXPECT_FLOAT_EQ(label->getContentSize().height, plain.height + 4);
}

TEST(TextWidget, SizeFollowsTextUntilGivenAnArea) {
  WidgetsFixture f;
  auto text = Text::create(f.assets, "Hi", "", 26);
  float small = text->getContentSize().width;
  text->setString("Hello there, player");
  EXPECT_GT(text->getContentSize().width, 3 * small);
  EXPECT_EQ(text->getString(), "Hello there, player");
  // Once an area is set, the content size is exactly that area and no longer follows the text,
  // which wraps inside it.
  text->setTextAreaSize({100, 200});
  EXPECT_EQ(text->getContentSize(), Size(100, 200));
  EXPECT_GT(text->getVirtualRenderer()->getStringNumLines(), 1);
}

TEST(FontLibrary, MissingFontFilesAreReportedOnceAndTextsStillGetASize) {
  test::CollectSink log;
  FontConfig config;
  // No font can be found in this directory, which forces the fallback measurement.
  config.dirs = {"/nonexistent/"};
  FontLibrary fonts(config, &log);
  TextLayout a = layoutText(fonts, "abc", 20);
  TextLayout b = layoutText(fonts, "abcdef", 20);
  // Even without a font the width grows with the text, so layouts do not collapse to zero.
  EXPECT_GT(b.width, a.width);
  // Comparing the whole log shows that two layouts produced only one message.
  EXPECT_EQ(log.lines, std::vector<std::string>{"font not found: DejaVuSans.ttf"});
}

}  // namespace
}  // namespace felt
