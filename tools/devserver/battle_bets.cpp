#include "devserver/battle_bets.h"

#include <algorithm>
#include <iterator>

namespace felt::devserver {

void BattleBets::clear() {
  std::fill(std::begin(totals_), std::end(totals_), 0);
  std::fill(std::begin(player_), std::end(player_), 0);
}

Value BattleBets::place(bool open, std::int32_t area, std::int64_t amount, std::int64_t& gold) {
  const bool known = area >= kFirstArea && area <= kLastArea;
  Value ack = Value::table();
  ack.set("Area", static_cast<std::int64_t>(area));
  ack.set("Gold", amount);
  std::int32_t ret = 0;
  if (!open || !known || amount <= 0) {
    ret = kNotBetting;
  } else if (amount > gold) {
    ret = kNotEnoughGold;
  } else if (player_[area] + amount > kAreaLimit) {
    ret = kBetLimit;
  } else {
    gold -= amount;
    player_[area] += amount;
    totals_[area] += amount;
  }
  ack.set("Ret", static_cast<std::int64_t>(ret));
  ack.set("NewGold", gold);
  ack.set("AreaTotal", known ? totals_[area] : 0);
  return ack;
}

void BattleBets::othersBet(std::mt19937& random, std::int32_t longOddsArea) {
  for (std::int32_t a = kFirstArea; a <= kLastArea; ++a)
    totals_[a] += kChips[random() % 5] * (a == longOddsArea ? 1 : 1 + random() % 6);
}

}  // namespace felt::devserver
