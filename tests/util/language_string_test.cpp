/*
 * Pins which language is loaded and what the English and Hindi tables hold. A stored choice counts
 * only if switching is allowed and the name is known; otherwise English is used. The tables must
 * stay parallel, and texts that callers join to names or numbers must keep their blanks and
 * placeholders.
 */
#include "util/language_string.h"

#include <gtest/gtest.h>

#include "platform/file_utils.h"
#include "platform/user_default.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

TEST(LanguageString, ChoosesTheStoredLanguageOnlyWhenSwitchingIsOn) {
  struct Case {
    const char* stored;
    bool canSwitch;
    const char* language;
  } cases[] = {
      {"Hindi", true, "Hindi"}, {"Hindi", false, "English"}, {"English", true, "English"},
      {"", true, "English"},    {"French", true, "English"},
  };
  // A name without a table, such as French, falls back to English just like an empty one.
  for (const Case& c : cases) {
    EXPECT_EQ(LanguageString::chooseLanguage(c.stored, c.canSwitch), c.language) << c.stored << c.canSwitch;
  }
}

TEST(LanguageString, LoadsEnglishWhenNothingIsStored) {
  test::TempDir dir;
  // Fresh folders give a store without a saved language, so the first load shows the default.
  FileUtils files(dir.dir(), dir.dir());
  NullSink sink;
  UserDefault store(files, sink);
  EXPECT_EQ(LanguageString::load(store, true).language(), "English");
  store.setStringForKey("language", "Hindi");
  LanguageString hindi = LanguageString::load(store, true);
  EXPECT_EQ(hindi.language(), "Hindi");
  EXPECT_EQ(hindi.get("points_score"), "स्कोर:%d");
  // Hindi is still stored here, yet the English text comes back because switching is off.
  EXPECT_EQ(LanguageString::load(store, false).get("points_score"), "Score:%d");
}

TEST(LanguageString, BothTablesHoldTheSameKeysInTheSameOrder) {
  const StringTable& en = LanguageString::English();
  const StringTable& hi = LanguageString::Hindi();
  // This must stop the test on a mismatch, since the loop uses one index for both tables.
  ASSERT_EQ(en.size(), hi.size());
  for (std::size_t i = 0; i < en.size(); ++i) {
    EXPECT_EQ(en[i].first, hi[i].first);
    EXPECT_FALSE(hi[i].second.empty()) << hi[i].first;
  }
  EXPECT_EQ(en.front().first, "Facebook");
  // Index 50 counts from 0. Inserting or moving an entry before it breaks this check even when
  // both tables change alike.
  EXPECT_EQ(en[50].first, "pool_scoreTitle");
}

TEST(LanguageString, KeepsTheTextsCallersJoinToNamesAndNumbers) {
  struct Row {
    const char* key;
    const char* text;
  } rows[] = {
      {"points_waitTime", "The game will start in %d second(s)"},
      {"points_switchTip", "You will lose %d.Are you sure you want to switch table?"},
      {"points_lobbyTip", "You will lose %d.Are you sure you want to leave the table?"},
      {"points_bigCard", " won the toss and will play first. Reseating players in their order."},
      {"points_loseDeclare", " has declared. Group your cards and declare."},
      {"gamelist_player", " Players"},
      {"login_OTP", "OTP send to "},
      {"points_finishSlot", "FINISH\nSLOT"},
  };
  // Compared in full, because a lost leading or trailing blank would glue the text to the name or
  // number beside it.
  for (const Row& r : rows) EXPECT_EQ(LanguageString::lookup("English", r.key), r.text);
  // The Hindi texts keep the placeholders and the joining blanks.
  EXPECT_NE(LanguageString::lookup("Hindi", "points_waitTime").find("%d"), std::string::npos);
  EXPECT_EQ(LanguageString::lookup("Hindi", "gamelist_player").front(), ' ');
  EXPECT_EQ(LanguageString::lookup("Hindi", "login_OTP").back(), ' ');
  // An unknown key gives an empty text.
  EXPECT_EQ(LanguageString::lookup("English", "no_such_key"), "");
}

}  // namespace
}  // namespace felt
