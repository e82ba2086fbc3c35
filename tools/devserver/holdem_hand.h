#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <vector>

#include "devserver/cards.h"

namespace felt::devserver {

// The best five-card poker hand of five to seven cards. Aces are high, and
// low in the five-high straight (the wheel).
struct HoldemHand {
  enum Kind : std::int32_t {
    HighCard = 1,
    Pair,
    TwoPair,
    ThreeOfAKind,
    Straight,
    Flush,
    FullHouse,
    FourOfAKind,
    StraightFlush
  };
  Kind kind = HighCard;
  // The ranks that break ties within the kind, most significant first.
  std::array<int, 5> order{};

  auto operator<=>(const HoldemHand&) const = default;
};

HoldemHand bestHoldemHand(const std::vector<Card>& cards);

}  // namespace felt::devserver
