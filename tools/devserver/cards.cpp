/*
 * Converts cards between their number and a two-character text, reads whole lists of them, and
 * builds the decks that are dealt from. The list parser passes each word to the single-card parser
 * and gives up on the first bad one. The shoe puts its given cards ahead of a shuffled deck; the
 * caller's generator drives the shuffle, so equal generator states give equal deals.
 */
#include "devserver/cards.h"

#include <algorithm>
#include <cctype>

namespace felt::devserver {

namespace {

constexpr std::string_view kRanks = "A23456789TJQK";
// A character's position is the suit number, and in kRanks the rank less one, so "9h" finds 8 and
// 1 and becomes 1 * 16 + 9 = 25.
constexpr std::string_view kSuits = "SHCD";

}  // namespace

std::optional<Card> parseCard(std::string_view text) {
  if (text.size() != 2) return std::nullopt;
  const auto rank = kRanks.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[0]))));
  const auto suit = kSuits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(text[1]))));
  if (rank == std::string_view::npos || suit == std::string_view::npos) return std::nullopt;
  return makeCard(static_cast<int>(rank) + 1, static_cast<int>(suit));
}

std::string cardText(Card c) {
  const int rank = rankOf(c), suit = suitOf(c);
  if (rank < 1 || rank > 13 || suit < 0 || suit > 3) return "??";
  return {kRanks[static_cast<std::size_t>(rank - 1)], kSuits[static_cast<std::size_t>(suit)]};
}

std::optional<std::vector<Card>> parseCards(std::string_view text, int copies) {
  std::vector<Card> cards;
  std::size_t at = 0;
  while (at < text.size()) {
    const auto end = text.find_first_of(", ", at);
    const std::string_view word = text.substr(at, end == std::string_view::npos ? text.npos : end - at);
    // In "AS, TD" the comma and the space leave an empty word between them, which is skipped
    // rather than refused.
    if (!word.empty()) {
      const auto card = parseCard(word);
      if (!card || std::count(cards.begin(), cards.end(), *card) >= copies) return std::nullopt;
      cards.push_back(*card);
    }
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return cards;
}

std::vector<Card> shuffledDeck(std::mt19937& random) {
  std::vector<Card> deck;
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 1; rank <= 13; ++rank) deck.push_back(makeCard(rank, suit));
  std::shuffle(deck.begin(), deck.end(), random);
  return deck;
}

Shoe::Shoe(const std::vector<Card>& scripted, std::mt19937& random) : cards_(scripted) {
  // A card scripted twice stays twice; this drops just the deck's own copy of it.
  for (Card c : shuffledDeck(random))
    if (std::find(scripted.begin(), scripted.end(), c) == scripted.end()) cards_.push_back(c);
}

Card Shoe::draw() {
  // An empty shoe starts over rather than dealing nothing; callers size
  // their deals to one deck.
  if (next_ >= cards_.size()) next_ = 0;
  return cards_[next_++];
}

}  // namespace felt::devserver
