/*
 * Checks that edition rules in the settings choose logos and login-scene values by looking for a
 * word inside the application name, and that the lobby's game buttons get their positions. The
 * Branding tests build a rule table, from inline JSON or from the shipped settings, and pass it
 * with a callback for the name and a recording log sink. The getters are then compared with a
 * rule's values or the defaults, while the sink shows whether rules were dropped or moved.
 */
#include "update/branding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "support/recording_sink.h"
#include "update/lobby_games.h"

namespace felt {
namespace {

// The parse result is dereferenced unchecked, so the text must be valid JSON.
Value json(const std::string& text) {
  return *parseJson(text);
}

Value shippedEditions(const char* file) {
  const auto path =
      std::filesystem::path(FELT_SOURCE_DIR) / "settings" / file;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return parseJson(text.str())->get(Branding::kSettingsKey);
}

TEST(Branding, NoAppNameGivesTheDefaultRows) {
  test::RecordingSink log;
  Branding branding(
      shippedEditions("felt.json"), [] { return std::string(); }, log);
  EXPECT_EQ(branding.getFirstSceneLogoName(), "res/login/logo.jpg");
  EXPECT_EQ(branding.getUpdateSceneBgAndLogoName(),
            std::make_pair(std::string("login/login_img_bg.png"), std::string("login/login_img_logoBr.png")));
  EXPECT_EQ(branding.getLoginSceneConfig(), LoginSceneConfig{});
}

TEST(Branding, TheLongerEditionNameWinsOverTheGameWordInsideIt) {
  // Listed in the wrong order on purpose: the general word first.
  const Value editions = json(R"({
    "firstScene": [{"match": "Rummy", "logo": "plain.jpg"}, {"match": "Rummy Star", "logo": "star.jpg"}],
    "loginScene": [{"match": "Rummy", "logoOffsetX": 5},
                   {"match": "Rummy Star", "background": "star_bg.png", "table": "", "logoOffsetX": -16}]
  })");
  test::RecordingSink log;
  // The callback reads this variable by reference. Assigning it below changes the answers of the
  // same Branding object, so the name must be asked for at each getter call and not kept from
  // construction.
  std::string appName = "Rummy Star Club";
  Branding branding(
      editions, [&] { return appName; }, log);
  EXPECT_EQ(branding.getFirstSceneLogoName(), "star.jpg");
  LoginSceneConfig star = branding.getLoginSceneConfig();
  EXPECT_EQ(star.background, "star_bg.png");
  // The rule sets table to an empty string, which must come through as empty; declaration is
  // absent from the rule and so falls back to the default.
  EXPECT_EQ(star.table, "");
  EXPECT_EQ(star.logoOffsetX, -16);
  EXPECT_EQ(star.declaration, LoginSceneConfig{}.declaration) << "unset columns keep the default";

  appName = "Royal Rummy";
  EXPECT_EQ(branding.getFirstSceneLogoName(), "plain.jpg");
  appName = "Poker Night";
  EXPECT_EQ(branding.getFirstSceneLogoName(), "res/login/logo.jpg");
  // The update-scene table is not in these settings: its defaults stand.
  EXPECT_EQ(branding.getUpdateSceneBgAndLogoName().second, "login/login_img_logoBr.png");
}

TEST(Branding, MalformedRulesAreLeftOutWithALine) {
  test::RecordingSink log;
  Branding branding(
      json(R"({"firstScene": [7, {"logo": "x.jpg"}, {"match": "", "logo": "y.jpg"},
                                             {"match": "Felt", "logo": "felt.jpg"}]})"),
      [] { return std::string("Felt Cards"); }, log);
  // The good rule stands last, so its logo also shows that bad rows before it do not end the
  // reading.
  EXPECT_EQ(branding.getFirstSceneLogoName(), "felt.jpg");
  // One line for each dropped rule: 7 is not a table, the second has no match, the third has an
  // empty one.
  EXPECT_EQ(log.lines.size(), 3u);
}

TEST(Branding, ShippedEditionTablesHoldSixteenRulesInAWorkingOrder) {
  for (const char* file : {"felt.json", "dev.json"}) {
    SCOPED_TRACE(file);
    const Value editions = shippedEditions(file);
    for (const char* table : {"firstScene", "updateScene", "loginScene"}) {
      // Must stop the test on failure, because the next line dereferences the pointer.
      ASSERT_NE(editions.get(table).asTable(), nullptr) << table;
      EXPECT_EQ(editions.get(table).asTable()->length(), 16u) << table;
    }
    test::RecordingSink log;
    Branding branding(
        editions, [] { return std::string("Felt Cards Dev"); }, log);
    // The message is built only when the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << "no shipped rule needs moving: " << log.lines.front();
    EXPECT_EQ(branding.getFirstSceneLogoName(), "res/login/editions/teenpatti_logo.jpg");
  }
}

TEST(LobbyGames, StoreBuildsOfferRummyAloneAtTheCentre) {
  const Size win{1334, 750};
  EXPECT_EQ(getGameConfig(true), std::vector<int>{1004});
  auto one = getGameBtnPositionList(getGameConfig(true).size(), win);
  ASSERT_TRUE(one);
  // Half of 1334 by 750.
  EXPECT_EQ(*one, std::vector<Vec2>{Vec2(667, 375)});

  EXPECT_EQ(getGameConfig(false), (std::vector<int>{1005, 1004, 1007, 1009, 1003, 1011}));
  auto six = getGameBtnPositionList(6, win);
  ASSERT_TRUE(six);
  // The last of six buttons lies at about 1521, beyond the right edge of the 1334-wide window.
  EXPECT_FLOAT_EQ(six->back().x, 1.14f * 1334);
  auto five = getGameBtnPositionList(5, win);
  EXPECT_FLOAT_EQ(five->back().y, 0.315f * 750);
  // Counts outside the range give no list at all rather than an empty one.
  EXPECT_FALSE(getGameBtnPositionList(0, win));
  EXPECT_FALSE(getGameBtnPositionList(7, win));
}

}  // namespace
}  // namespace felt
