/*
 * Plays rounds of a red against black card game from scripted decks and checks who wins, what the
 * three bet areas pay and which bets are refused. A stake leaves the player's gold when the bet is
 * taken, and winnings come back with the result push, so the final gold can be worked out from the
 * bets and the deal. The clock is a plain number handed to the table.
 */
#include "devserver/poker_war_table.h"

#include <gtest/gtest.h>

#include <string>

namespace felt::devserver {
namespace {

using Table = PokerWarTable;

const TablePush* find(const std::vector<TablePush>& pushes, const std::string& message) {
  for (const auto& p : pushes)
    if (p.message == message) return &p;
  return nullptr;
}

// Plays one round with the player's bets against a scripted deal; returns
// the result push's body.
Value playRound(const char* deck, std::vector<std::pair<Table::Area, std::int64_t>> bets,
                std::int64_t& gold) {
  // A round lasts 4 seconds, and the 40 quarter-second steps below cover 10.
  Table table({.betting = 2, .dealing = 1, .result = 1}, 9);
  // Set before the player enters, so that the round opened by entering is dealt from this deck.
  table.setDeck(*parseCards(deck));
  double now = 0;
  table.enter(now, gold);
  for (auto [area, amount] : bets) EXPECT_EQ(table.bet(area, amount, gold).get("Ret").asInteger(), 0);
  for (int i = 0; i < 40; ++i) {
    now += 0.25;
    auto pushes = table.tick(now, gold);
    // Returns a copy of the body, because the pushes go away with this loop step.
    if (const auto* r = find(pushes, "Desk2PokerWarSrvPushGameResult")) return r->body;
  }
  ADD_FAILURE() << "no result";
  return Value();
}

TEST(PokerWarTable, TheBetterHandWinsAndEachAreaPaysByItsOdds) {
  struct Case {
    const char* name;
    const char* deck;  // red's three, then black's
    std::int32_t winner;
    std::int64_t win;  // for 100 on red, 50 on black and 20 on lucky
  };
  // Red and black pay twice the stake; lucky pays by the winning hand. A red pair gives 100 * 2 +
  // 20 * 2 = 240, so 1000 - 170 + 240 = 1070 gold. A tie returns the 100 and the 50 but not the 20
  // on lucky.
  const Case cases[] = {
      {"red's pair", "9S 9C 4D  AS KD 7C", Table::Red, 200 + 20 * 2},
      {"black's trail", "AS KS QD  5C 5D 5H", Table::Black, 100 + 20 * 11},
      {"a high card pays no lucky", "AS KD 7C  QS JD 9C", Table::Red, 200},
      {"equal hands return red and black", "AS KD 7C  AH KC 7D", Table::kTie, 150},
  };
  for (const Case& c : cases) {
    std::int64_t gold = 1000;
    Value result = playRound(c.deck, {{Table::Red, 100}, {Table::Black, 50}, {Table::Lucky, 20}}, gold);
    EXPECT_EQ(result.get("Winner").asInteger(), c.winner) << c.name;
    EXPECT_EQ(result.get("WinGold").asInteger(), c.win) << c.name;
    EXPECT_EQ(gold, 1000 - 170 + c.win) << c.name;
    EXPECT_EQ(result.get("NewGold").asInteger(), gold) << c.name;
  }
}

TEST(PokerWarTable, BetsOutsideTheRulesAreRefused) {
  Table table({.betting = 2, .dealing = 1, .result = 1}, 9);
  std::int64_t gold = 300;
  EXPECT_EQ(table.bet(Table::Red, 10, gold).get("Ret").asInteger(), Table::kNotBetting) << "not seated";
  table.enter(0, gold);
  struct Case {
    std::int32_t area;
    std::int64_t amount;
    std::int64_t ret;
  };
  // An unknown area and a zero amount answer kNotBetting, the same code as a bet at the wrong
  // time; only the amount above the balance has its own.
  for (const Case& c : {Case{Table::Red, 500, Table::kNotEnoughGold}, Case{4, 10, Table::kNotBetting},
                        Case{Table::Lucky, 0, Table::kNotBetting}, Case{Table::Black, 100, 0}}) {
    EXPECT_EQ(table.bet(c.area, c.amount, gold).get("Ret").asInteger(), c.ret) << c.area << " " << c.amount;
  }
  EXPECT_EQ(gold, 200);
  // After the betting time the cards are out and bets are refused.
  table.tick(2.1, gold);
  EXPECT_EQ(table.bet(Table::Red, 10, gold).get("Ret").asInteger(), Table::kNotBetting);
}

}  // namespace
}  // namespace felt::devserver
