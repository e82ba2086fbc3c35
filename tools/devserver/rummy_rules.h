#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "devserver/cards.h"

namespace felt::devserver {

// Indian rummy's melds and points. Two decks and two printed jokers are in
// play, so a card may come twice. The wild rank (the cut joker's) stands in
// for any card, as a printed joker does; ace is low (A-2-3) or high (Q-K-A).
namespace rummy {

constexpr Card kPrintedJoker = 4 * 16;
constexpr int kMaxPoints = 80;

bool isJoker(Card c, int wildRank);
// A, K, Q, J and tens count 10, others their number, jokers nothing.
int points(Card c, int wildRank);
// Three or more of one suit in a row, no joker standing in.
bool isPureSequence(const std::vector<Card>& cards);
// Three or more of one suit in a row, jokers standing in for gaps or ends.
bool isSequence(const std::vector<Card>& cards, int wildRank);
// Three or four of one rank in different suits, jokers standing in.
bool isSet(const std::vector<Card>& cards, int wildRank);

enum class Declare { Valid, WrongCards, BadGroup, NoPureSequence, NoSecondSequence };
// Whether `groups` lay out exactly `hand` as a winning declaration: every
// group a meld, two sequences at least, one of them pure.
Declare checkDeclare(const std::vector<std::vector<Card>>& groups, const std::vector<Card>& hand,
                     int wildRank);

// What a losing hand laid out as `groups` counts: the cards outside melds,
// or every card without a pure sequence (only the pure one is spared
// without a second sequence); at most kMaxPoints.
int handPoints(const std::vector<std::vector<Card>>& groups, int wildRank);

// A hand laid out the simple way the bots use: runs of a suit, then sets of
// a rank, then the rest one card a group.
std::vector<std::vector<Card>> arrange(std::vector<Card> hand, int wildRank);

// Two decks and two printed jokers, shuffled, the scripted cards first
// (each taken out of the decks once).
std::vector<Card> shoe(const std::vector<Card>& scripted, std::mt19937& random);

}  // namespace rummy
}  // namespace felt::devserver
