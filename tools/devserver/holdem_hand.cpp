#include "devserver/holdem_hand.h"

#include <algorithm>
#include <functional>

namespace felt::devserver {

namespace {

int high(Card c) {
  return rankOf(c) == 1 ? 14 : rankOf(c);
}

// The top card of a straight among five distinct ranks sorted high to low;
// 0 when they are none.
int straightTop(const std::array<int, 5>& r) {
  if (r[0] - r[4] == 4) return r[0];
  if (r == std::array<int, 5>{14, 5, 4, 3, 2}) return 5;
  return 0;
}

HoldemHand rankFive(const std::array<Card, 5>& cards) {
  std::array<int, 5> r{};
  for (std::size_t i = 0; i < 5; ++i) r[i] = high(cards[i]);
  std::sort(r.begin(), r.end(), std::greater<>());
  bool flush = true;
  for (const Card c : cards) flush = flush && suitOf(c) == suitOf(cards[0]);
  const bool distinct = std::adjacent_find(r.begin(), r.end()) == r.end();
  const int top = distinct ? straightTop(r) : 0;

  // Ranks grouped by how often they come, the bigger groups (then the higher
  // ranks) first: the order that breaks ties for every kind but straights.
  std::vector<std::pair<int, int>> groups;  // (count, rank)
  for (int rank : r) {
    auto g = std::find_if(groups.begin(), groups.end(), [&](const auto& p) { return p.second == rank; });
    if (g == groups.end()) {
      groups.emplace_back(1, rank);
    } else {
      ++g->first;
    }
  }
  std::sort(groups.begin(), groups.end(), std::greater<>());
  HoldemHand hand;
  for (std::size_t i = 0; i < groups.size(); ++i) hand.order[i] = groups[i].second;

  if (top && flush) {
    hand.kind = HoldemHand::StraightFlush;
    hand.order = {top, 0, 0, 0, 0};
  } else if (groups[0].first == 4) {
    hand.kind = HoldemHand::FourOfAKind;
  } else if (groups[0].first == 3 && groups[1].first == 2) {
    hand.kind = HoldemHand::FullHouse;
  } else if (flush) {
    hand.kind = HoldemHand::Flush;
    hand.order = r;
  } else if (top) {
    hand.kind = HoldemHand::Straight;
    hand.order = {top, 0, 0, 0, 0};
  } else if (groups[0].first == 3) {
    hand.kind = HoldemHand::ThreeOfAKind;
  } else if (groups[0].first == 2 && groups[1].first == 2) {
    hand.kind = HoldemHand::TwoPair;
  } else if (groups[0].first == 2) {
    hand.kind = HoldemHand::Pair;
  } else {
    hand.kind = HoldemHand::HighCard;
  }
  return hand;
}

}  // namespace

HoldemHand bestHoldemHand(const std::vector<Card>& cards) {
  HoldemHand best;
  const std::size_t n = cards.size();
  if (n < 5) return best;
  // Every five of the n (at most 21 for seven cards).
  std::vector<bool> pick(n, false);
  std::fill(pick.begin(), pick.begin() + 5, true);
  bool first = true;
  do {
    std::array<Card, 5> five{};
    std::size_t k = 0;
    for (std::size_t i = 0; i < n; ++i)
      if (pick[i]) five[k++] = cards[i];
    const HoldemHand hand = rankFive(five);
    if (first || hand > best) best = hand;
    first = false;
  } while (std::prev_permutation(pick.begin(), pick.end()));
  return best;
}

}  // namespace felt::devserver
