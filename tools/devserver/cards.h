#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace felt::devserver {

// A card as the table messages carry it: suit * 16 + rank, rank 1 (ace) to
// 13 (king), suit 0 spade, 1 heart, 2 club, 3 diamond.
using Card = std::int32_t;

constexpr Card makeCard(int rank, int suit) {
  return suit * 16 + rank;
}
constexpr int rankOf(Card c) {
  return c % 16;
}
constexpr int suitOf(Card c) {
  return c / 16;
}

// "AS", "TD", "9H": rank (A 2-9 T J Q K) then suit (S H C D); nullopt when
// the text is no card.
std::optional<Card> parseCard(std::string_view text);
std::string cardText(Card c);

// Cards separated by commas or spaces; nullopt when one is no card or a card
// comes more than `copies` times (the decks in play).
std::optional<std::vector<Card>> parseCards(std::string_view text, int copies = 1);

// The 52 cards shuffled.
std::vector<Card> shuffledDeck(std::mt19937& random);

// A dealing shoe: the scripted cards first (if any), then the rest of a
// shuffled deck without them, so a partly scripted deal never repeats a card.
class Shoe {
 public:
  Shoe(const std::vector<Card>& scripted, std::mt19937& random);
  Card draw();
  std::size_t left() const { return cards_.size() - next_; }

 private:
  std::vector<Card> cards_;
  std::size_t next_ = 0;
};

}  // namespace felt::devserver
