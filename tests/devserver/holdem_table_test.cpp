#include "devserver/holdem_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace felt::devserver {
namespace {

using Table = HoldemTable;

// The player (seat 1) aces, seat 2 kings, seat 3 seven-two, seat 4 queen-
// jack; the board gives the player three aces. The player deals first, so
// seat 2 posts the small blind, seat 3 the big one and seat 4 acts first.
constexpr const char* kDeck = "AS AH  KS KD  7C 2D  QH JH  AD 8C 3S 5H 9D";

const TablePush* last(const std::vector<TablePush>& pushes, const std::string& message) {
  for (auto p = pushes.rbegin(); p != pushes.rend(); ++p)
    if (p->message == message) return &*p;
  return nullptr;
}

std::vector<std::int64_t> ints(const Value& list) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 1; list.isTable() && i <= static_cast<std::int64_t>(list.asTable()->length()); ++i)
    out.push_back(list.get(Value(i)).asInteger(0));
  return out;
}

struct Fixture {
  explicit Fixture(const char* deck = kDeck, std::int64_t startGold = 5000, int bots = 3)
      : table({}, {.turn = 5, .bot = 0.5, .result = 1}, bots, 3), gold(startGold) {
    table.setDeck(*parseCards(deck));
    add(table.enter({10001, "Guest", ""}, now, gold));
  }
  void add(const std::vector<TablePush>& pushes) { log.insert(log.end(), pushes.begin(), pushes.end()); }

  // Steps the clock until the player is asked to act, or `until` comes.
  const Value* step(const std::string& until = "") {
    for (int i = 0; i < 400; ++i) {
      now += 0.25;
      const std::size_t from = log.size();
      add(table.tick(now, gold));
      for (std::size_t k = from; k < log.size(); ++k) {
        const TablePush& p = log[k];
        if (until.empty()
                ? p.message == "GameSrvToDeskPushCommand" && p.body.get("SeatNo").asInteger() == mySeat
                : p.message == until)
          return &p.body;
      }
    }
    return nullptr;
  }
  std::vector<TablePush> play(Table::Command c, std::int64_t raiseTo = 0) {
    auto out = table.command(c, raiseTo, now, gold);
    add(out);
    return out;
  }

  Table table;
  std::int64_t gold;
  std::int64_t mySeat = 1;
  double now = 0;
  std::vector<TablePush> log;
};

bool allows(const Value& command, Table::Command c) {
  const auto list = ints(command.get("Commands"));
  return std::find(list.begin(), list.end(), c) != list.end();
}

// The hand the example module's tour plays: the player calls and checks to
// the showdown; seat 3 folds to the raise; three aces take the pot.
TEST(HoldemTable, AScriptedHandGoesToTheShowdownAndTheBestHandWins) {
  Fixture f;
  ASSERT_EQ(f.log[1].message, "Client2ProxyAckPlayerArrive");
  EXPECT_EQ(f.log[1].body.get("DeskPlayer").asTable()->length(), 3u) << "the bots sit; the player stands";
  auto sit = f.table.sitDown(0, f.now, f.gold);
  EXPECT_EQ(sit[0].body.get("Ret").asInteger(), 0);
  EXPECT_EQ(sit[0].body.get("SeatNo").asInteger(), 1);

  const Value* turn = f.step();
  ASSERT_NE(turn, nullptr);
  const auto* cards = last(f.log, "GameSrvToDeskPushDealCard");
  ASSERT_NE(cards, nullptr);
  EXPECT_EQ(ints(cards->body.get("Cards")), (std::vector<std::int64_t>{makeCard(1, 0), makeCard(1, 1)}));
  EXPECT_EQ(turn->get("CallGold").asInteger(), 20);
  EXPECT_FALSE(allows(*turn, Table::Check));
  EXPECT_EQ(f.play(Table::Call)[0].body.get("Ret").asInteger(), 0);

  // Seat 2 raises to 40, seat 3 folds, seat 4 calls: the player calls 20 more.
  turn = f.step();
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(turn->get("CallGold").asInteger(), 20);
  f.play(Table::Call);
  // Flop, turn and river: everybody checks.
  for (int street = 0; street < 3; ++street) {
    turn = f.step();
    ASSERT_NE(turn, nullptr) << street;
    ASSERT_TRUE(allows(*turn, Table::Check)) << street;
    f.play(Table::Check);
  }
  const auto* result = last(f.log, "GameSrvToDeskPushGameResult");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(ints(result->body.get("Winners")), std::vector<std::int64_t>{1});
  EXPECT_EQ(result->body.get("Pot").asInteger(), 140);
  EXPECT_EQ(result->body.get("WinGold").asInteger(), 140);
  EXPECT_EQ(f.gold, 5000 - 40 + 140);
  EXPECT_EQ(ints(result->body.get("Board")).size(), 5u);
  std::size_t shown = 0;
  for (std::int64_t i = 1; i <= 4; ++i) {
    const Value seat = result->body.get("Seats").get(Value(i));
    if (seat.get("Cards").isTable()) ++shown;
    if (seat.get("SeatNo").asInteger() == 1) {
      EXPECT_EQ(seat.get("HandKind").asInteger(), 4);
    }
  }
  EXPECT_EQ(shown, 3u) << "the folded hand stays hidden";
  EXPECT_EQ(f.table.showCards()[0].body.get("Ret").asInteger(), 0);
}

TEST(HoldemTable, EqualHandsSplitThePotAndAnAllInWinsOnlyWhatHeMatched) {
  // Heads-up: the board plays for both (a royal straight), so they split.
  {
    Fixture f("2S 3D  AD 2C  AS KD QC JH TS", 5000, 1);
    f.table.sitDown(0, f.now, f.gold);
    ASSERT_NE(f.step(), nullptr);
    f.play(Table::AllIn);
    const auto* result = f.step("GameSrvToDeskPushGameResult");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(ints(result->get("Winners")), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(f.gold, 5000) << "each takes back his half";
  }
  // The player all in for 100 with the best hand against a bot that bets
  // more: he wins twice his stake; the rest goes back to the bot.
  {
    Fixture f("AS AH  KS KD  2C 7D 9H 4S 3C", 100, 1);
    f.table.sitDown(0, f.now, f.gold);
    ASSERT_NE(f.step(), nullptr);
    f.play(Table::AllIn);
    const auto* result = f.step("GameSrvToDeskPushGameResult");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->get("WinGold").asInteger(), 200);
    EXPECT_EQ(f.gold, 200);
  }
}

TEST(HoldemTable, SeatsAndCommandsOutsideTheRulesAreRefused) {
  Fixture f;
  struct Case {
    std::int32_t seat;
    std::int64_t ret;
  };
  EXPECT_EQ(f.table.command(Table::Check, 0, f.now, f.gold)[0].body.get("Ret").asInteger(), Table::kInvalid)
      << "standing";
  for (const Case& c : {Case{2, Table::kSeatTaken}, Case{7, Table::kBadSeat}, Case{-1, Table::kBadSeat},
                        Case{5, 0}, Case{1, Table::kInvalid}}) {
    EXPECT_EQ(f.table.sitDown(c.seat, f.now, f.gold)[0].body.get("Ret").asInteger(), c.ret) << c.seat;
  }
  f.mySeat = 5;
  const Value* turn = f.step();
  ASSERT_NE(turn, nullptr);
  EXPECT_EQ(f.play(Table::Check)[0].body.get("Ret").asInteger(), Table::kInvalid) << "a bet to call";
  EXPECT_EQ(f.play(static_cast<Table::Command>(9))[0].body.get("Ret").asInteger(), Table::kInvalid);
}

TEST(HoldemTable, APlayerWhoMissesTwoTurnsIsStoodUpAndASwitchSeatsHimAtANewTable) {
  Fixture f;
  f.table.sitDown(0, f.now, f.gold);
  const TablePush* kick = nullptr;
  for (int turns = 0; turns < 6 && !kick; ++turns) {
    ASSERT_NE(f.step(), nullptr);
    f.now += 5.01;
    f.add(f.table.tick(f.now, f.gold));
    kick = last(f.log, "GameSrvToDeskPushKickPlayer");
  }
  ASSERT_NE(kick, nullptr);
  EXPECT_EQ(kick->body.get("SeatNo").asInteger(), 1);
  EXPECT_EQ(kick->body.get("Reason").asInteger(), Table::Missed);

  auto moved = f.table.switchTable(f.now, f.gold);
  ASSERT_EQ(moved.size(), 2u);
  EXPECT_EQ(moved[0].body.get("DeskNo").asInteger(), 2);
  const Value& players = moved[1].body.get("DeskPlayer");
  ASSERT_EQ(players.asTable()->length(), 4u);
  EXPECT_EQ(players.get(Value(1)).get("UserID").asInteger(), 10001);
  EXPECT_NE(f.step("GameSrvToDeskPushStartGame"), nullptr) << "a hand starts at the new table";
}

}  // namespace
}  // namespace felt::devserver
