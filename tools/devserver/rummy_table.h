#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/value.h"
#include "devserver/cards.h"
#include "devserver/rummy_match.h"
#include "devserver/table_push.h"
#include "devserver/teen_patti_table.h"

namespace felt::devserver {

// One rummy table as the dev server plays it: the player in seat 1 and bots
// in the others. Thirteen cards each (ten at 10-card rummy), a cut card whose
// rank is wild, the open card beside the draw pile; in turn each draws (from
// the pile or the open card) and discards, until one declares: a valid
// declaration wins what the others' hands count, a wrong one costs the
// declarer 80 points and his place. A drop costs 20 points before the first
// draw, 40 after. An empty pile is refilled by shuffling the open pile
// under its top card. Bots draw from the pile, throw their worst loose card
// and declare when they can.
//
// What a round's points are worth depends on the game: points and 10-card
// rummy pay them in gold at the point value; pool rummy adds them up, puts
// out a player whose total reaches the pool limit and pays the entry fees to
// the last one in; deals rummy starts with a card each (the highest plays
// first), moves the points as chips to each deal's winner and pays the fees
// to the largest stack after the last deal. After a pool or deals match the
// table waits for the player to sit down again.
// Not thread-safe: its owner serialises the calls.
class RummyTable {
 public:
  static constexpr int kGameId = 1004;
  static constexpr int kPoolGameId = 1006;
  static constexpr int kDealsGameId = 1008;
  static constexpr int kTenCardGameId = 1010;
  enum Command : std::int32_t { DrawPile = 1, DrawOpen = 2, Discard = 3, Declare = 4, Drop = 5 };
  static constexpr std::int32_t kInvalid = 4;
  static constexpr int kFirstDrop = 20;
  static constexpr int kMiddleDrop = 40;
  // How long the deals' opening cards stay up before the first deal.
  static constexpr double kTossSeconds = 1.5;
  using Player = TeenPattiTable::Player;

  struct Rules {
    std::int64_t gameId = kGameId;
    int cards = 13;
    std::int64_t pointValue = 1;
    int poolLimit = 101;
    int deals = 2;
    std::int64_t entryFee = 100;
  };
  // The dev server's table of `gameId`, one of the four above.
  static Rules rulesFor(std::int64_t gameId);
  static constexpr bool isRummy(std::int64_t gameId) {
    return gameId == kGameId || gameId == kPoolGameId || gameId == kDealsGameId || gameId == kTenCardGameId;
  }

  RummyTable(Rules rules, TurnTiming timing, int bots, std::uint32_t seed);
  std::int64_t gameId() const { return rules_.gameId; }
  // Every round deals these first: the cards of a hand to each seat in seat
  // order from seat 1, then the cut card, the open card and the pile from
  // its top. At deals rummy the first cards, one a seat, are the opening
  // cards that choose who plays first.
  void setDeck(std::vector<Card> cards);

  std::vector<TablePush> enter(const Player& player, double now, std::int64_t& gold);
  void leave();
  bool seated() const { return seated_; }
  std::vector<TablePush> command(std::int32_t command, Card card,
                                 const std::vector<std::vector<Card>>& groups, double now,
                                 std::int64_t& gold);
  std::vector<TablePush> tick(double now, std::int64_t& gold);
  // Pool rummy's scores so far; deals rummy's last deal and the standing of
  // the deals (final once they are over).
  TablePush poolScores() const;
  TablePush dealResult() const;
  TablePush dealsEnd() const;

 private:
  struct Seat {
    std::int64_t userId = 0;
    std::string name;
    std::string headerUrl;
    std::int64_t gold = 0;
    bool bot = true;
    bool out = false;
    bool drawn = false;
    bool hasDrawn = false;  // once this round: a drop after it is a middle drop
    int points = 0;
    std::vector<Card> hand;
    std::vector<std::vector<Card>> groups;
  };
  enum Phase { Waiting, Toss, Turn, Result, MatchOver };
  bool pool() const { return rules_.gameId == kPoolGameId; }
  bool deals() const { return rules_.gameId == kDealsGameId; }

  void startMatch(double now, std::vector<TablePush>& out);
  void startRound(double now, std::vector<TablePush>& out);
  void beginTurn(std::size_t seat, double now, std::vector<TablePush>& out);
  void advance(double now, std::vector<TablePush>& out);
  std::int32_t act(std::size_t seat, std::int32_t command, Card card,
                   const std::vector<std::vector<Card>>& groups, double now, std::vector<TablePush>& out);
  Card draw(bool open, std::vector<TablePush>& out);
  void botPlay(std::size_t seat, double now, std::vector<TablePush>& out);
  void finish(std::size_t winner, bool valid, double now, std::vector<TablePush>& out);
  void payPoints(std::size_t winner, bool valid, std::vector<TablePush>& out);
  void scorePool(std::vector<TablePush>& out);
  void scoreDeal(std::size_t winner, std::vector<TablePush>& out);
  Value poolScoreList() const;
  Value dealsScoreList() const;
  void pushPublic(std::size_t seat, std::int32_t action, std::vector<TablePush>& out) const;
  Value seatList(bool withGroups) const;
  std::size_t inCount() const;

  Rules rules_;
  TurnTiming timing_;
  std::mt19937 random_;
  std::vector<Card> scripted_;
  std::vector<Card> tossScripted_;
  PoolScores poolScores_;
  DealsScores dealsScores_;
  std::int64_t prize_ = 0;
  std::size_t firstSeat_ = 0;  // who plays first in the first deal
  std::size_t lastWinner_ = 0;
  bool lastValid_ = true;
  std::vector<std::size_t> matchWinners_;
  std::vector<Seat> seats_;
  bool seated_ = false;
  Phase phase_ = Waiting;
  double phaseEnds_ = 0;
  std::size_t turn_ = 0;
  std::int32_t roundNo_ = 0;
  Card magic_ = 0;
  int wildRank_ = 0;
  std::vector<Card> pile_;  // the back is the top
  std::vector<Card> open_;  // the back is the top
};

}  // namespace felt::devserver
