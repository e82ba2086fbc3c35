/*
 * Drives a Dragon Tiger table through whole rounds with a hand-held clock, without sleeping. The
 * test owns the time and the player's gold. It passes both into the table, which changes the gold
 * in place and returns the messages it would push. A round is followed by ticking until a named
 * push appears, then reading that push's body. The winner is not scripted, so the expected results
 * are worked out from the cards or the winner the table reports.
 */
#include "devserver/dragon_tiger_table.h"

#include <gtest/gtest.h>

namespace felt::devserver {
namespace {

using Table = DragonTigerTable;

// Keeps only the message names, in push order, so that one comparison checks the order and also
// that nothing extra was sent.
std::vector<std::string> names(const std::vector<TablePush>& pushes) {
  std::vector<std::string> out;
  for (const auto& p : pushes) out.push_back(p.message);
  return out;
}

// The pointer leads into the given vector, so the caller must keep that vector in a variable while
// using it; a temporary would leave it dangling.
const TablePush* find(const std::vector<TablePush>& pushes, const std::string& message) {
  for (const auto& p : pushes)
    if (p.message == message) return &p;
  return nullptr;
}

// Steps the table second by second until `message` is pushed.
std::vector<TablePush> until(Table& table, double& now, std::int64_t& gold, const std::string& message) {
  // 100 steps of half a second cover 50 seconds, far more than the 5 second round used here, so a
  // missing push ends in a failure instead of an endless loop. The clock stays where the push
  // came, and the next call goes on from there.
  for (int i = 0; i < 100; ++i) {
    now += 0.5;
    auto pushes = table.tick(now, gold);
    if (find(pushes, message)) return pushes;
  }
  ADD_FAILURE() << message << " never came";
  return {};
}

TEST(DragonTigerTable, ARoundGoesFromBetsToCardsToResultAndStartsAgain) {
  Table table({.betting = 3, .dealing = 1, .result = 1}, 7);
  std::int64_t gold = 1000;
  double now = 0;
  auto entered = table.enter(now, 10001, gold);
  EXPECT_EQ(names(entered),
            (std::vector<std::string>{"BigBattleSrvToDeskPushAssetInfo", "BigBattleSrvToDeskPushDeskInfo",
                                      "Desk2BigBattleSrvPushPlayingInfo"}));
  EXPECT_EQ(entered[0].body.get("Gold").asInteger(), 1000);
  EXPECT_EQ(entered[2].body.get("State").asInteger(), Table::Betting);
  EXPECT_EQ(entered[2].body.get("Seconds").asInteger(), 3);

  auto cards = until(table, now, gold, "Desk2BigBattleSrvPushGameCard");
  // Betting lasts 3 seconds from time 0, so the cards may not come on a step before 3.0.
  EXPECT_GE(now, 3.0);
  const auto* card = find(cards, "Desk2BigBattleSrvPushGameCard");
  EXPECT_GE(card->body.get("DragonRank").asInteger(), 1);
  EXPECT_LE(card->body.get("TigerRank").asInteger(), 13);

  auto result = until(table, now, gold, "Desk2BigBattleSrvPushGameResult");
  const auto* r = find(result, "Desk2BigBattleSrvPushGameResult");
  const auto dragon = card->body.get("DragonRank").asInteger(),
             tiger = card->body.get("TigerRank").asInteger();
  // The higher rank wins and equal ranks tie, so a dragon 9 against a tiger 4 must give Dragon.
  EXPECT_EQ(r->body.get("Winner").asInteger(), dragon > tiger   ? Table::Dragon
                                               : tiger > dragon ? Table::Tiger
                                                                : Table::Tie);
  EXPECT_NE(find(result, "Desk2BigBattleSrvPushTrend"), nullptr);

  // After the result's time a new round opens for bets.
  auto next = table.tick(now + 1.01, gold);
  ASSERT_EQ(names(next), (std::vector<std::string>{"Desk2BigBattleSrvPushPlayingInfo"}));
  EXPECT_EQ(next[0].body.get("State").asInteger(), Table::Betting);
  EXPECT_EQ(next[0].body.get("RoundNo").asInteger(), 2);
}

TEST(DragonTigerTable, BetsAreCheckedAndPaidAtTheResult) {
  Table table({.betting = 2, .dealing = 1, .result = 1}, 3);
  std::int64_t gold = 300;
  double now = 0;
  table.enter(now, 10001, gold);
  struct Case {
    std::int32_t area;
    std::int64_t amount;
    std::int64_t ret;
  };
  // The order matters because the gold carries over: 300 falls to 200 after the first bet, so 500
  // is too much, and the last bet leaves 100. An unknown area and a negative amount both answer
  // kNotBetting.
  for (const Case& c : {Case{Table::Dragon, 100, 0}, Case{Table::Tiger, 500, Table::kNotEnoughGold},
                        Case{0, 10, Table::kNotBetting}, Case{Table::Tie, -5, Table::kNotBetting},
                        Case{Table::Tiger, 100, 0}}) {
    Value ack = table.bet(c.area, c.amount, gold);
    EXPECT_EQ(ack.get("Ret").asInteger(), c.ret) << c.area << " " << c.amount;
    // Holds for refused bets too: the ack reports the balance as it stands after the call.
    EXPECT_EQ(ack.get("NewGold").asInteger(), gold);
  }
  EXPECT_EQ(gold, 100);

  auto cards = until(table, now, gold, "Desk2BigBattleSrvPushGameCard");
  // Once the cards are out, bets are refused.
  EXPECT_EQ(table.bet(Table::Dragon, 10, gold).get("Ret").asInteger(), Table::kNotBetting);
  auto result = until(table, now, gold, "Desk2BigBattleSrvPushGameResult");
  const auto* r = find(result, "Desk2BigBattleSrvPushGameResult");
  // 100 on each side: a side win pays 200 back; a tie takes both.
  const std::int64_t expected = r->body.get("Winner").asInteger() == Table::Tie ? 0 : 200;
  // WinGold is the whole payout with the stake in it, so a side win brings the gold from 100 back
  // to 300, while a tie leaves it at 100.
  EXPECT_EQ(r->body.get("WinGold").asInteger(), expected);
  EXPECT_EQ(gold, 100 + expected);
  EXPECT_EQ(r->body.get("NewGold").asInteger(), gold);
}

TEST(DragonTigerTable, ALeftTableSendsNothingAndTakesNoBets) {
  Table table({}, 1);
  std::int64_t gold = 100;
  table.enter(0, 10001, gold);
  table.leave();
  EXPECT_TRUE(table.tick(100, gold).empty());
  EXPECT_EQ(table.bet(Table::Dragon, 10, gold).get("Ret").asInteger(), Table::kNotBetting);
  EXPECT_EQ(gold, 100);
}

}  // namespace
}  // namespace felt::devserver
