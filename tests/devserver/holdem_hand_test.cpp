#include "devserver/holdem_hand.h"

#include <gtest/gtest.h>

namespace felt::devserver {
namespace {

HoldemHand hand(const char* text) {
  return bestHoldemHand(*parseCards(text));
}

TEST(HoldemHand, TheBestFiveOfSevenAreFound) {
  struct Case {
    const char* cards;
    HoldemHand::Kind kind;
  };
  for (const Case& c :
       {Case{"AS KS QS JS TS 2D 3C", HoldemHand::StraightFlush},
        Case{"9C 9D 9H 9S 2D 3C 4H", HoldemHand::FourOfAKind},
        Case{"9C 9D 9H 2S 2D 3C 3H", HoldemHand::FullHouse}, Case{"2H 7H 9H JH KH AS AD", HoldemHand::Flush},
        Case{"AS 2D 3C 4H 5S KD KC", HoldemHand::Straight},
        Case{"7S 7D 7C AH 2S 9D 4C", HoldemHand::ThreeOfAKind},
        Case{"7S 7D 2C 2H AS 9D 9C", HoldemHand::TwoPair}, Case{"7S 7D 2C 3H AS 9D JC", HoldemHand::Pair},
        Case{"7S 8D 2C 3H AS KD JC", HoldemHand::HighCard}}) {
    EXPECT_EQ(hand(c.cards).kind, c.kind) << c.cards;
  }
}

// Each hand beats the next one.
TEST(HoldemHand, HandsOfOneKindAreOrderedByTheirCards) {
  const char* order[] = {
      "AS KS QS JS TS", "6H 5H 4H 3H 2H", "AD 2D 3D 4D 5D",  // a straight flush; the wheel is the lowest
      "9C 9D 9H 9S AD", "9C 9D 9H 9S KD",                    // quads, then the kicker
      "TC TD TH 2S 2D", "9C 9D 9H AS AD",                    // the three decide a full house
      "AH JH 9H 7H 5H", "AH JH 9H 7H 4H",                    // flushes card by card
      "6S 5D 4C 3H 2S", "5S 4D 3C 2H AS",                    // straights: the wheel is the lowest
      "7S 7D 7C AH KS", "AS AD 9C 9H 3D", "AS AD 9C 9H 2D",  // then two pair by its kicker
      "AS AD KC QH JD", "KS KD AC QH JD", "AS KD QC JH 9D",
  };
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    EXPECT_GT(hand(order[i]), hand(order[i + 1])) << order[i] << " against " << order[i + 1];
  }
  EXPECT_EQ(hand("AS KD QC JH 9D 2C 3C"), hand("AH KC QD JS 9C 2D 3D"));
}

}  // namespace
}  // namespace felt::devserver
