#pragma once

#include <cstdint>
#include <random>

#include "base/value.h"

namespace felt::devserver {

// The three bet areas (1 to 3) of a battle table, Dragon Tiger's and Poker
// War's: what the player and the whole room put on each this round, and the
// answer to a bet, which both tables give on the same battle messages.
class BattleBets {
 public:
  static constexpr std::int32_t kFirstArea = 1;
  static constexpr std::int32_t kLastArea = 3;
  static constexpr std::int32_t kNotBetting = 4;
  static constexpr std::int32_t kNotEnoughGold = 26;
  static constexpr std::int32_t kBetLimit = 44;
  static constexpr std::int64_t kAreaLimit = 100000;
  static constexpr std::int64_t kChips[] = {10, 50, 100, 500, 1000};

  void clear();
  // The bet's answer ("Ret" 0 when taken); a taken bet is paid from gold.
  Value place(bool open, std::int32_t area, std::int64_t amount, std::int64_t& gold);
  // One second of the other players' bets while the clock runs: fewer on the
  // long-odds area.
  void othersBet(std::mt19937& random, std::int32_t longOddsArea);

  std::int64_t player(std::int32_t area) const { return player_[area]; }
  std::int64_t total(std::int32_t area) const { return totals_[area]; }

 private:
  std::int64_t totals_[kLastArea + 1] = {};
  std::int64_t player_[kLastArea + 1] = {};
};

}  // namespace felt::devserver
