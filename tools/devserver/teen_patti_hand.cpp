/*
 * Turns three cards into a hand that compares by kind first and then by its tie-breaking ranks, so
 * the table can pick a winner with a plain > and suits never break a tie.
 */
#include "devserver/teen_patti_hand.h"

#include <algorithm>
#include <functional>

namespace felt::devserver {

TeenPattiHand rankTeenPatti(const std::array<Card, 3>& cards) {
  // Ace counts 14 everywhere but in A-2-3.
  std::array<int, 3> r{};
  for (std::size_t i = 0; i < 3; ++i) r[i] = rankOf(cards[i]) == 1 ? 14 : rankOf(cards[i]);
  std::sort(r.begin(), r.end(), std::greater<>());
  const bool flush = suitOf(cards[0]) == suitOf(cards[1]) && suitOf(cards[1]) == suitOf(cards[2]);
  const bool aceTwoThree = r == std::array<int, 3>{14, 3, 2};
  const bool run = (r[0] == r[1] + 1 && r[1] == r[2] + 1) || aceTwoThree;

  TeenPattiHand hand;
  if (r[0] == r[2]) {
    hand.kind = TeenPattiHand::Trail;
    hand.order = r;
  } else if (run) {
    hand.kind = flush ? TeenPattiHand::PureSequence : TeenPattiHand::Sequence;
    // A-2-3 sits between A-K-Q and K-Q-J.
    hand.order = aceTwoThree ? std::array<int, 3>{14, 0, 0} : std::array<int, 3>{r[0], r[1], r[2]};
    // A-K-Q is lifted to 15 so that it beats A-2-3, whose {14, 0, 0} already beats K-Q-J with {13,
    // 12, 11}.
    if (r == std::array<int, 3>{14, 13, 12}) hand.order = {15, 0, 0};
  } else if (flush) {
    hand.kind = TeenPattiHand::Colour;
    hand.order = r;
  } else if (r[0] == r[1] || r[1] == r[2]) {
    hand.kind = TeenPattiHand::Pair;
    // Sorted, the middle card is always one of the pair: 14, 9, 9 gives {9, 14, 0}.
    const int pair = r[1], kicker = r[0] == r[1] ? r[2] : r[0];
    hand.order = {pair, kicker, 0};
  } else {
    hand.order = r;
  }
  return hand;
}

}  // namespace felt::devserver
