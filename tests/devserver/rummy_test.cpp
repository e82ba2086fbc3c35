/*
 * Covers rummy in two layers. The rule functions are called directly with groups of cards to judge
 * melds, declarations and points. The table is then played from scripted decks, with the player in
 * seat 1 against one bot, in the plain, pool, deals and ten-card games. Table tests go through a
 * small fixture that holds the clock, the gold and a log of pushes; commands and ticks add to the
 * log, and the expectations read from it.
 */
#include <gtest/gtest.h>

#include <string>

#include "devserver/rummy_rules.h"
#include "devserver/rummy_table.h"

namespace felt::devserver {
namespace {

using rummy::Declare;
// Ranks start at 1 for the ace, so a wild rank of 0 matches no card.
constexpr int kNoWild = 0;
constexpr Card kJoker = rummy::kPrintedJoker;

std::vector<Card> cards(const char* text) {
  return *parseCards(text, 2);
}

std::vector<std::vector<Card>> groups(std::initializer_list<const char*> texts) {
  std::vector<std::vector<Card>> out;
  for (const char* t : texts) out.push_back(cards(t));
  return out;
}

TEST(RummyRules, MeldsAreToldApart) {
  struct Case {
    std::vector<Card> cards;
    int wild;
    bool pure, sequence, set;
  };
  // Appends cards given as values, used here to put the printed joker beside cards written as
  // text.
  auto with = [](const char* text, std::initializer_list<Card> extra) {
    auto c = cards(text);
    c.insert(c.end(), extra);
    return c;
  };
  const Case cases[] = {
      {cards("4S 5S 6S"), kNoWild, true, true, false},
      {cards("QH KH AH"), kNoWild, true, true, false},    // ace high
      {cards("AH 2H 3H"), kNoWild, true, true, false},    // ace low
      {cards("KH AH 2H"), kNoWild, false, false, false},  // no wrapping round
      {cards("4S 5S 6H"), kNoWild, false, false, false},
      {with("4S 6S", {kJoker}), kNoWild, false, true, false},
      {cards("4S 6S 9D"), 9, false, true, false},  // the wild nine fills the gap
      {cards("4S 5S 9S"), 9, false, true, false},  // and an end
      {cards("7S 8S 9S"), 9, true, true, false},   // a wild card in its own place is pure
      {cards("7S 7H 7D"), kNoWild, false, false, true},
      {cards("7S 7H 7D 7C"), kNoWild, false, false, true},
      {{makeCard(7, 0), makeCard(7, 1), makeCard(7, 0)}, kNoWild, false, false, false},  // one suit twice
      {with("7S 7H", {kJoker}), kNoWild, false, false, true},
      {cards("7S 8H"), kNoWild, false, false, false},
  };
  for (const Case& c : cases) {
    std::string text;
    for (Card x : c.cards) text += cardText(x) + " ";
    // The pure check is given no wild rank and so takes cards at their face, which is why 7S 8S 9S
    // stays pure with nines wild. The other two checks need the rank to let wild cards stand in.
    EXPECT_EQ(rummy::isPureSequence(c.cards), c.pure) << text;
    EXPECT_EQ(rummy::isSequence(c.cards, c.wild), c.sequence) << text;
    EXPECT_EQ(rummy::isSet(c.cards, c.wild), c.set) << text;
  }
}

TEST(RummyRules, ADeclarationNeedsAPureSequenceAndASecondOne) {
  const auto hand = cards("AS 2S 3S 4S 7H 8H 9H JC QC KC 5D 6D 7D");
  struct Case {
    const char* name;
    std::vector<std::vector<Card>> groups;
    Declare expected;
  };
  // The short declaration also holds a group of two, 5D 6D, yet WrongCards is expected: the cards
  // are compared with the hand before the groups are judged. The last case uses all 13 cards, so
  // it gets as far as BadGroup.
  const Case cases[] = {
      {"four pure sequences", groups({"AS 2S 3S 4S", "7H 8H 9H", "JC QC KC", "5D 6D 7D"}), Declare::Valid},
      {"a card short", groups({"AS 2S 3S 4S", "7H 8H 9H", "JC QC KC", "5D 6D"}), Declare::WrongCards},
      {"a group of two", groups({"AS 2S 3S 4S", "7H 8H 9H", "JC QC KC 5D", "6D 7D"}), Declare::BadGroup},
  };
  for (const Case& c : cases) EXPECT_EQ(rummy::checkDeclare(c.groups, hand, kNoWild), c.expected) << c.name;

  // Sets and a joker sequence but nothing pure; a pure one and sets only.
  const auto sets = cards("7S 7H 7D 9S 9H 9C 2C 2D 2H 4D 6D KS KH");
  // Kings are wild here, so KS and KH complete 4D 6D as a sequence, but not a pure one.
  EXPECT_EQ(rummy::checkDeclare(groups({"7S 7H 7D", "9S 9H 9C", "2C 2D 2H", "4D 6D KS KH"}), sets, 13),
            Declare::NoPureSequence);
  const auto onePure = cards("4S 5S 6S 7S 7H 7D 9S 9H 9C 2C 2D 2H 2S");
  // Here 4S 5S 6S is pure, and the other three groups are sets, so the second sequence is what is
  // missing.
  EXPECT_EQ(
      rummy::checkDeclare(groups({"4S 5S 6S", "7S 7H 7D", "9S 9H 9C", "2C 2D 2H 2S"}), onePure, kNoWild),
      Declare::NoSecondSequence);
}

TEST(RummyRules, ALosingHandCountsItsLooseCardsUpToEighty) {
  struct Case {
    const char* name;
    std::vector<std::vector<Card>> groups;
    int points;
  };
  // Number cards count their rank, the ace is not loose in these cases, and court cards count 10.
  // In the first case the three sequences are free and the rest gives 5 + 6 + 10 + 2 = 23. With
  // one pure sequence and no second, that sequence is free but the set of sevens still counts: 21
  // + 2 = 23. The last hand adds up to 30 + 30 + 30 + 19 = 109 and is cut to the maximum.
  const Case cases[] = {
      {"melded but two cards", groups({"AS 2S 3S", "7H 8H 9H", "JC QC KC", "5D 6D", "KS 2D"}),
       5 + 6 + 10 + 2},
      {"no pure sequence: all count", groups({"7S 7H 7D", "2C 3D"}), 7 * 3 + 2 + 3},
      {"one pure sequence only: the set counts", groups({"AS 2S 3S", "7S 7H 7D", "2C"}), 21 + 2},
      {"capped", groups({"KS QH JD", "KC QD JS", "KD QS JC", "TS 9D"}), rummy::kMaxPoints},
  };
  for (const Case& c : cases) EXPECT_EQ(rummy::handPoints(c.groups, kNoWild), c.points) << c.name;
}

// The player (seat 1) holds four pure sequences but for the diamond seven,
// the pile's top card; the bot has nothing; nines are wild.
constexpr const char* kWinning =
    "AS 2S 3S 4S 5S 7H 8H 9H JC QC KC 5D 6D  "
    "9S 2H 4C 9D KS JH 7C 2D 7S 4H 2C KD KH  TH QD 7D";

// One player's seat at a table, with the clock, the gold and the pushes so far. The pointers given
// by result and all lead into log, so they may dangle once play or a tick adds to it; fetch them
// again after a move, as the longer tests do.
struct Round {
  explicit Round(const char* deck, std::int64_t game = RummyTable::kGameId)
      : table(RummyTable::rulesFor(game), {.turn = 5, .bot = 0.5, .result = 1}, 1, 4) {
    // The deck must be set before entering, because entering already deals in most of the games
    // here.
    table.setDeck(*parseCards(deck, 2));
    log = table.enter({10001, "Guest", ""}, now, gold);
  }
  std::vector<TablePush> play(RummyTable::Command c, const char* card = "",
                              std::vector<std::vector<Card>> g = {}) {
    // An empty card text becomes 0, for commands that name no card, such as a draw or a drop.
    auto out = table.command(c, *card ? *parseCard(card) : 0, g, now, gold);
    log.insert(log.end(), out.begin(), out.end());
    return out;
  }
  // Finds the first push of that name since the start, not the latest; use all when a message can
  // come more than once.
  const Value* result(const char* message = "RummySrvToDeskPushGameResult") const {
    for (const auto& p : log)
      if (p.message == message) return &p.body;
    return nullptr;
  }
  std::vector<const Value*> all(const char* message) const {
    std::vector<const Value*> out;
    for (const auto& p : log)
      if (p.message == message) out.push_back(&p.body);
    return out;
  }
  // Steps the clock until it is the player's turn again (a new round).
  void untilPlayerTurn() {
    // A step of 0.6 is longer than the bot's 0.5 second delay, so the bot is due to move at each
    // step of its turn.
    for (int i = 0; i < 20; ++i) {
      now += 0.6;
      auto out = table.tick(now, gold);
      log.insert(log.end(), out.begin(), out.end());
      for (const auto& p : out)
        if (p.message == "RummySrvToDeskPushPublicCard" && p.body.get("TurnSeat").asInteger() == 1 &&
            p.body.get("LastAction").asInteger() == 0)
          return;
    }
  }
  void declareWinning() {
    // Works only with the kWinning hand: the draw brings 7D as the fourteenth card, 5S is put
    // down, and the 13 cards left form four pure sequences.
    play(RummyTable::DrawPile);
    play(RummyTable::Declare, "5S", groups({"AS 2S 3S 4S", "7H 8H 9H", "JC QC KC", "5D 6D 7D"}));
  }
  RummyTable table;
  std::int64_t gold = 5000;
  double now = 0;
  std::vector<TablePush> log;
};

TEST(RummyTable, AValidDeclareWinsWhatTheOthersHandsCount) {
  Round r(kWinning);
  EXPECT_EQ(r.log[2].message, "RummySrvToDeskPushDealCard");
  EXPECT_EQ(r.log[2].body.get("Cards").asTable()->length(), 13u);
  // TH comes right after the two hands of 13 in the deck, and it makes tens the wild rank for this
  // deal.
  EXPECT_EQ(r.log[3].body.get("WildRank").asInteger(), 10);
  auto drawn = r.play(RummyTable::DrawPile);
  EXPECT_EQ(drawn[0].body.get("Card").asInteger(), *parseCard("7D"));
  EXPECT_EQ(r.play(RummyTable::DrawPile)[0].body.get("Ret").asInteger(), RummyTable::kInvalid)
      << "one draw a turn";
  auto declared =
      r.play(RummyTable::Declare, "5S", groups({"AS 2S 3S 4S", "7H 8H 9H", "JC QC KC", "5D 6D 7D"}));
  EXPECT_TRUE(declared[0].body.get("Valid").asBool());
  ASSERT_NE(r.result(), nullptr);
  EXPECT_EQ(r.result()->get("WinnerSeat").asInteger(), 1);
  // The bot's two sets are no use without a pure sequence: 86, capped at 80.
  EXPECT_EQ(r.result()->get("WinGold").asInteger(), 80);
  EXPECT_EQ(r.gold, 5080);
}

TEST(RummyTable, AWrongDeclareCostsEightyAndTheLastOneInWins) {
  Round r(kWinning);
  r.play(RummyTable::DrawPile);
  // The 7H is moved into the spade group. The 13 cards are still the right ones, so the
  // declaration fails on its groups and not on its cards.
  auto declared =
      r.play(RummyTable::Declare, "5S", groups({"AS 2S 3S 4S 7H", "8H 9H", "JC QC KC", "5D 6D 7D"}));
  EXPECT_FALSE(declared[0].body.get("Valid").asBool());
  EXPECT_EQ(declared[0].body.get("Reason").asText(), "a group is neither a sequence nor a set");
  ASSERT_NE(r.result(), nullptr);
  EXPECT_EQ(r.result()->get("WinnerSeat").asInteger(), 2);
  EXPECT_FALSE(r.result()->get("Valid").asBool());
  EXPECT_EQ(r.gold, 5000 - 80);
}

TEST(RummyTable, ADropCostsTwentyFirstAndFortyLater) {
  Round first(kWinning);
  first.play(RummyTable::Drop);
  ASSERT_NE(first.result(), nullptr);
  EXPECT_EQ(first.gold, 5000 - RummyTable::kFirstDrop);

  Round later(kWinning);
  // A finished turn is needed first: once the player has drawn and discarded, a drop costs the
  // middle price instead of the first one.
  later.play(RummyTable::DrawPile);
  later.play(RummyTable::Discard, "7D");
  // Stops as soon as the latest push gives the turn back to seat 1; ten steps bound the wait for
  // the bot.
  for (int i = 0; i < 10 && later.log.back().body.get("TurnSeat").asInteger() != 1; ++i) {
    later.now += 0.6;
    auto out = later.table.tick(later.now, later.gold);
    later.log.insert(later.log.end(), out.begin(), out.end());
  }
  later.play(RummyTable::Drop);
  ASSERT_NE(later.result(), nullptr);
  EXPECT_EQ(later.gold, 5000 - RummyTable::kMiddleDrop);
}

TEST(RummyTable, AnEmptyPileIsRefilledFromTheOpenPile) {
  Round r(kWinning);
  // Draw and discard (the bot too) until the pile runs dry once; a round the
  // bot wins first is followed by another.
  bool shuffled = false;
  // The bound only keeps a table that never shuffles from looping forever.
  for (int turn = 0; turn < 3000 && !shuffled; ++turn) {
    if (r.log.back().message == "RummySrvToDeskPushPublicCard" &&
        r.log.back().body.get("TurnSeat").asInteger() == 1) {
      auto drawn = r.play(RummyTable::DrawPile);
      // Discarding the card just drawn leaves the player's hand as it was, so the pile shrinks
      // while he never comes closer to a declaration. The card arrives as a number and is turned
      // back into text because play takes text.
      r.play(RummyTable::Discard, cardText(static_cast<Card>(drawn[0].body.get("Card").asInteger())).c_str());
    } else {
      r.now += 0.6;
      auto out = r.table.tick(r.now, r.gold);
      r.log.insert(r.log.end(), out.begin(), out.end());
    }
    for (const auto& p : r.log) shuffled = shuffled || p.message == "RummySrvToDeskPushShuffleCards";
  }
  EXPECT_TRUE(shuffled);
}

TEST(PoolRummy, RoundScoresAddUpUntilTheLimitPutsAPlayerOutAndTheLastInTakesThePool) {
  Round r(kWinning, RummyTable::kPoolGameId);
  const Value* rules = r.result("RummyPoolSrvToDeskPushRuleInfo");
  ASSERT_NE(rules, nullptr);
  EXPECT_EQ(rules->get("PoolLimit").asInteger(), 101);
  EXPECT_EQ(rules->get("Prize").asInteger(), 200) << "two entry fees";
  // The entry fee of 100 is taken on entering, before a card is played.
  EXPECT_EQ(r.gold, 4900);
  EXPECT_EQ(r.result("RummySrvToDeskPushAssetInfo"), nullptr) << "the pool's own asset push";

  r.declareWinning();
  EXPECT_EQ(r.result(), nullptr) << "no gold moves after a pool round";
  auto rounds = r.all("RummyPoolSrvToDeskPushRoundInfo");
  ASSERT_EQ(rounds.size(), 1u);
  // The loser's 80 points are added to his total instead of being paid in gold.
  EXPECT_EQ(rounds[0]->get("Scores").get(Value(2)).get("TotalPoints").asInteger(), 80);
  EXPECT_EQ(r.all("RummyPoolSrvToDeskPushPlayerGameEnd").size(), 0u) << "80 is below the limit";

  r.untilPlayerTurn();
  r.declareWinning();
  // Fetched again because the second round has added to the log and the old pointers may no longer
  // hold.
  rounds = r.all("RummyPoolSrvToDeskPushRoundInfo");
  ASSERT_EQ(rounds.size(), 2u);
  // The same deck is dealt again, so the same declaration wins: 80 + 80 = 160 passes the limit of
  // 101 and puts the bot out.
  EXPECT_EQ(rounds[1]->get("Scores").get(Value(2)).get("TotalPoints").asInteger(), 160);
  auto ends = r.all("RummyPoolSrvToDeskPushPlayerGameEnd");
  // The order is part of the check: first the player who went out, not final, then the winner with
  // the final mark and the prize.
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[0]->get("SeatNo").asInteger(), 2);
  EXPECT_FALSE(ends[0]->get("Final").asBool());
  EXPECT_EQ(ends[1]->get("SeatNo").asInteger(), 1);
  EXPECT_TRUE(ends[1]->get("Final").asBool());
  EXPECT_EQ(ends[1]->get("WinGold").asInteger(), 200);
  // 5000 less the fee of 100 plus the prize of 200.
  EXPECT_EQ(r.gold, 5100);

  // The asked-for scores are the last round's. No new match (and fee)
  // until the player sits down again; then it starts afresh.
  EXPECT_EQ(r.table.poolScores().body.get("Scores").get(Value(2)).get("TotalPoints").asInteger(), 160);
  r.now += 30;
  EXPECT_TRUE(r.table.tick(r.now, r.gold).empty());
  r.table.leave();
  r.table.enter({10001, "Guest", ""}, r.now, r.gold);
  // Sitting down again pays a new fee, 5100 - 100, and the totals start from 0.
  EXPECT_EQ(r.gold, 5000);
  EXPECT_EQ(r.table.poolScores().body.get("Scores").get(Value(2)).get("TotalPoints").asInteger(), 0);
}

TEST(DealsRummy, TheHighestCardPlaysFirstChipsMoveEachDealAndTheLargestStackWins) {
  // The opening cards (the player's ace over the bot's king), then the deal.
  std::string deck = std::string("AD KS ") + kWinning;
  Round r(deck.c_str(), RummyTable::kDealsGameId);
  const Value* toss = r.result("RummyDealesSrvToDeskPushDealerCard");
  ASSERT_NE(toss, nullptr);
  // The ace beats the king in the opening cards, so seat 1 plays first and the other seat deals.
  EXPECT_EQ(toss->get("FirstSeat").asInteger(), 1);
  EXPECT_EQ(toss->get("DealerSeat").asInteger(), 2);
  EXPECT_EQ(r.result("RummyDealesSrvToDeskPushMaxPlayerCnt")->get("MaxPlayerCnt").asInteger(), 2);
  EXPECT_EQ(r.result("RummySrvToDeskPushDealCard"), nullptr) << "the cards come after the opening cards";

  // The hands are dealt only as the clock moves on, so this wait must come before the first draw.
  r.untilPlayerTurn();
  EXPECT_EQ(r.result("RummySrvToDeskPushDealCard")->get("Cards").get(Value(1)).asInteger(), *parseCard("AS"));
  r.declareWinning();
  auto deals = r.all("RummyDealesSrvToDeskPushGameResult");
  ASSERT_EQ(deals.size(), 1u);
  EXPECT_EQ(deals[0]->get("DealNo").asInteger(), 1);
  // The bot's hand costs 80 chips, which go to the winner: 160 against 0 means that both started
  // the match with 80.
  EXPECT_EQ(deals[0]->get("Scores").get(Value(1)).get("Chips").asInteger(), 160);
  EXPECT_EQ(deals[0]->get("Scores").get(Value(2)).get("Chips").asInteger(), 0);
  EXPECT_FALSE(r.table.dealsEnd().body.get("Final").asBool());

  // The second deal opens with the bot; the player drops before drawing.
  std::size_t before = r.log.size();
  r.untilPlayerTurn();
  bool botFirst = false;
  for (std::size_t i = before; i < r.log.size(); ++i)
    if (r.log[i].message == "RummySrvToDeskPushPublicCard") {
      // Only the first turn push of the new deal tells who opens, so the search ends there.
      botFirst = r.log[i].body.get("TurnSeat").asInteger() == 2;
      break;
    }
  EXPECT_TRUE(botFirst);
  r.play(RummyTable::Drop);
  deals = r.all("RummyDealesSrvToDeskPushGameResult");
  ASSERT_EQ(deals.size(), 2u);
  EXPECT_EQ(deals[1]->get("WinnerSeat").asInteger(), 2);
  // A drop before drawing costs 20 chips, 160 - 20 = 140. The bot wins this deal, but the player
  // still has the larger stack and so wins the match.
  EXPECT_EQ(deals[1]->get("Scores").get(Value(1)).get("Chips").asInteger(), 140);
  const Value* end = r.result("RummyDealesSrvToDeskPushGameEnd");
  ASSERT_NE(end, nullptr);
  EXPECT_TRUE(end->get("Final").asBool());
  EXPECT_EQ(end->get("Winners").get(Value(1)).asInteger(), 1);
  EXPECT_EQ(end->get("WinGold").asInteger(), 200);
  // The gain is 100 although WinGold is 200, since the player's own entry of 100 is part of the
  // prize.
  EXPECT_EQ(r.gold, 5100);
}

TEST(TenCardRummy, TenCardsAreDealtAndDeclaredAsAtThirteen) {
  // Ten cards each, then TH, QD and KC. The player draws KC to complete JC QC KC and puts down 5D,
  // which leaves groups of 4, 3 and 3.
  Round r("AS 2S 3S 4S 7H 8H 9H JC QC 5D  9S 2H 4C 9D KS JH 7C 2D 7S 4H  TH QD KC",
          RummyTable::kTenCardGameId);
  EXPECT_EQ(r.result("RummySrvToDeskPushStartGame")->get("CardCount").asInteger(), 10);
  EXPECT_EQ(r.result("RummySrvToDeskPushDealCard")->get("Cards").asTable()->length(), 10u);
  r.play(RummyTable::DrawPile);
  auto declared = r.play(RummyTable::Declare, "5D", groups({"AS 2S 3S 4S", "7H 8H 9H", "JC QC KC"}));
  EXPECT_TRUE(declared[0].body.get("Valid").asBool());
  ASSERT_NE(r.result(), nullptr);
  EXPECT_EQ(r.result()->get("WinnerSeat").asInteger(), 1);
  EXPECT_GT(r.gold, 5000);
}

}  // namespace
}  // namespace felt::devserver
