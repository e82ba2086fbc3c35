/*
 * Checks how three-card hands rank, and the card texts and shoe beneath that. Hands are written as
 * text, parsed and ranked, then compared by kind or with the ordinary comparison operators. Later
 * tests cover single cards, lists from one or two decks, and a shoe drawn until it is empty.
 */
#include "devserver/teen_patti_hand.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "devserver/cards.h"

namespace felt::devserver {
namespace {

TeenPattiHand hand(const char* text) {
  const auto cards = parseCards(text);
  EXPECT_TRUE(cards && cards->size() == 3) << text;
  return rankTeenPatti({(*cards)[0], (*cards)[1], (*cards)[2]});
}

TEST(TeenPattiHand, KindsAreNamedByTheirCards) {
  struct Case {
    const char* cards;
    TeenPattiHand::Kind kind;
  };
  // The ace counts low in A-2-3 and high in Q-K-A, but K-A-2 does not wrap round and stays a high
  // card. The order in the text is irrelevant: 4-3-2 is a sequence too.
  for (const Case& c :
       {Case{"2S 2H 2D", TeenPattiHand::Trail}, Case{"QH KH AH", TeenPattiHand::PureSequence},
        Case{"AC 2C 3C", TeenPattiHand::PureSequence}, Case{"4D 3S 2H", TeenPattiHand::Sequence},
        Case{"KD AS 2H", TeenPattiHand::HighCard}, Case{"9C 4C JC", TeenPattiHand::Colour},
        Case{"9C 9D 4S", TeenPattiHand::Pair}, Case{"AS 7D 3C", TeenPattiHand::HighCard}}) {
    EXPECT_EQ(hand(c.cards).kind, c.kind) << c.cards;
  }
}

// Each hand beats the next one.
TEST(TeenPattiHand, TheStandardRankingOrdersHands) {
  const char* order[] = {
      "AS AH AD", "KS KH KD", "2S 2H 2C",              // trails by rank
      "QH KH AH", "AS 2S 3S", "KD QD JD", "2H 3H 4H",  // pure sequences: A-K-Q, A-2-3, then by the top card
      "AC KD QH", "AD 2H 3C", "4S 2D 3C",              // sequences, the same way
      "AS 9S 7S", "KH QH 9H",                          // colours by their highest card
      "AS AH KD", "AS AH 2D", "KS KD AH",              // pairs: the pair first, then the kicker
      "AS KD JC", "AS KD 9C", "KS QD 9C",              // high cards, card by card
  };
  // Only neighbours are compared, so a hand added to the list must sit between a stronger and a
  // weaker one.
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    EXPECT_GT(hand(order[i]), hand(order[i + 1])) << order[i] << " against " << order[i + 1];
  // Suits never break a tie.
  EXPECT_EQ(hand("AS KD JC"), hand("AH KC JD"));
}

TEST(Cards, TextsParseAndBadOnesAreRefused) {
  EXPECT_EQ(parseCard("AS"), makeCard(1, 0));
  EXPECT_EQ(parseCard("td"), makeCard(10, 3));
  EXPECT_EQ(cardText(makeCard(13, 1)), "KH");
  for (const char* bad : {"", "A", "1S", "AX", "ASS"}) EXPECT_FALSE(parseCard(bad)) << bad;
  EXPECT_EQ(parseCards("AS,KH  2D")->size(), 3u);
  // A card may appear as often as there are decks: once by default, twice with 2.
  EXPECT_FALSE(parseCards("AS,AS"));
  EXPECT_EQ(parseCards("AS,AS", 2)->size(), 2u) << "two decks";
  EXPECT_FALSE(parseCards("AS,AS,AS", 2));
  EXPECT_FALSE(parseCards("AS,ZZ"));
}

TEST(Cards, AShoeDealsTheScriptedCardsFirstAndNeverRepeatsOne) {
  std::mt19937 random(5);
  Shoe shoe(*parseCards("7H 7S"), random);
  EXPECT_EQ(shoe.draw(), *parseCard("7H"));
  EXPECT_EQ(shoe.draw(), *parseCard("7S"));
  // The scripted cards start in the set, so a final count of 52 also proves that the shoe took
  // them out of the rest.
  std::set<Card> seen{*parseCard("7H"), *parseCard("7S")};
  while (shoe.left() > 0) EXPECT_TRUE(seen.insert(shoe.draw()).second);
  EXPECT_EQ(seen.size(), 52u);
}

}  // namespace
}  // namespace felt::devserver
