/*
 * Plays rounds at a four-seat table on a clock the test moves by hand, and checks the messages the
 * table pushes. A fixture owns the table, the player's gold and a log of pushes; the table is
 * given the time and the gold with each call and changes that gold in place. A test enters first,
 * steps the clock until the player is asked to act, then sends a command, whose first push is the
 * reply. The scripted deck makes hands and winners known beforehand.
 */
#include "devserver/teen_patti_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace felt::devserver {
namespace {

using Table = TeenPattiTable;

// The player (seat 1) with a pure A-K-Q, seat 2 a pair of nines, seat 3
// nothing, seat 4 a pair of eights. Seat 2 deals first, so seat 3 acts first.
constexpr const char* kDeck = "QH KH AH  9S 9C 4D  2C 7D 9H  8S 8D 3C";

// Returns the first match or null. The pointer leads into the vector passed in and must not be
// used after that is gone; tests that pass a temporary only compare the result with null.
const TablePush* find(const std::vector<TablePush>& pushes, const std::string& message) {
  for (const auto& p : pushes)
    if (p.message == message) return &p;
  return nullptr;
}

// Lists are indexed from 1, and a value that is not a table gives an empty vector.
std::vector<std::int64_t> ints(const Value& list) {
  std::vector<std::int64_t> out;
  for (std::int64_t i = 1; i <= static_cast<std::int64_t>(list.isTable() ? list.asTable()->length() : 0); ++i)
    out.push_back(list.get(Value(i)).asInteger(0));
  return out;
}

struct Fixture {
  explicit Fixture(std::int64_t startGold = 5000, Table::Rules rules = {}, const char* deck = kDeck)
      : table(rules, {.turn = 5, .bot = 0.5, .result = 1}, 3, 11), gold(startGold) {
    table.setDeck(*parseCards(deck));
  }

  // Steps the clock until the player is told it is his turn (or asked for a
  // side show); every push on the way lands in `log`.
  const Value* untilMyTurn() {
    // 200 steps of 0.25 make 50 seconds, ten times the length of a turn, so a table that stalls
    // fails the test instead of hanging it.
    for (int i = 0; i < 200; ++i) {
      now += 0.25;
      for (auto& p : table.tick(now, gold)) log.push_back(p);
      for (std::size_t k = seen; k < log.size(); ++k) {
        if (log[k].message == "TeenPattiSrvToDeskPushCommandTips" &&
            log[k].body.get("SeatNo").asInteger() == 1) {
          // Stepping past the match makes the next call look for a later turn. The returned body
          // lives in `log`, so read it before anything more is appended there.
          seen = k + 1;
          return &log[k].body;
        }
      }
      seen = log.size();
    }
    ADD_FAILURE() << "the player's turn never came";
    return nullptr;
  }

  std::vector<TablePush> enter() {
    auto out = table.enter({10001, "Guest", ""}, now, gold);
    log.insert(log.end(), out.begin(), out.end());
    // `seen` is left on the tips, not after it, so a turn that comes while entering is still found
    // by untilMyTurn().
    for (std::size_t k = 0; k < log.size(); ++k)
      if (log[k].message == "TeenPattiSrvToDeskPushCommandTips" && log[k].body.get("SeatNo").asInteger() == 1)
        seen = k;
    return out;
  }

  std::vector<TablePush> play(Table::Command c) {
    auto out = table.command(c, now, gold);
    log.insert(log.end(), out.begin(), out.end());
    // Skips everything the command pushed, including the tips for a turn the player keeps after
    // seeing his cards; a test finds those in the returned pushes.
    seen = log.size();
    return out;
  }

  Table table;
  std::int64_t gold;
  double now = 0;
  std::vector<TablePush> log;
  std::size_t seen = 0;
};

bool allows(const Value& tips, Table::Command c) {
  const auto commands = ints(tips.get("Commands"));
  return std::find(commands.begin(), commands.end(), c) != commands.end();
}

// The round the example module's tour plays: see, chaal, a side show that
// the pair of eights loses, seat 3 packing on its look, then a show.
TEST(TeenPattiTable, AScriptedRoundPlaysToAKnownWinner) {
  Fixture f;
  auto entered = f.enter();
  ASSERT_GE(entered.size(), 3u);
  EXPECT_EQ(entered[0].message, "TeenPattiSrvToDeskPushDeskInfo");
  EXPECT_EQ(entered[0].body.get("Boot").asInteger(), 10);
  const auto* start = find(entered, "TeenPattiSrvToDeskPushStartGame");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(start->body.get("Pot").asInteger(), 40);
  EXPECT_EQ(f.gold, 4990);

  const Value* tips = f.untilMyTurn();
  ASSERT_NE(tips, nullptr);
  EXPECT_TRUE(allows(*tips, Table::See));
  EXPECT_FALSE(allows(*tips, Table::SideShow));
  auto see = f.play(Table::See);
  EXPECT_EQ(see[0].body.get("Ret").asInteger(), 0);
  // The cards come in the order dealt, as the deck text has them: queen, king, ace of hearts.
  EXPECT_EQ(ints(see[0].body.get("Cards")),
            (std::vector<std::int64_t>{makeCard(12, 1), makeCard(13, 1), makeCard(1, 1)}));
  EXPECT_EQ(see[0].body.get("HandKind").asInteger(), 5);
  // Seeing keeps the turn; a seen chaal costs twice the stake.
  const auto* again = find(see, "TeenPattiSrvToDeskPushCommandTips");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->body.get("ChaalGold").asInteger(), 20);
  auto chaal = f.play(Table::Chaal);
  EXPECT_EQ(chaal[0].body.get("Gold").asInteger(), 20);
  EXPECT_EQ(f.gold, 4970);

  tips = f.untilMyTurn();
  ASSERT_NE(tips, nullptr);
  ASSERT_TRUE(allows(*tips, Table::SideShow));
  auto side = f.play(Table::SideShow);
  const auto* compare = find(side, "DeskToTeenPattiSrvPushCompareResult");
  ASSERT_NE(compare, nullptr);
  EXPECT_EQ(compare->body.get("Kind").asInteger(), Table::SideShowCompare);
  // Play goes 3, 4, 1, 2, so the side show is with the seat just before the player.
  EXPECT_EQ(compare->body.get("ToSeat").asInteger(), 4);
  EXPECT_EQ(compare->body.get("WinnerSeat").asInteger(), 1);

  tips = f.untilMyTurn();
  ASSERT_NE(tips, nullptr);
  ASSERT_TRUE(allows(*tips, Table::Show));
  auto show = f.play(Table::Show);
  const auto* result = find(show, "Desk2TeenPattiSrvPushGameResult");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(ints(result->body.get("Winners")), std::vector<std::int64_t>{1});
  const std::int64_t pot = result->body.get("Pot").asInteger();
  EXPECT_EQ(result->body.get("WinGold").asInteger(), pot);
  EXPECT_EQ(result->body.get("NewGold").asInteger(), f.gold);

  // Seat 3 packed on its look; everyone's stake is in the pot.
  std::int64_t bets = 0, packs = 0;
  // The log holds the pushes of the whole round, so the stakes can be added up from it: every
  // LastGold plus four boots of 10 must equal the pot. Seat 4, beaten in the side show, does not
  // show up as a pack.
  for (const auto& p : f.log) {
    if (p.message != "Desk2TeenPattiSrvPushPlayingInfo") continue;
    bets += p.body.get("LastGold").asInteger();
    if (p.body.get("LastCommand").asInteger() == Table::Pack) {
      ++packs;
      EXPECT_EQ(p.body.get("LastSeat").asInteger(), 3);
    }
  }
  EXPECT_EQ(packs, 1);
  EXPECT_EQ(bets + 40, pot);
  // The boot, then 20 each for the chaal, the side show and the show; as the only winner he gets
  // the whole pot.
  EXPECT_EQ(f.gold, 5000 - 10 - 20 - 20 - 20 + pot);

  // The next round starts after the result's time.
  f.now += 1.5;
  EXPECT_NE(find(f.table.tick(f.now, f.gold), "TeenPattiSrvToDeskPushStartGame"), nullptr);
}

TEST(TeenPattiTable, CommandsOutsideTheRulesAreRefused) {
  struct Case {
    const char* name;
    std::int64_t gold;
    Table::Rules rules;
    std::vector<Table::Command> before;
    Table::Command command;
    std::int32_t ret;
  };
  // Gold of 15 leaves 5 after the boot, short of the 20 a seen chaal costs. With a limit of 10 the
  // stake is already at its top, so a raise fails on the limit although there is plenty of gold.
  const Case cases[] = {
      {"a show with three still in", 5000, {}, {}, Table::Show, Table::kInvalid},
      {"a side show while blind", 5000, {}, {}, Table::SideShow, Table::kInvalid},
      {"a raise above the chaal limit", 5000, {.chaalLimit = 10}, {}, Table::Raise, Table::kBetLimit},
      {"a chaal he cannot pay", 15, {}, {Table::See}, Table::Chaal, Table::kNotEnoughGold},
      {"an unknown command", 5000, {}, {}, static_cast<Table::Command>(9), Table::kInvalid},
      {"seeing twice", 5000, {}, {Table::See}, Table::See, Table::kInvalid},
  };
  for (const Case& c : cases) {
    Fixture f(c.gold, c.rules);
    f.enter();
    ASSERT_NE(f.untilMyTurn(), nullptr) << c.name;
    for (auto b : c.before) EXPECT_EQ(f.play(b)[0].body.get("Ret").asInteger(), 0) << c.name;
    // Taken after the setup commands, so only the refused command is measured.
    const std::int64_t gold = f.gold;
    auto out = f.play(c.command);
    EXPECT_EQ(out[0].body.get("Ret").asInteger(), c.ret) << c.name;
    EXPECT_EQ(out.size(), 1u) << c.name << ": a refused command changes nothing at the table";
    EXPECT_EQ(f.gold, gold) << c.name;
  }

  // Not his turn: refused. After the blind limit he must see before he bets.
  Fixture f(5000, {.maxBlinds = 1});
  f.enter();
  // Seat 3 acts first, so it is not the player's turn straight after entering.
  EXPECT_EQ(f.play(Table::Chaal)[0].body.get("Ret").asInteger(), Table::kInvalid);
  ASSERT_NE(f.untilMyTurn(), nullptr);
  // This blind bet uses up the limit of 1, so the next tips offer See but no Chaal.
  EXPECT_EQ(f.play(Table::Chaal)[0].body.get("Ret").asInteger(), 0);
  const Value* tips = f.untilMyTurn();
  ASSERT_NE(tips, nullptr);
  EXPECT_FALSE(allows(*tips, Table::Chaal));
  EXPECT_TRUE(allows(*tips, Table::See));
}

TEST(TeenPattiTable, APlayerWhoCannotPayTheBootWaitsForACharge) {
  Fixture f(5);
  auto out = f.enter();
  const auto* wait = find(out, "Desk2TeenPattiSrvWaitForCharge");
  ASSERT_NE(wait, nullptr);
  // Need is the whole boot of 10, not the 5 he lacks.
  EXPECT_EQ(wait->body.get("Need").asInteger(), 10);
  EXPECT_EQ(find(out, "TeenPattiSrvToDeskPushStartGame"), nullptr);
  // Topped up, he plays the next round.
  f.gold = 100;
  f.now += 1.1;
  EXPECT_NE(find(f.table.tick(f.now, f.gold), "TeenPattiSrvToDeskPushStartGame"), nullptr);
}

TEST(TeenPattiTable, ThePotLimitShowsEveryHandStillInAndEqualHandsShare) {
  // Two equal high hands for the player and seat 2; seats 3 and 4 weaker.
  Fixture f(5000, {.boot = 10, .chaalLimit = 320, .potLimit = 70, .maxBlinds = 3},
            "AS KD JC  AH KC JD  2C 7D 9H  3S 5D 8C");
  f.enter();
  ASSERT_NE(f.untilMyTurn(), nullptr);
  // Seats 3 and 4 went blind (pot 60); the player's raise reaches the limit.
  auto out = f.play(Table::Raise);
  const auto* result = find(out, "Desk2TeenPattiSrvPushGameResult");
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(ints(result->body.get("Winners")), (std::vector<std::int64_t>{1, 2}));
  const std::int64_t pot = result->body.get("Pot").asInteger();
  // The odd coin of an uneven pot goes to the player: of 81 he would get 40 + 1 = 41.
  EXPECT_EQ(result->body.get("WinGold").asInteger(), pot / 2 + pot % 2);
  // Every hand still in is shown.
  const Value& seats = result->body.get("Seats");
  for (std::int64_t i = 1; i <= 4; ++i)
    EXPECT_EQ(seats.get(Value(i)).get("Cards").asTable()->length(), 3u) << i;
}

TEST(TeenPattiTable, APlayerWhoseClockRunsOutPacks) {
  Fixture f;
  f.enter();
  ASSERT_NE(f.untilMyTurn(), nullptr);
  // Just past the 5 seconds of a turn. Only the clock moves and no command is sent, so the pack
  // comes from the table itself.
  f.now += 5.01;
  auto out = f.table.tick(f.now, f.gold);
  const auto* info = find(out, "Desk2TeenPattiSrvPushPlayingInfo");
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->body.get("LastSeat").asInteger(), 1);
  EXPECT_EQ(info->body.get("LastCommand").asInteger(), Table::Pack);
}

}  // namespace
}  // namespace felt::devserver
