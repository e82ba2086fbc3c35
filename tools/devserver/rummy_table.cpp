/*
 * Plays rummy between the player in seat 0 and bots, in three forms that share the card play:
 * points, pool and deals. enter starts a match, startRound deals, and moves then go through act,
 * whether they come from command, a bot or an expired clock. When a hand is won, finish scores it
 * in the way of the form in play; tick starts the next round after the result time, until a pool
 * or deals match is over. The owner's gold is copied into seat 0 on the way in and written back on
 * the way out.
 */
#include "devserver/rummy_table.h"

#include <algorithm>
#include <cmath>

#include "devserver/rummy_rules.h"

namespace felt::devserver {

namespace {

Value groupList(const std::vector<std::vector<Card>>& groups) {
  Value t = Value::table();
  std::int64_t i = 1;
  for (const auto& g : groups) t.set(Value(i++), fields({{"Cards", list(g)}}));
  return t;
}

const char* reasonText(rummy::Declare d) {
  switch (d) {
    case rummy::Declare::Valid:
      return "";
    case rummy::Declare::WrongCards:
      return "the groups are not the cards in hand";
    case rummy::Declare::BadGroup:
      return "a group is neither a sequence nor a set";
    case rummy::Declare::NoPureSequence:
      return "no pure sequence";
    case rummy::Declare::NoSecondSequence:
      return "a second sequence is needed";
  }
  return "";
}

// At least one bot and at most five, plus the player: 0 bots still give 2 seats, 9 give 6. The
// score keepers are built with the same count, so seat indexes match.
std::size_t seatsFor(int bots) {
  return static_cast<std::size_t>(std::clamp(bots, 1, 5)) + 1;
}

}  // namespace

RummyTable::Rules RummyTable::rulesFor(std::int64_t gameId) {
  Rules rules;
  rules.gameId = gameId;
  if (gameId == kTenCardGameId) rules.cards = 10;
  return rules;
}

RummyTable::RummyTable(Rules rules, TurnTiming timing, int bots, std::uint32_t seed)
    : rules_(rules),
      timing_(timing),
      random_(seed),
      poolScores_(rules.poolLimit, seatsFor(bots)),
      dealsScores_(rules.deals, rummy::kMaxPoints, seatsFor(bots)) {
  seats_.resize(seatsFor(bots));
  // Bot seat i takes entry i - 1, so kBots needs an entry for each of up to five bots.
  for (std::size_t i = 1; i < seats_.size(); ++i) {
    seats_[i].userId = kBots[i - 1].userId;
    seats_[i].name = kBots[i - 1].name;
    seats_[i].gold = 100000;
  }
  seats_[0].bot = false;
}

void RummyTable::setDeck(std::vector<Card> cards) {
  tossScripted_.clear();
  // The toss of deals rummy uses one card per seat, taken off the front: with 3 seats the first 3
  // cards are the toss and the fourth starts the first hand.
  if (deals()) {
    const auto toss = std::min(cards.size(), seats_.size());
    tossScripted_.assign(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(toss));
    cards.erase(cards.begin(), cards.begin() + static_cast<std::ptrdiff_t>(toss));
  }
  scripted_ = std::move(cards);
}

// Counts the seats still playing this round, which differs from poolScores_.inCount, the seats
// still in the match.
std::size_t RummyTable::inCount() const {
  return static_cast<std::size_t>(
      std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return !s.out; }));
}

Value RummyTable::seatList(bool withGroups) const {
  Value t = Value::table();
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    const Seat& s = seats_[i];
    // Hands stay hidden: the list gives the card count, and the groups when the caller asks for
    // them at the end of a round.
    Value v = fields({{"SeatNo", static_cast<std::int64_t>(i + 1)},
                      {"UserID", s.userId},
                      {"NickName", s.name},
                      {"HeaderURL", s.headerUrl},
                      {"Gold", s.gold},
                      {"CardCount", static_cast<std::int64_t>(s.hand.size())},
                      {"Dropped", s.out},
                      {"Points", static_cast<std::int64_t>(s.points)}});
    if (withGroups) v.set("Groups", groupList(s.groups));
    t.set(Value(static_cast<std::int64_t>(i + 1)), v);
  }
  return t;
}

std::vector<TablePush> RummyTable::enter(const Player& player, double now, std::int64_t& gold) {
  seated_ = true;
  seats_[0].userId = player.userId;
  seats_[0].name = player.name;
  seats_[0].headerUrl = player.headerUrl;
  // Seat 0 works on a copy of the gold, since startMatch may take the fee from it; the new amount
  // is written back before returning.
  seats_[0].gold = gold;
  std::vector<TablePush> out;
  // Pool and deals rummy tell the gold after the entry fee.
  if (!pool() && !deals())
    out.push_back({"RummySrvToDeskPushAssetInfo", fields({{"UserID", player.userId}, {"Gold", gold}})});
  startMatch(now, out);
  gold = seats_[0].gold;
  return out;
}

void RummyTable::leave() {
  // tick and command look at seated_, so the round stops where it is; the next enter starts a new
  // match.
  seated_ = false;
  phase_ = Waiting;
}

void RummyTable::startMatch(double now, std::vector<TablePush>& out) {
  matchWinners_.clear();
  // Points rummy has no fee and no match to set up, so it goes straight to dealing.
  if (!pool() && !deals()) {
    startRound(now, out);
    return;
  }
  prize_ = 0;
  for (Seat& s : seats_) {
    // A seat pays what it can: 30 gold against a fee of 50 puts in 30, and the prize grows by what
    // was paid.
    const std::int64_t fee = std::min(rules_.entryFee, s.gold);
    s.gold -= fee;
    prize_ += fee;
  }
  const auto players = static_cast<std::int64_t>(seats_.size());
  if (pool()) {
    poolScores_.reset();
    out.push_back({"RummyPoolSrvToDeskPushAssetInfo", fields({{"UserID", seats_[0].userId},
                                                              {"Gold", seats_[0].gold},
                                                              {"EntryFee", rules_.entryFee},
                                                              {"Prize", prize_}})});
    out.push_back({"RummyPoolSrvToDeskPushRuleInfo",
                   fields({{"PoolLimit", static_cast<std::int64_t>(rules_.poolLimit)},
                           {"EntryFee", rules_.entryFee},
                           {"Prize", prize_},
                           {"FirstDrop", static_cast<std::int64_t>(kFirstDrop)},
                           {"MiddleDrop", static_cast<std::int64_t>(kMiddleDrop)},
                           {"MaxPoints", static_cast<std::int64_t>(rummy::kMaxPoints)},
                           {"PlayerCnt", players}})});
    startRound(now, out);
    return;
  }
  dealsScores_.reset();
  out.push_back(
      {"RummySrvToDeskPushAssetInfo", fields({{"UserID", seats_[0].userId}, {"Gold", seats_[0].gold}})});
  out.push_back(
      {"RummyDealesSrvToDeskPushMaxPlayerCnt", fields({{"MaxPlayerCnt", players},
                                                       {"DealCount", static_cast<std::int64_t>(rules_.deals)},
                                                       {"EntryFee", rules_.entryFee},
                                                       {"Prize", prize_}})});
  // One card each; the highest rank (ace high) plays first, a tie goes to
  // the suit that comes first (spade, heart, club, diamond).
  Shoe toss(tossScripted_, random_);
  Value cards = Value::table();
  // The rank outweighs the suit: the ace of diamonds gives 14 * 4 + 0 = 56, the king of spades 13
  // * 4 + 3 = 55.
  auto strength = [](Card c) { return (rankOf(c) == 1 ? 14 : rankOf(c)) * 4 + (3 - suitOf(c)); };
  int best = -1;
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    const Card c = toss.draw();
    if (strength(c) > best) {
      best = strength(c);
      firstSeat_ = i;
    }
    cards.set(Value(static_cast<std::int64_t>(i + 1)), fields({{"SeatNo", static_cast<std::int64_t>(i + 1)},
                                                               {"Card", static_cast<std::int64_t>(c)},
                                                               {"NickName", seats_[i].name},
                                                               {"UserID", seats_[i].userId}}));
  }
  // The dealer sits just before the first player. Adding the size first avoids going below zero:
  // with 3 seats and first seat 0, the dealer is index 2.
  const std::size_t dealer = (firstSeat_ + seats_.size() - 1) % seats_.size();
  out.push_back({"RummyDealesSrvToDeskPushDealerCard",
                 fields({{"Cards", cards},
                         {"FirstSeat", static_cast<std::int64_t>(firstSeat_ + 1)},
                         {"DealerSeat", static_cast<std::int64_t>(dealer + 1)}})});
  // No hands are dealt yet: tick calls startRound when the toss time is over.
  phase_ = Toss;
  phaseEnds_ = now + kTossSeconds;
}

void RummyTable::startRound(double now, std::vector<TablePush>& out) {
  ++roundNo_;
  // The shoe is used front to back: the hands seat by seat, the cut card, the first open card,
  // then the pile. A scripted deck follows that order, and each round starts it afresh.
  std::vector<Card> cards = rummy::shoe(scripted_, random_);
  std::size_t next = 0;
  const auto count = static_cast<std::size_t>(rules_.cards);
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    Seat& s = seats_[i];
    // drawn is cleared again on each turn, while hasDrawn lasts the round and decides between a
    // first and a middle drop.
    s.drawn = s.hasDrawn = false;
    s.points = 0;
    s.groups.clear();
    s.hand.clear();
    // Out of the pool: no cards, no turns.
    s.out = pool() && poolScores_.out(i);
    // next does not move for such a seat, so the following seat still in gets these cards.
    if (s.out) continue;
    s.hand.assign(cards.begin() + static_cast<std::ptrdiff_t>(next),
                  cards.begin() + static_cast<std::ptrdiff_t>(next + count));
    next += count;
  }
  magic_ = cards[next++];
  // A printed joker cut makes the aces wild.
  wildRank_ = magic_ == rummy::kPrintedJoker ? 1 : rankOf(magic_);
  open_ = {cards[next++]};
  // Reversed, because draw takes from the back: the next card of the shoe ends up last. With 2
  // seats of 10 cards, 22 are used and 84 of 106 remain.
  pile_.assign(cards.rbegin(), cards.rend() - static_cast<std::ptrdiff_t>(next));
  out.push_back(
      {"RummySrvToDeskPushStartGame", fields({{"RoundNo", static_cast<std::int64_t>(roundNo_)},
                                              {"DealerSeat", static_cast<std::int64_t>(seats_.size())},
                                              {"PointValue", rules_.pointValue},
                                              {"CardCount", static_cast<std::int64_t>(rules_.cards)},
                                              {"Seats", seatList(false)}})});
  out.push_back({"RummySrvToDeskPushDealCard", fields({{"Cards", list(seats_[0].hand)}})});
  out.push_back(
      {"RummySrvToDeskPushMagicCard", fields({{"Card", static_cast<std::int64_t>(magic_)},
                                              {"WildRank", static_cast<std::int64_t>(wildRank_)}})});
  // Deals rummy's first player moves on a seat each deal; the others open
  // with the first seat still in.
  std::size_t first =
      deals() ? (firstSeat_ + static_cast<std::size_t>(dealsScores_.played())) % seats_.size() : 0;
  while (seats_[first].out) first = (first + 1) % seats_.size();
  beginTurn(first, now, out);
}

// TurnSeat is the current turn_, so a push from act still names the acting seat, and the one from
// beginTurn names the seat now to play. Seconds is the full turn time, not what is left of it.
void RummyTable::pushPublic(std::size_t seat, std::int32_t action, std::vector<TablePush>& out) const {
  out.push_back({"RummySrvToDeskPushPublicCard",
                 fields({{"OpenCard", static_cast<std::int64_t>(open_.empty() ? 0 : open_.back())},
                         {"PileCount", static_cast<std::int64_t>(pile_.size())},
                         {"LastSeat", static_cast<std::int64_t>(seat + 1)},
                         {"LastAction", static_cast<std::int64_t>(action)},
                         {"TurnSeat", static_cast<std::int64_t>(turn_ + 1)},
                         {"Seconds", static_cast<std::int64_t>(std::lround(timing_.turn))}})});
}

void RummyTable::beginTurn(std::size_t seat, double now, std::vector<TablePush>& out) {
  phase_ = Turn;
  turn_ = seat;
  // hasDrawn stays as it is, since a later drop must still cost the middle price.
  seats_[seat].drawn = false;
  phaseEnds_ = now + (seats_[seat].bot ? timing_.bot : timing_.turn);
  pushPublic(seat, 0, out);
}

void RummyTable::advance(double now, std::vector<TablePush>& out) {
  // Goes round from the seat after turn_ and reaches turn_ itself last; when no seat is in,
  // nothing changes.
  for (std::size_t step = 1; step <= seats_.size(); ++step) {
    const std::size_t i = (turn_ + step) % seats_.size();
    if (!seats_[i].out) {
      beginTurn(i, now, out);
      return;
    }
  }
}

// Does not check the piles: act makes sure beforehand that an open card exists, or that an empty
// pile can be refilled from at least two open cards.
Card RummyTable::draw(bool open, std::vector<TablePush>& out) {
  if (open) {
    const Card c = open_.back();
    open_.pop_back();
    return c;
  }
  if (pile_.empty()) {
    // The open pile, but for its top card, becomes the pile again.
    const Card top = open_.back();
    open_.pop_back();
    pile_ = open_;
    std::shuffle(pile_.begin(), pile_.end(), random_);
    open_ = {top};
    out.push_back(
        {"RummySrvToDeskPushShuffleCards", fields({{"PileCount", static_cast<std::int64_t>(pile_.size())}})});
  }
  const Card c = pile_.back();
  pile_.pop_back();
  return c;
}

// Carries out one move and answers 0, or kInvalid with nothing changed. The seat must be the one
// whose turn it is: act does not check that, and advance counts on from turn_. A wrong declaration
// is still a move carried out, so it answers 0.
std::int32_t RummyTable::act(std::size_t seat, std::int32_t command, Card card,
                             const std::vector<std::vector<Card>>& groups, double now,
                             std::vector<TablePush>& out) {
  Seat& s = seats_[seat];
  // Not to be used after the draw below, which may move the hand's storage.
  const auto held = std::find(s.hand.begin(), s.hand.end(), card);
  switch (command) {
    case DrawPile:
    case DrawOpen: {
      // One draw per turn. An empty pile can be refilled if the open pile has a card to spare
      // under its top one.
      if (s.drawn || (command == DrawOpen && open_.empty()) ||
          (command == DrawPile && pile_.empty() && open_.size() < 2))
        return kInvalid;
      // The new card goes to the back, where command looks for it.
      s.hand.push_back(draw(command == DrawOpen, out));
      s.drawn = s.hasDrawn = true;
      pushPublic(seat, command, out);
      return 0;
    }
    case Discard:
      // A discard needs a draw first, so the hand is back at its dealt size after the turn.
      if (!s.drawn || held == s.hand.end()) return kInvalid;
      s.hand.erase(held);
      open_.push_back(card);
      pushPublic(seat, command, out);
      advance(now, out);
      return 0;
    case Declare: {
      if (!s.drawn || held == s.hand.end()) return kInvalid;
      // The declared card leaves first, as checkDeclare compares the groups with the remaining
      // hand.
      s.hand.erase(held);
      open_.push_back(card);
      s.groups = groups;
      const bool valid = rummy::checkDeclare(groups, s.hand, wildRank_) == rummy::Declare::Valid;
      if (valid) {
        finish(seat, true, now, out);
      } else {
        // A wrong declaration costs the full 80 points and puts the seat out, but the others play
        // on while two or more remain.
        s.out = true;
        s.points = rummy::kMaxPoints;
        if (inCount() == 1) {
          finish(static_cast<std::size_t>(
                     std::find_if(seats_.begin(), seats_.end(), [](const Seat& x) { return !x.out; }) -
                     seats_.begin()),
                 false, now, out);
        } else {
          advance(now, out);
        }
      }
      return 0;
    }
    case Drop:
      // Allowed before or after the draw. The points are fixed here, and finish leaves them alone
      // for seats that are out.
      s.out = true;
      s.points = s.hasDrawn ? kMiddleDrop : kFirstDrop;
      pushPublic(seat, command, out);
      if (inCount() == 1) {
        finish(static_cast<std::size_t>(
                   std::find_if(seats_.begin(), seats_.end(), [](const Seat& x) { return !x.out; }) -
                   seats_.begin()),
               true, now, out);
      } else {
        advance(now, out);
      }
      return 0;
    default:
      return kInvalid;
  }
}

void RummyTable::botPlay(std::size_t seat, double now, std::vector<TablePush>& out) {
  Seat& s = seats_[seat];
  act(seat, DrawPile, 0, {}, now, out);
  // Throw the worst card left loose by the simple layout (never a joker).
  const auto groups = rummy::arrange(s.hand, wildRank_);
  // Stands when nothing loose is found: the back of the hand, where a fresh draw lies, as arrange
  // worked on a copy.
  Card worst = s.hand.back();
  int worstPoints = -1;
  for (const auto& g : groups) {
    if (g.size() != 1 || rummy::isJoker(g[0], wildRank_)) continue;
    if (rummy::points(g[0], wildRank_) > worstPoints) {
      worst = g[0];
      worstPoints = rummy::points(g[0], wildRank_);
    }
  }
  // Tried on a copy, since act removes the card from the real hand. The rest is laid out again
  // because checkDeclare wants groups of exactly those cards.
  std::vector<Card> rest = s.hand;
  rest.erase(std::find(rest.begin(), rest.end(), worst));
  const auto layout = rummy::arrange(rest, wildRank_);
  // arrange does not fill gaps with jokers, so one left loose makes this fail and the bot plays
  // on.
  if (rummy::checkDeclare(layout, rest, wildRank_) == rummy::Declare::Valid) {
    act(seat, Declare, worst, layout, now, out);
  } else {
    act(seat, Discard, worst, {}, now, out);
  }
}

void RummyTable::finish(std::size_t winner, bool valid, double now, std::vector<TablePush>& out) {
  // Set before the scoring, which may replace it with MatchOver.
  phase_ = Result;
  phaseEnds_ = now + timing_.result;
  lastWinner_ = winner;
  lastValid_ = valid;
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    Seat& s = seats_[i];
    // An empty hand here is a seat that is out of the pool and was dealt nothing.
    if (i == winner || s.hand.empty()) continue;
    // Seats already out keep the points of their drop or wrong declaration.
    if (!s.out) {
      s.groups = rummy::arrange(s.hand, wildRank_);
      s.points = rummy::handPoints(s.groups, wildRank_);
    }
  }
  // A declaring winner has its groups already; one who won because the others went out is laid out
  // now.
  if (seats_[winner].groups.empty()) seats_[winner].groups = rummy::arrange(seats_[winner].hand, wildRank_);
  if (pool()) {
    scorePool(out);
  } else if (deals()) {
    scoreDeal(winner, out);
  } else {
    payPoints(winner, valid, out);
  }
}

void RummyTable::payPoints(std::size_t winner, bool valid, std::vector<TablePush>& out) {
  std::int64_t pot = 0;
  std::vector<std::int64_t> change(seats_.size(), 0);
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    Seat& s = seats_[i];
    if (i == winner) continue;
    // Nobody pays more than they have: 80 points at 10 each owe 800, but a seat with 500 gold pays
    // 500, and that is what the winner gets.
    const std::int64_t owed = std::min<std::int64_t>(s.points * rules_.pointValue, s.gold);
    s.gold -= owed;
    change[i] = -owed;
    pot += owed;
  }
  seats_[winner].gold += pot;
  change[winner] = pot;
  Value seats = seatList(true);
  for (std::size_t i = 0; i < seats_.size(); ++i)
    seats.get(Value(static_cast<std::int64_t>(i + 1))).set("Change", change[i]);
  out.push_back(
      {"RummySrvToDeskPushGameResult", fields({{"RoundNo", static_cast<std::int64_t>(roundNo_)},
                                               {"WinnerSeat", static_cast<std::int64_t>(winner + 1)},
                                               {"Valid", valid},
                                               {"WinGold", std::max<std::int64_t>(0, change[0])},
                                               {"NewGold", seats_[0].gold},
                                               {"Seats", seats}})});
}

Value RummyTable::poolScoreList() const {
  Value t = Value::table();
  for (std::size_t i = 0; i < seats_.size(); ++i)
    t.set(Value(static_cast<std::int64_t>(i + 1)),
          fields({{"SeatNo", static_cast<std::int64_t>(i + 1)},
                  {"UserID", seats_[i].userId},
                  {"NickName", seats_[i].name},
                  {"RoundPoints", static_cast<std::int64_t>(poolScores_.round(i))},
                  {"TotalPoints", static_cast<std::int64_t>(poolScores_.total(i))},
                  {"Out", poolScores_.out(i)}}));
  return t;
}

TablePush RummyTable::poolScores() const {
  return {"RummyPoolSrvToDeskPushRoundInfo",
          fields({{"RoundNo", static_cast<std::int64_t>(roundNo_)},
                  {"PoolLimit", static_cast<std::int64_t>(rules_.poolLimit)},
                  {"Scores", poolScoreList()}})};
}

void RummyTable::scorePool(std::vector<TablePush>& out) {
  std::vector<int> points(seats_.size(), 0);
  for (std::size_t i = 0; i < seats_.size(); ++i)
    if (i != lastWinner_) points[i] = seats_[i].points;
  const auto reached = poolScores_.addRound(points);
  out.push_back(poolScores());
  // Reads the scores and gold when called, so the final push shows seat 0's gold with the prize
  // added if it won.
  auto gameEnd = [&](std::size_t seat, bool final) {
    return TablePush{"RummyPoolSrvToDeskPushPlayerGameEnd",
                     fields({{"SeatNo", static_cast<std::int64_t>(seat + 1)},
                             {"UserID", seats_[seat].userId},
                             {"NickName", seats_[seat].name},
                             {"TotalPoints", static_cast<std::int64_t>(poolScores_.total(seat))},
                             {"Final", final},
                             {"Prize", final ? prize_ : 0},
                             {"WinGold", final && seat == 0 ? prize_ : 0},
                             {"NewGold", seats_[0].gold},
                             {"Scores", poolScoreList()}})};
  };
  for (std::size_t seat : reached) out.push_back(gameEnd(seat, false));
  // With two or more still in, phase_ stays Result and tick deals the next round.
  if (poolScores_.inCount() > 1) return;
  // The last one in takes the pool (if everyone went out together, the
  // round's winner does).
  std::size_t winner = lastWinner_;
  for (std::size_t i = 0; i < seats_.size(); ++i)
    if (!poolScores_.out(i)) winner = i;
  seats_[winner].gold += prize_;
  matchWinners_ = {winner};
  phase_ = MatchOver;
  out.push_back(gameEnd(winner, true));
}

Value RummyTable::dealsScoreList() const {
  Value t = Value::table();
  for (std::size_t i = 0; i < seats_.size(); ++i)
    t.set(Value(static_cast<std::int64_t>(i + 1)),
          fields({{"SeatNo", static_cast<std::int64_t>(i + 1)},
                  {"UserID", seats_[i].userId},
                  {"NickName", seats_[i].name},
                  {"Points", static_cast<std::int64_t>(dealsScores_.lastPoints(i))},
                  {"Chips", static_cast<std::int64_t>(dealsScores_.chips(i))}}));
  return t;
}

TablePush RummyTable::dealResult() const {
  // Before the first deal is scored there is no winner, and WinnerSeat is 0.
  return {"RummyDealesSrvToDeskPushGameResult",
          fields({{"DealNo", static_cast<std::int64_t>(dealsScores_.played())},
                  {"DealCount", static_cast<std::int64_t>(dealsScores_.deals())},
                  {"WinnerSeat", static_cast<std::int64_t>(dealsScores_.played() ? lastWinner_ + 1 : 0)},
                  {"Valid", lastValid_},
                  {"Scores", dealsScoreList()}})};
}

TablePush RummyTable::dealsEnd() const {
  Value winners = Value::table();
  std::int64_t n = 1;
  for (std::size_t w : matchWinners_) winners.set(Value(n++), Value(static_cast<std::int64_t>(w + 1)));
  // Looks for index 0, the player. An empty winner list leaves this false, which also keeps the
  // division below from dividing by zero.
  const bool won = std::find(matchWinners_.begin(), matchWinners_.end(), 0) != matchWinners_.end();
  return {"RummyDealesSrvToDeskPushGameEnd",
          fields({{"DealNo", static_cast<std::int64_t>(dealsScores_.played())},
                  {"DealCount", static_cast<std::int64_t>(dealsScores_.deals())},
                  {"Final", dealsScores_.finished()},
                  {"Winners", winners},
                  {"Prize", prize_},
                  {"WinGold", won ? prize_ / static_cast<std::int64_t>(matchWinners_.size()) : 0},
                  {"NewGold", seats_[0].gold},
                  {"Scores", dealsScoreList()}})};
}

void RummyTable::scoreDeal(std::size_t winner, std::vector<TablePush>& out) {
  std::vector<int> points(seats_.size(), 0);
  for (std::size_t i = 0; i < seats_.size(); ++i)
    if (i != winner) points[i] = seats_[i].points;
  dealsScores_.addDeal(winner, points);
  out.push_back(dealResult());
  if (!dealsScores_.finished()) return;
  // The fees go to the largest stack; equal stacks share them.
  matchWinners_ = dealsScores_.leaders();
  // Whole amounts: a prize of 500 among 3 gives 166 to each. dealsEnd divides the same way, so its
  // WinGold matches what is paid here.
  const auto share = prize_ / static_cast<std::int64_t>(matchWinners_.size());
  for (std::size_t w : matchWinners_) seats_[w].gold += share;
  phase_ = MatchOver;
  out.push_back(dealsEnd());
}

std::vector<TablePush> RummyTable::command(std::int32_t command, Card card,
                                           const std::vector<std::vector<Card>>& groups, double now,
                                           std::int64_t& gold) {
  // The owner's amount replaces the seat's, as it may have changed between calls.
  seats_[0].gold = gold;
  std::vector<TablePush> moves;
  std::int32_t ret = kInvalid;
  Card drawn = 0;
  bool valid = false;
  std::string reason;
  if (seated_ && phase_ == Turn && turn_ == 0) {
    if (command == Declare) {
      // act answers 0 for a wrong declaration too, so the verdict and its reason are worked out
      // here, before act changes the hand.
      std::vector<Card> rest = seats_[0].hand;
      if (auto at = std::find(rest.begin(), rest.end(), card); at != rest.end()) rest.erase(at);
      const auto check = rummy::checkDeclare(groups, rest, wildRank_);
      valid = check == rummy::Declare::Valid;
      reason = reasonText(check);
    }
    ret = act(0, command, card, groups, now, moves);
    if (ret == 0 && (command == DrawPile || command == DrawOpen)) drawn = seats_[0].hand.back();
  }
  std::vector<TablePush> out{
      {"DeskToRummySrvPlayerCommandAck", fields({{"Ret", static_cast<std::int64_t>(ret)},
                                                 {"Command", static_cast<std::int64_t>(command)},
                                                 {"Card", static_cast<std::int64_t>(drawn)},
                                                 {"Valid", valid},
                                                 {"Reason", reason}})}};
  out.insert(out.end(), moves.begin(), moves.end());
  gold = seats_[0].gold;
  return out;
}

std::vector<TablePush> RummyTable::tick(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  if (!seated_) return out;
  seats_[0].gold = gold;
  if (now >= phaseEnds_) {
    if (phase_ == MatchOver) {
      // The next match takes another entry fee: only a player who sits down
      // again plays it.
    } else if (phase_ != Turn) {
      startRound(now, out);
    } else if (seats_[turn_].bot) {
      // One move per call: beginTurn sets a new clock, so the next bot plays on a later tick.
      botPlay(turn_, now, out);
    } else {
      // A player whose clock runs out drops.
      act(turn_, Drop, 0, {}, now, out);
    }
  }
  // Written back after a bot's turn as well, since a bot ending the round can change seat 0's
  // gold.
  gold = seats_[0].gold;
  return out;
}

}  // namespace felt::devserver
