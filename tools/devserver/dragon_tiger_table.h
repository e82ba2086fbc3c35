#pragma once

#include <cstdint>
#include <deque>
#include <random>
#include <string>
#include <vector>

#include "base/value.h"
#include "devserver/battle_bets.h"
#include "devserver/table_push.h"

namespace felt::devserver {

// One Dragon Tiger table with one real player, as the dev server plays it:
// rounds of betting, dealing and result on the server's clock, the other
// players' bets simulated, the player's bets checked against his gold and
// paid out at the result (dragon and tiger 1:1, tie 8:1; a tie takes the
// dragon and tiger bets). Not thread-safe: its owner serialises the calls.
class DragonTigerTable {
 public:
  static constexpr int kGameId = 1009;
  enum Area : std::int32_t { Dragon = 1, Tiger = 2, Tie = 3 };
  enum State : std::int32_t { Betting = 1, Dealing = 2, Result = 3 };
  // Result codes of a refused bet (the client's error table).
  static constexpr std::int32_t kNotBetting = BattleBets::kNotBetting;
  static constexpr std::int32_t kNotEnoughGold = BattleBets::kNotEnoughGold;
  static constexpr std::int32_t kBetLimit = BattleBets::kBetLimit;
  static constexpr std::int64_t kAreaLimit = BattleBets::kAreaLimit;

  using Timing = BattleTiming;

  DragonTigerTable(Timing timing, std::uint32_t seed);

  // The player sits down at `now` (seconds): the desk's state, then a round
  // starts.
  // The player with `gold` sits down: his gold, the table's limits and the
  // round in progress.
  std::vector<TablePush> enter(double now, std::int64_t userId, std::int64_t gold);
  void leave();
  bool seated() const { return seated_; }

  // The answer to a bet; `gold` is the player's gold, lowered when accepted.
  Value bet(std::int32_t area, std::int64_t amount, std::int64_t& gold);

  // What the table sends between the last call and `now`; `gold` is raised
  // by a win. A push of the new gold follows a win.
  std::vector<TablePush> tick(double now, std::int64_t& gold);

 private:
  void startRound(double now, std::vector<TablePush>& out);
  Value playingInfo() const;
  std::int32_t secondsLeft(double now) const;

  Timing timing_;
  std::mt19937 random_;
  bool seated_ = false;
  State state_ = Betting;
  double stateEnds_ = 0;
  double nextTick_ = 0;
  std::int32_t roundNo_ = 0;
  BattleBets bets_;
  std::int32_t winner_ = Dragon;
  std::deque<std::int32_t> trend_;
};

}  // namespace felt::devserver
