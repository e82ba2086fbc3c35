#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/value.h"
#include "devserver/cards.h"
#include "devserver/table_push.h"
#include "devserver/teen_patti_table.h"

namespace felt::devserver {

// One 13-card points rummy table as the dev server plays it: the player in
// seat 1 and bots in the others. Thirteen cards each, a cut card whose rank
// is wild, the open card beside the draw pile; in turn each draws (from the
// pile or the open card) and discards, until one declares: a valid
// declaration wins what the others' hands count, a wrong one costs the
// declarer 80 points and his place. A drop costs 20 points before the first
// draw, 40 after. An empty pile is refilled by shuffling the open pile
// under its top card. Points are paid at the table's point value. Bots draw
// from the pile, throw their worst loose card and declare when they can.
// Not thread-safe: its owner serialises the calls.
class RummyTable {
 public:
  static constexpr int kGameId = 1004;
  static constexpr int kCards = 13;
  enum Command : std::int32_t { DrawPile = 1, DrawOpen = 2, Discard = 3, Declare = 4, Drop = 5 };
  static constexpr std::int32_t kInvalid = 4;
  static constexpr int kFirstDrop = 20;
  static constexpr int kMiddleDrop = 40;
  using Player = TeenPattiTable::Player;

  RummyTable(std::int64_t pointValue, TurnTiming timing, int bots, std::uint32_t seed);
  // Every round deals these first: thirteen to each seat in seat order from
  // seat 1, then the cut card, the open card and the pile from its top.
  void setDeck(std::vector<Card> cards) { scripted_ = std::move(cards); }

  std::vector<TablePush> enter(const Player& player, double now, std::int64_t& gold);
  void leave();
  bool seated() const { return seated_; }
  std::vector<TablePush> command(std::int32_t command, Card card,
                                 const std::vector<std::vector<Card>>& groups, double now,
                                 std::int64_t& gold);
  std::vector<TablePush> tick(double now, std::int64_t& gold);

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
  enum Phase { Waiting, Turn, Result };

  void startRound(double now, std::vector<TablePush>& out);
  void beginTurn(std::size_t seat, double now, std::vector<TablePush>& out);
  void advance(double now, std::vector<TablePush>& out);
  std::int32_t act(std::size_t seat, std::int32_t command, Card card,
                   const std::vector<std::vector<Card>>& groups, double now, std::vector<TablePush>& out);
  Card draw(bool open, std::vector<TablePush>& out);
  void botPlay(std::size_t seat, double now, std::vector<TablePush>& out);
  void finish(std::size_t winner, bool valid, double now, std::vector<TablePush>& out);
  void pushPublic(std::size_t seat, std::int32_t action, std::vector<TablePush>& out) const;
  Value seatList(bool withGroups) const;
  std::size_t inCount() const;

  std::int64_t pointValue_;
  TurnTiming timing_;
  std::mt19937 random_;
  std::vector<Card> scripted_;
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
