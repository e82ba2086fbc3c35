/*
 * Judges rummy melds, scores hands and builds the shoe, with no state kept between calls.
 * isPureSequence, isSequence and isSet decide on single groups; checkDeclare and handPoints
 * combine their answers for a whole layout. arrange builds such a layout greedily from natural
 * cards, and its groups can be passed to either of those two.
 */
#include "devserver/rummy_rules.h"

#include <algorithm>
#include <map>

namespace felt::devserver::rummy {

namespace {

// Equal ranks differ by 0, so a doubled card breaks the run.
bool consecutive(std::vector<int> ranks) {
  std::sort(ranks.begin(), ranks.end());
  for (std::size_t i = 1; i < ranks.size(); ++i)
    if (ranks[i] != ranks[i - 1] + 1) return false;
  return true;
}

// Whether `ranks` (distinct) fit in a run of `length`, ace low or high.
bool fitsRun(const std::vector<int>& ranks, std::size_t length) {
  // Q, K, A spans 13 with the ace as 1 but 3 with it as 14, so both readings are tried.
  for (bool aceHigh : {false, true}) {
    std::vector<int> r;
    for (int x : ranks) r.push_back(aceHigh && x == 1 ? 14 : x);
    std::sort(r.begin(), r.end());
    if (std::adjacent_find(r.begin(), r.end()) != r.end()) return false;
    // Jokers must cover what is missing inside the span: 5, 7 and one joker span 3 in a run of 3.
    // Having no natural cards also fits.
    if (r.empty() || static_cast<std::size_t>(r.back() - r.front() + 1) <= length) return true;
  }
  return false;
}

}  // namespace

bool isJoker(Card c, int wildRank) {
  return c == kPrintedJoker || rankOf(c) == wildRank;
}

int points(Card c, int wildRank) {
  if (isJoker(c, wildRank)) return 0;
  const int r = rankOf(c);
  return r == 1 || r >= 10 ? 10 : r;
}

bool isPureSequence(const std::vector<Card>& cards) {
  if (cards.size() < 3) return false;
  std::vector<int> ranks;
  for (Card c : cards) {
    // A card of the wild rank passes here as itself; the printed joker alone is barred.
    if (c == kPrintedJoker || suitOf(c) != suitOf(cards[0])) return false;
    ranks.push_back(rankOf(c));
  }
  if (consecutive(ranks)) return true;
  // Second try with the ace high: Q-K-A becomes 12, 13, 14, while K-A-2 still fails as 2, 13, 14.
  for (int& r : ranks)
    if (r == 1) r = 14;
  return consecutive(ranks);
}

bool isSequence(const std::vector<Card>& cards, int wildRank) {
  if (cards.size() < 3) return false;
  if (isPureSequence(cards)) return true;
  std::vector<int> ranks;
  int suit = -1;
  for (Card c : cards) {
    if (isJoker(c, wildRank)) continue;
    if (suit >= 0 && suitOf(c) != suit) return false;
    suit = suitOf(c);
    ranks.push_back(rankOf(c));
  }
  return fitsRun(ranks, cards.size());
}

bool isSet(const std::vector<Card>& cards, int wildRank) {
  if (cards.size() < 3 || cards.size() > 4) return false;
  // Zero means no natural card seen yet, so three or four jokers alone pass as a set.
  int rank = 0;
  std::vector<int> suits;
  for (Card c : cards) {
    if (isJoker(c, wildRank)) continue;
    if (rank && rankOf(c) != rank) return false;
    rank = rankOf(c);
    if (std::find(suits.begin(), suits.end(), suitOf(c)) != suits.end()) return false;
    suits.push_back(suitOf(c));
  }
  return true;
}

Declare checkDeclare(const std::vector<std::vector<Card>>& groups, const std::vector<Card>& hand,
                     int wildRank) {
  std::vector<Card> laid;
  for (const auto& g : groups) laid.insert(laid.end(), g.begin(), g.end());
  std::vector<Card> held = hand;
  // Sorted copies are compared, so the order of laying is free but a card held twice must be laid
  // twice.
  std::sort(laid.begin(), laid.end());
  std::sort(held.begin(), held.end());
  if (laid != held) return Declare::WrongCards;
  int pure = 0, sequences = 0;
  for (const auto& g : groups) {
    if (isPureSequence(g)) {
      ++pure;
      ++sequences;
    } else if (isSequence(g, wildRank)) {
      ++sequences;
    } else if (!isSet(g, wildRank)) {
      return Declare::BadGroup;
    }
  }
  if (pure == 0) return Declare::NoPureSequence;
  if (sequences < 2) return Declare::NoSecondSequence;
  return Declare::Valid;
}

int handPoints(const std::vector<std::vector<Card>>& groups, int wildRank) {
  bool pure = false;
  int sequences = 0;
  for (const auto& g : groups) {
    if (isPureSequence(g)) pure = true;
    // Counts the pure one too, since isSequence accepts it.
    if (isSequence(g, wildRank)) ++sequences;
  }
  int total = 0;
  bool sparedPure = false;
  for (const auto& g : groups) {
    bool counts = true;
    // With two sequences, melds count nothing. With the pure sequence alone, even a set counts in
    // full.
    if (pure && sequences >= 2) {
      counts = !isSequence(g, wildRank) && !isSet(g, wildRank);
    } else if (pure && !sparedPure && isPureSequence(g)) {
      counts = false;
      sparedPure = true;
    }
    if (counts)
      for (Card c : g) total += points(c, wildRank);
  }
  return std::min(total, kMaxPoints);
}

std::vector<std::vector<Card>> arrange(std::vector<Card> hand, int wildRank) {
  std::vector<std::vector<Card>> groups;
  std::sort(hand.begin(), hand.end());
  // Runs of three or more in a suit, the longest first found.
  for (int suit = 0; suit < 4; ++suit) {
    std::vector<Card> run;
    auto flush = [&] {
      // Cards of a shorter run stay in hand for the sets. Erasing takes one copy, so a second copy
      // of a card stays too.
      if (run.size() >= 3) {
        groups.push_back(run);
        for (Card c : run) hand.erase(std::find(hand.begin(), hand.end(), c));
      }
      run.clear();
    };
    // Rank 14 is the ace again, for Q-K-A. The check against run stops A to K from taking the same
    // ace twice.
    for (int rank = 1; rank <= 14; ++rank) {
      const Card c = makeCard(rank == 14 ? 1 : rank, suit);
      if (std::find(hand.begin(), hand.end(), c) != hand.end() &&
          std::find(run.begin(), run.end(), c) == run.end()) {
        run.push_back(c);
      } else {
        flush();
      }
    }
    flush();
  }
  // Sets of a rank in different suits.
  std::map<int, std::vector<Card>> byRank;
  for (Card c : hand)
    if (!isJoker(c, wildRank)) byRank[rankOf(c)].push_back(c);
  // byRank holds copies, so erasing from hand does not disturb this loop.
  for (auto& [rank, cards] : byRank) {
    std::vector<Card> set;
    for (Card c : cards)
      if (std::none_of(set.begin(), set.end(), [&](Card s) { return suitOf(s) == suitOf(c); }))
        set.push_back(c);
    if (set.size() >= 3) {
      groups.push_back(set);
      for (Card c : set) hand.erase(std::find(hand.begin(), hand.end(), c));
    }
  }
  // Jokers not used in a natural run end here as groups of one, since nothing above lets them
  // stand in.
  for (Card c : hand) groups.push_back({c});
  return groups;
}

std::vector<Card> shoe(const std::vector<Card>& scripted, std::mt19937& random) {
  std::vector<Card> rest;
  for (int copy = 0; copy < 2; ++copy) {
    for (int suit = 0; suit < 4; ++suit)
      for (int rank = 1; rank <= 13; ++rank) rest.push_back(makeCard(rank, suit));
    rest.push_back(kPrintedJoker);
  }
  for (Card c : scripted)
    if (auto at = std::find(rest.begin(), rest.end(), c); at != rest.end()) rest.erase(at);
  std::shuffle(rest.begin(), rest.end(), random);
  // Scripted cards lead in their given order; when the decks hold them, the shoe stays at 2 * 53 =
  // 106 cards.
  std::vector<Card> out = scripted;
  out.insert(out.end(), rest.begin(), rest.end());
  return out;
}

}  // namespace felt::devserver::rummy
