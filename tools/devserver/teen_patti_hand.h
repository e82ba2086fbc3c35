#pragma once

#include <array>
#include <compare>
#include <cstdint>

#include "devserver/cards.h"

namespace felt::devserver {

// A three-card Teen Patti hand, ranked: trail, pure sequence, sequence,
// colour, pair, high card. Aces rank high; A-K-Q is the best sequence,
// A-2-3 the next.
struct TeenPattiHand {
  enum Kind : std::int32_t { HighCard = 1, Pair = 2, Colour = 3, Sequence = 4, PureSequence = 5, Trail = 6 };
  Kind kind = HighCard;
  // The ranks that break ties within the kind, most significant first.
  std::array<int, 3> order{};

  auto operator<=>(const TeenPattiHand&) const = default;
};

TeenPattiHand rankTeenPatti(const std::array<Card, 3>& cards);

}  // namespace felt::devserver
