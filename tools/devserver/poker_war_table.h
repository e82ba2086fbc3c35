#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <vector>

#include "base/value.h"
#include "devserver/battle_bets.h"
#include "devserver/cards.h"
#include "devserver/table_push.h"

namespace felt::devserver {

// One Poker War table with one real player, on the same clock as Dragon
// Tiger: bets on red, black or lucky while it runs, then three cards each
// for red and black ranked as Teen Patti hands. Red and black pay 1:1 (equal
// hands return them); lucky pays by the winning hand's kind (a pair 1:1 up
// to a trail 10:1) and loses on a high card. Not
// thread-safe: its owner serialises the calls.
class PokerWarTable {
 public:
  static constexpr int kGameId = 1011;
  enum Area : std::int32_t { Red = 1, Black = 2, Lucky = 3 };
  enum State : std::int32_t { Betting = 1, Dealing = 2, Result = 3 };
  static constexpr std::int32_t kTie = 3;
  static constexpr std::int32_t kNotBetting = BattleBets::kNotBetting;
  static constexpr std::int32_t kNotEnoughGold = BattleBets::kNotEnoughGold;
  static constexpr std::int32_t kBetLimit = BattleBets::kBetLimit;
  static constexpr std::int64_t kAreaLimit = BattleBets::kAreaLimit;
  // What lucky pays to one, by the winning hand's kind (index 1 high card to
  // 6 trail).
  static constexpr std::int64_t kLuckyOdds[] = {0, 0, 1, 2, 3, 5, 10};

  PokerWarTable(BattleTiming timing, std::uint32_t seed);
  // Every round deals these first: red's three, then black's.
  void setDeck(std::vector<Card> cards) { scripted_ = std::move(cards); }

  std::vector<TablePush> enter(double now, std::int64_t gold);
  void leave();
  bool seated() const { return seated_; }
  Value bet(std::int32_t area, std::int64_t amount, std::int64_t& gold);
  std::vector<TablePush> tick(double now, std::int64_t& gold);

 private:
  void startRound(double now, std::vector<TablePush>& out);
  TablePush playingInfo(double now) const;

  BattleTiming timing_;
  std::mt19937 random_;
  std::vector<Card> scripted_;
  bool seated_ = false;
  State state_ = Betting;
  double stateEnds_ = 0;
  double nextTick_ = 0;
  std::int32_t roundNo_ = 0;
  BattleBets bets_;
  std::int32_t winner_ = Red;
  std::int32_t winKind_ = 1;
  std::deque<std::int32_t> trend_;
};

}  // namespace felt::devserver
