/*
 * Plays poker hands between one player and simulated opponents. The owner drives it with tick:
 * when the current phase's time is up, a hand starts or the seat on turn acts. Each action goes
 * through act, then next picks who follows, opens the next street or ends the hand, and both the
 * uncontested win and the showdown pay out through finish. While the player is seated, his chips
 * mirror the caller's gold, so methods that can change them copy the gold in first and back out
 * afterwards. Methods return the messages to send, in order.
 */
#include "devserver/holdem_table.h"

#include <algorithm>
#include <cmath>

#include "devserver/holdem_hand.h"

namespace felt::devserver {

namespace {

// Seats are indexed from 0 inside and numbered from 1 in messages, which leaves 0 free to mean no
// seat.
Value seatNo(std::size_t i) {
  return Value(static_cast<std::int64_t>(i + 1));
}

int high(Card c) {
  return rankOf(c) == 1 ? 14 : rankOf(c);
}

}  // namespace

HoldemTable::HoldemTable(Blinds blinds, TurnTiming timing, int bots, std::uint32_t seed)
    : blinds_(blinds),
      timing_(timing),
      random_(seed),
      bots_(std::clamp(bots, 1, static_cast<int>(kSeats) - 1)) {
  seatBots(bots_, 0);
}

void HoldemTable::seatBots(int bots, std::size_t offset) {
  // Clears every seat, cards and stakes included, then fills from index 1 so that seat 0 stays
  // free. The offset turns the list of bots: with offset 2, seat 1 gets the third entry, and the
  // remainder wraps past the end.
  seats_ = {};
  for (int i = 1; i <= bots; ++i) {
    Seat& s = seats_[static_cast<std::size_t>(i)];
    const Bot& bot = kBots[(offset + static_cast<std::size_t>(i) - 1) % std::size(kBots)];
    s.taken = true;
    s.userId = bot.userId;
    s.name = bot.name;
    s.chips = 100000;
  }
}

std::size_t HoldemTable::nextSeat(std::size_t from, const std::function<bool(const Seat&)>& wanted) const {
  // The search goes round the table and looks at `from` itself last. It also returns `from` when
  // no seat matches, so a caller must check the seat it gets or know beforehand that one matches.
  for (std::size_t step = 1; step <= kSeats; ++step) {
    const std::size_t i = (from + step) % kSeats;
    if (wanted(seats_[i])) return i;
  }
  return from;
}

std::size_t HoldemTable::count(const std::function<bool(const Seat&)>& wanted) const {
  return static_cast<std::size_t>(std::count_if(seats_.begin(), seats_.end(), wanted));
}

namespace {
bool taken(const auto& s) {
  return s.taken;
}
// Still able to win the pot. An all-in seat is live but gets no more turns, which is what canAct
// adds.
bool live(const auto& s) {
  return s.inHand && !s.folded;
}
bool canAct(const auto& s) {
  return s.inHand && !s.folded && !s.allIn;
}
}  // namespace

std::int64_t HoldemTable::pot() const {
  std::int64_t total = 0;
  // Adds up the stakes of the whole hand, including those of seats that folded or were given up.
  // The split into side pots is made at the showdown.
  for (const Seat& s : seats_) total += s.contributed;
  return total;
}

int HoldemTable::playerSeat() const {
  for (std::size_t i = 0; i < kSeats; ++i)
    if (seats_[i].taken && !seats_[i].bot) return static_cast<int>(i);
  return -1;
}

Value HoldemTable::seatValue(std::size_t i, bool withCards) const {
  const Seat& s = seats_[i];
  // A seat not dealt into the hand is reported as folded, so someone who sat down during it does
  // not look like a contender.
  Value v = fields({{"SeatNo", seatNo(i)},
                    {"UserID", s.userId},
                    {"NickName", s.name},
                    {"HeaderURL", s.headerUrl},
                    {"Chips", s.chips},
                    {"Bet", s.bet},
                    {"Folded", s.folded || !s.inHand},
                    {"AllIn", s.allIn}});
  if (withCards) {
    v.set("Cards", list(s.cards));
    std::vector<Card> seven(board_);
    seven.insert(seven.end(), s.cards.begin(), s.cards.end());
    v.set("HandKind", static_cast<std::int64_t>(bestHoldemHand(seven).kind));
  }
  return v;
}

Value HoldemTable::seatList(bool withCards) const {
  Value t = Value::table();
  for (std::size_t i = 0; i < kSeats; ++i)
    if (seats_[i].taken || seats_[i].inHand) t.asTable()->append(seatValue(i, withCards && live(seats_[i])));
  return t;
}

Value HoldemTable::board() const {
  return list(board_);
}

TablePush HoldemTable::arrive() const {
  Value players = Value::table();
  for (std::size_t i = 0; i < kSeats; ++i) {
    const Seat& s = seats_[i];
    if (!s.taken) continue;
    players.asTable()->append(fields({{"UserID", s.userId},
                                      {"NickName", s.name},
                                      {"HeaderURL", s.headerUrl},
                                      {"Chip", s.chips},
                                      {"SeatNo", seatNo(i)}}));
  }
  return {"Client2ProxyAckPlayerArrive",
          fields({{"Ret", 0}, {"DeskNo", static_cast<std::int64_t>(deskNo_)}, {"DeskPlayer", players}})};
}

void HoldemTable::pushPlaying(std::size_t seat, std::int32_t command, std::int64_t gold,
                              std::vector<TablePush>& out) const {
  out.push_back({"GameSrvToDeskPushPlayingInfo", fields({{"RoundNo", static_cast<std::int64_t>(roundNo_)},
                                                         {"Stage", static_cast<std::int64_t>(stage_)},
                                                         {"Pot", pot()},
                                                         {"CurrentBet", currentBet_},
                                                         {"TurnSeat", seatNo(turn_)},
                                                         {"LastSeat", seatNo(seat)},
                                                         {"LastCommand", static_cast<std::int64_t>(command)},
                                                         {"LastGold", gold},
                                                         {"Board", board()},
                                                         {"Seats", seatList(false)}})});
}

std::vector<TablePush> HoldemTable::enter(const Player& player, double now, std::int64_t gold) {
  entered_ = true;
  player_ = player;
  phase_ = Idle;
  stage_ = Waiting;
  // The player is only watching until he sits down, but the clock already runs: with two or more
  // bots a hand starts after a second without him.
  phaseEnds_ = now + 1.0;
  std::vector<TablePush> out;
  out.push_back({"PokerSrvToDeskPushAssetInfo", fields({{"UserID", player.userId},
                                                        {"Gold", gold},
                                                        {"SmallBlind", blinds_.small},
                                                        {"BigBlind", blinds_.big}})});
  out.push_back(arrive());
  return out;
}

void HoldemTable::leave() {
  entered_ = false;
  const int p = playerSeat();
  if (p >= 0) {
    seats_[static_cast<std::size_t>(p)].taken = false;
    // Marks the hand as given up, and the Idle phase below abandons it without a result. Ticks do
    // nothing until the next enter.
    seats_[static_cast<std::size_t>(p)].folded = true;
  }
  phase_ = Idle;
}

std::vector<TablePush> HoldemTable::sitDown(std::int32_t no, double now, std::int64_t& gold) {
  std::int32_t ret = 0;
  std::size_t seat = 0;
  if (!entered_ || playerSeat() >= 0) {
    ret = kInvalid;
  } else if (no == 0) {
    // Number 0 asks for any free seat. Starting from the last index makes seat 0 the first one
    // tried; if all are taken, the search returns that last index, which the next line then finds
    // taken.
    seat = nextSeat(kSeats - 1, [](const Seat& s) { return !s.taken; });
    if (seats_[seat].taken) ret = kSeatTaken;
  } else if (no < 1 || no > static_cast<std::int32_t>(kSeats)) {
    ret = kBadSeat;
  } else {
    seat = static_cast<std::size_t>(no - 1);
    if (seats_[seat].taken) ret = kSeatTaken;
  }
  if (ret == 0) {
    Seat& s = seats_[seat];
    s = Seat{};
    s.taken = true;
    s.bot = false;
    s.userId = player_.userId;
    s.name = player_.name;
    s.headerUrl = player_.headerUrl;
    // All of the gold becomes chips. The gold itself is not lowered, since the two are kept equal
    // while he sits.
    s.chips = gold;
    // Brings the next start forward to a second from now at the latest, and leaves an earlier one
    // as it is.
    if (phase_ == Idle) phaseEnds_ = std::min(phaseEnds_, now + 1.0);
  }
  return {{"Client2ProxyAckPlayerSitDown", fields({{"Ret", static_cast<std::int64_t>(ret)},
                                                   {"UserID", player_.userId},
                                                   {"SeatNo", ret == 0 ? seatNo(seat) : Value(0)}})}};
}

std::vector<TablePush> HoldemTable::standUp(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  const int p = playerSeat();
  if (p < 0) {
    out.push_back({"Client2ProxyAckPlayerStandUp", fields({{"Ret", kInvalid}, {"UserID", player_.userId}})});
    return out;
  }
  const auto i = static_cast<std::size_t>(p);
  // Read before the hand moves on. He folds below if the hand is still being played, so nothing
  // that follows can add to his chips.
  gold = seats_[i].chips;
  out.push_back({"Client2ProxyAckPlayerStandUp",
                 fields({{"Ret", 0}, {"UserID", player_.userId}, {"SeatNo", seatNo(i)}})});
  const bool hisTurn = phase_ == TurnPhase && turn_ == i;
  if (live(seats_[i]) && phase_ == TurnPhase) {
    seats_[i].folded = true;
    pushPlaying(i, Fold, 0, out);
  }
  seats_[i].taken = false;
  // The hand has to move on if he was the one to act, or if his leaving makes the last live seat
  // the winner. Otherwise the seat on turn keeps its turn and its clock.
  if (hisTurn || (phase_ == TurnPhase && count(live<Seat>) == 1)) next(i, now, out);
  return out;
}

void HoldemTable::pay(std::size_t seat, std::int64_t amount) {
  Seat& s = seats_[seat];
  // A seat that cannot cover the amount puts in what it has and is all-in: 30 chips against a
  // blind of 100 pays 30. `bet` counts for this street and `contributed` for the whole hand, so
  // both must grow together.
  amount = std::min(amount, s.chips);
  s.chips -= amount;
  s.bet += amount;
  s.contributed += amount;
  if (s.chips == 0) s.allIn = true;
}

void HoldemTable::kick(std::size_t seat, KickReason reason, std::vector<TablePush>& out) {
  Seat& s = seats_[seat];
  out.push_back({"GameSrvToDeskPushKickPlayer", fields({{"UserID", s.userId},
                                                        {"SeatNo", seatNo(seat)},
                                                        {"Reason", static_cast<std::int64_t>(reason)}})});
  // Folding stops the seat from winning, while its stake stays in the pot. The chips are left in
  // place because tick still reads them back into the gold after a kick.
  if (live(s)) s.folded = true;
  s.taken = false;
}

void HoldemTable::startHand(double now, std::vector<TablePush>& out) {
  const int p = playerSeat();
  // Done before the seats are counted, as losing the player may leave too few for a hand; the
  // table then tries again every second.
  if (p >= 0 && seats_[static_cast<std::size_t>(p)].chips < blinds_.big)
    kick(static_cast<std::size_t>(p), Broke, out);
  if (count(taken<Seat>) < 2) {
    phase_ = Idle;
    phaseEnds_ = now + 1.0;
    return;
  }
  ++roundNo_;
  stage_ = PreFlop;
  board_.clear();
  // Cards leave the shoe in seat order, two for each taken seat, and then five for the board. A
  // script has to follow that order; no cards are burnt between streets.
  Shoe shoe(scripted_, random_);
  for (Seat& s : seats_) {
    s.bet = s.contributed = 0;
    s.inHand = s.taken;
    s.folded = s.allIn = s.acted = s.raised = false;
    if (s.taken)
      for (Card& c : s.cards) c = shoe.draw();
  }
  rest_.clear();
  for (int i = 0; i < 5; ++i) rest_.push_back(shoe.draw());
  dealer_ = nextSeat(dealer_, taken<Seat>);
  const bool headsUp = count(taken<Seat>) == 2;
  // With two seats the dealer posts the small blind and acts first before the flop. On later
  // streets the turn starts after the dealer, so the other seat goes first.
  const std::size_t small = headsUp ? dealer_ : nextSeat(dealer_, taken<Seat>);
  const std::size_t big = nextSeat(small, taken<Seat>);
  pay(small, blinds_.small);
  pay(big, blinds_.big);
  // The bet to match is the full big blind even if the seat posting it could not cover it.
  currentBet_ = blinds_.big;
  minRaise_ = blinds_.big;
  out.push_back({"GameSrvToDeskPushStartGame", fields({{"RoundNo", static_cast<std::int64_t>(roundNo_)},
                                                       {"DealerSeat", seatNo(dealer_)},
                                                       {"SmallBlindSeat", seatNo(small)},
                                                       {"BigBlindSeat", seatNo(big)},
                                                       {"SmallBlind", blinds_.small},
                                                       {"BigBlind", blinds_.big},
                                                       {"Seats", seatList(false)}})});
  out.push_back(
      {"GameSrvToDeskPushStateMachine", fields({{"Stage", static_cast<std::int64_t>(stage_)},
                                                {"RoundNo", static_cast<std::int64_t>(roundNo_)}})});
  const int me = playerSeat();
  if (me >= 0) {
    const auto i = static_cast<std::size_t>(me);
    out.push_back({"GameSrvToDeskPushDealCard", fields({{"SeatNo", seatNo(i)},
                                                        {"Stage", static_cast<std::int64_t>(stage_)},
                                                        {"Cards", list(seats_[i].cards)}})});
  }
  // Starting after the big blind makes that seat the last to act. Posting does not set `acted`, so
  // it still gets its turn when everyone has just called.
  next(big, now, out);
}

std::vector<std::int32_t> HoldemTable::commands(std::size_t seat) const {
  const Seat& s = seats_[seat];
  std::vector<std::int32_t> out{Fold};
  if (s.bet == currentBet_) out.push_back(Check);
  if (s.bet < currentBet_ && s.chips > 0) out.push_back(Call);
  // Strictly more than the smallest raise costs: with exactly that many chips the move is offered
  // as AllIn instead. For a bet of 50 against 100 and a least raise of 100, the seat needs more
  // than 150 chips.
  if (s.chips > currentBet_ + minRaise_ - s.bet) out.push_back(Raise);
  if (s.chips > 0) out.push_back(AllIn);
  return out;
}

void HoldemTable::beginTurn(std::size_t seat, double now, std::vector<TablePush>& out) {
  phase_ = TurnPhase;
  turn_ = seat;
  const Seat& s = seats_[seat];
  phaseEnds_ = now + (s.bot ? timing_.bot : timing_.turn);
  const auto seconds = static_cast<std::int64_t>(std::lround(timing_.turn));
  out.push_back({"GameSrvToDeskPushCommand", fields({{"SeatNo", seatNo(seat)},
                                                     {"UserID", s.userId},
                                                     {"Seconds", seconds},
                                                     {"CallGold", std::min(currentBet_ - s.bet, s.chips)},
                                                     {"MinRaise", currentBet_ + minRaise_},
                                                     {"MaxRaise", s.bet + s.chips},
                                                     {"Commands", list(commands(seat))}})});
  out.push_back({"GameSrvToDeskPushTimer", fields({{"SeatNo", seatNo(seat)}, {"Seconds", seconds}})});
}

void HoldemTable::next(std::size_t from, double now, std::vector<TablePush>& out) {
  // Everyone else has folded, so the last live seat takes the pot and no cards are shown. This
  // comes first because otherwise that seat could be asked to act against nobody.
  if (count(live<Seat>) == 1) {
    std::vector<std::int64_t> won(kSeats, 0);
    won[nextSeat(from, live<Seat>)] = pot();
    finish(won, false, now, out);
    return;
  }
  // A seat owes a move if it has not acted since the street began or since the last raise, or if
  // its bet is short. Once no seat does, the street is over.
  const auto needs = [this](const Seat& s) { return canAct(s) && (!s.acted || s.bet < currentBet_); };
  if (count(needs) == 0) {
    nextStreet(now, out);
    return;
  }
  beginTurn(nextSeat(from, needs), now, out);
}

void HoldemTable::nextStreet(double now, std::vector<TablePush>& out) {
  for (Seat& s : seats_) {
    // The street's bets go back to 0, but `contributed` is kept, since the pot and the side pots
    // are worked out from it.
    s.bet = 0;
    s.acted = s.raised = false;
  }
  currentBet_ = 0;
  minRaise_ = blinds_.big;
  if (stage_ == River) {
    showdown(now, out);
    return;
  }
  // Relies on the streets following each other in Stage. The flop takes three cards from `rest_`
  // and the turn and river one each, which uses up the five drawn at the start.
  stage_ = static_cast<Stage>(stage_ + 1);
  const std::size_t deal = stage_ == Flop ? 3 : 1;
  std::vector<Card> cards(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(deal));
  rest_.erase(rest_.begin(), rest_.begin() + static_cast<std::ptrdiff_t>(deal));
  board_.insert(board_.end(), cards.begin(), cards.end());
  out.push_back(
      {"GameSrvToDeskPushStateMachine", fields({{"Stage", static_cast<std::int64_t>(stage_)},
                                                {"RoundNo", static_cast<std::int64_t>(roundNo_)}})});
  out.push_back(
      {"GameSrvToDeskPushDealCard",
       fields({{"SeatNo", 0}, {"Stage", static_cast<std::int64_t>(stage_)}, {"Cards", list(cards)}})});
  pushPlaying(dealer_, 0, 0, out);
  // With one or nobody left to bet, the board runs out.
  if (count(canAct<Seat>) <= 1) {
    // Each nested call moves one street on, so this ends in the showdown after the river.
    nextStreet(now, out);
    return;
  }
  next(dealer_, now, out);
}

bool HoldemTable::act(std::size_t seat, std::int32_t command, std::int64_t raiseTo,
                      std::vector<TablePush>& out) {
  const auto allowed = commands(seat);
  // A command that is not open to the seat is refused before anything changes, so the caller can
  // try another. Whose turn it is has to be checked by the caller.
  if (std::find(allowed.begin(), allowed.end(), command) == allowed.end()) return false;
  Seat& s = seats_[seat];
  const std::int64_t before = s.contributed;
  const auto raiseTo_ = [&](std::int64_t target) {
    // Only a full raise lifts the least raise: going from 100 to 300 makes it 200, so the next
    // must reach 500. A smaller all-in still lifts the bet, and in both cases the others must act
    // again.
    if (target - currentBet_ >= minRaise_) minRaise_ = target - currentBet_;
    currentBet_ = target;
    for (Seat& other : seats_)
      if (&other != &s) other.acted = false;
  };
  switch (command) {
    case Fold:
      s.folded = true;
      break;
    case Check:
      break;
    case Call:
      pay(seat, currentBet_ - s.bet);
      break;
    case Raise: {
      // `raiseTo` is the street's total after the raise. Anything too low, such as the 0 that bots
      // pass, becomes the smallest legal raise, and one the chips cannot cover becomes an all-in.
      const std::int64_t target = std::max(raiseTo, currentBet_ + minRaise_);
      if (target - s.bet >= s.chips) {
        const std::int64_t all = s.bet + s.chips;
        pay(seat, s.chips);
        if (all > currentBet_) raiseTo_(all);
      } else {
        pay(seat, target - s.bet);
        raiseTo_(target);
      }
      break;
    }
    case AllIn: {
      const std::int64_t all = s.bet + s.chips;
      pay(seat, s.chips);
      if (all > currentBet_) raiseTo_(all);
      break;
    }
    default:
      return false;
  }
  s.acted = true;
  pushPlaying(seat, command, s.contributed - before, out);
  return true;
}

void HoldemTable::botPlay(std::size_t seat, std::vector<TablePush>& out) {
  Seat& s = seats_[seat];
  bool strong = false, playable = false;
  if (board_.empty()) {
    const int a = high(s.cards[0]), b = high(s.cards[1]);
    const bool pair = a == b;
    // Strong before the flop is a pair of nines or better, ace-king or ace-queen. Playable adds
    // the other pairs, any ace and two cards of ten or higher.
    strong = (pair && a >= 9) || (std::min(a, b) >= 12 && std::max(a, b) == 14);
    playable = pair || std::max(a, b) == 14 || std::min(a, b) >= 10;
  } else {
    std::vector<Card> seven(board_);
    seven.insert(seven.end(), s.cards.begin(), s.cards.end());
    // The board counts as well, so a pair lying on the board alone already makes the hand
    // playable.
    const HoldemHand hand = bestHoldemHand(seven);
    strong = hand.kind >= HoldemHand::TwoPair;
    playable = hand.kind >= HoldemHand::Pair;
  }
  const auto allowed = commands(seat);
  const auto can = [&](Command c) { return std::find(allowed.begin(), allowed.end(), c) != allowed.end(); };
  Command choice = can(Check) ? Check : Fold;
  // One raise per street for each bot; without the `raised` mark two strong bots would go on
  // raising each other.
  if (strong && !s.raised && can(Raise)) {
    choice = Raise;
    s.raised = true;
  } else if (playable && !can(Check)) {
    choice = can(Call) ? Call : AllIn;
  }
  act(seat, choice, 0, out);
}

void HoldemTable::showdown(double now, std::vector<TablePush>& out) {
  stage_ = Showdown;
  out.push_back(
      {"GameSrvToDeskPushStateMachine", fields({{"Stage", static_cast<std::int64_t>(stage_)},
                                                {"RoundNo", static_cast<std::int64_t>(roundNo_)}})});
  std::array<HoldemHand, kSeats> hands{};
  for (std::size_t i = 0; i < kSeats; ++i) {
    if (!live(seats_[i])) continue;
    std::vector<Card> seven(board_);
    seven.insert(seven.end(), seats_[i].cards.begin(), seats_[i].cards.end());
    hands[i] = bestHoldemHand(seven);
  }
  // Each level of the bets is a pot of its own, won by the best hand among
  // those still in that put that much in.
  std::array<std::int64_t, kSeats> left{};
  for (std::size_t i = 0; i < kSeats; ++i) left[i] = seats_[i].contributed;
  std::vector<std::int64_t> won(kSeats, 0);
  // Each round takes the smallest stake left from every seat that has one. With stakes of 100, 300
  // and 300, the first pot is 300 for all three and the second 400 between the last two. A part of
  // a bet that nobody matched forms a pot with one contender and so goes back to him.
  while (true) {
    std::int64_t level = 0;
    for (std::int64_t l : left)
      if (l > 0 && (level == 0 || l < level)) level = l;
    if (level == 0) break;
    std::int64_t slice = 0;
    std::vector<std::size_t> best;
    for (std::size_t i = 0; i < kSeats; ++i) {
      if (left[i] <= 0) continue;
      slice += std::min(left[i], level);
      if (!live(seats_[i])) continue;
      if (best.empty() || hands[i] > hands[best[0]]) {
        best = {i};
      } else if (hands[i] == hands[best[0]]) {
        best.push_back(i);
      }
    }
    for (std::int64_t& l : left) l = std::max<std::int64_t>(0, l - level);
    // Folded money above every live player's stake goes to the best live hand.
    if (best.empty())
      for (std::size_t i = 0; i < kSeats; ++i)
        if (live(seats_[i]) && (best.empty() || hands[i] > hands[best[0]])) best = {i};
    if (best.empty()) break;
    const std::int64_t share = slice / static_cast<std::int64_t>(best.size());
    for (std::size_t w : best) won[w] += share;
    // Chips that do not divide evenly go to the winner with the lowest seat: 100 among three gives
    // 34, 33 and 33.
    won[best[0]] += slice - share * static_cast<std::int64_t>(best.size());
  }
  finish(won, true, now, out);
}

void HoldemTable::finish(const std::vector<std::int64_t>& won, bool shown, double now,
                         std::vector<TablePush>& out) {
  phase_ = ResultPhase;
  phaseEnds_ = now + timing_.result;
  // The stakes are not cleared until the next hand starts, so the pot can still be added up here
  // after the betting.
  const std::int64_t total = pot();
  Value winners = Value::table();
  for (std::size_t i = 0; i < kSeats; ++i) {
    seats_[i].chips += won[i];
    if (won[i] > 0) winners.asTable()->append(seatNo(i));
  }
  const int p = playerSeat();
  const std::int64_t mine = p >= 0 ? won[static_cast<std::size_t>(p)] : 0;
  out.push_back({"GameSrvToDeskPushGameResult",
                 fields({{"RoundNo", static_cast<std::int64_t>(roundNo_)},
                         {"Winners", winners},
                         {"Pot", total},
                         {"WinGold", mine},
                         {"NewGold", p >= 0 ? seats_[static_cast<std::size_t>(p)].chips : 0},
                         {"Board", board()},
                         {"Seats", seatList(shown)}})});
}

std::vector<TablePush> HoldemTable::showCards() const {
  const int p = playerSeat();
  // Open just while the result is on display and to a player who was dealt in; one who folded may
  // show his cards too.
  if (p < 0 || phase_ != ResultPhase || !seats_[static_cast<std::size_t>(p)].inHand)
    return {{"DeskToGameSrvPlayerShowCardAck", fields({{"Ret", kInvalid}})}};
  const auto i = static_cast<std::size_t>(p);
  return {{"DeskToGameSrvPlayerShowCardAck",
           fields({{"Ret", 0}, {"SeatNo", seatNo(i)}, {"Cards", list(seats_[i].cards)}})}};
}

std::vector<TablePush> HoldemTable::command(std::int32_t command, std::int64_t raiseTo, double now,
                                            std::int64_t& gold) {
  std::vector<TablePush> moves;
  const int p = playerSeat();
  std::int32_t ret = kInvalid;
  std::int64_t paid = 0;
  if (p >= 0) {
    const auto i = static_cast<std::size_t>(p);
    seats_[i].chips = gold;
    const std::int64_t before = seats_[i].chips;
    if (phase_ == TurnPhase && turn_ == i && act(i, command, raiseTo, moves)) {
      ret = 0;
      seats_[i].missed = 0;
      // Taken before next, which may end the hand and add winnings to the same chips. NewGold
      // below is read afterwards and includes them.
      paid = before - seats_[i].chips;
      next(i, now, moves);
    }
    gold = seats_[i].chips;
  }
  std::vector<TablePush> out{
      {"DeskToGameSrvPlayerCommandAck", fields({{"Ret", static_cast<std::int64_t>(ret)},
                                                {"Command", static_cast<std::int64_t>(command)},
                                                {"Gold", paid},
                                                {"NewGold", gold}})}};
  // The answer goes ahead of the table's messages, so the client learns that its command was
  // accepted before it sees the effects.
  out.insert(out.end(), moves.begin(), moves.end());
  return out;
}

std::vector<TablePush> HoldemTable::switchTable(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  if (!entered_) {
    out.push_back({"Client2ProxyAckSwitchTable", fields({{"Ret", kInvalid}})});
    return out;
  }
  const int p = playerSeat();
  if (p >= 0) gold = seats_[static_cast<std::size_t>(p)].chips;
  ++deskNo_;
  // The old hand ends here, as every seat is rebuilt. The new desk number is the offset, so the
  // next table starts with another bot.
  seatBots(bots_, static_cast<std::size_t>(deskNo_));
  Seat& me = seats_[0];
  me.taken = true;
  me.bot = false;
  me.userId = player_.userId;
  me.name = player_.name;
  me.headerUrl = player_.headerUrl;
  me.chips = gold;
  phase_ = Idle;
  stage_ = Waiting;
  board_.clear();
  // The button moves before each deal, so from the last seat it passes to seat 0 and the player
  // deals the first hand.
  dealer_ = kSeats - 1;
  phaseEnds_ = now + 1.0;
  out.push_back(
      {"Client2ProxyAckSwitchTable", fields({{"Ret", 0}, {"DeskNo", static_cast<std::int64_t>(deskNo_)}})});
  out.push_back(arrive());
  return out;
}

std::vector<TablePush> HoldemTable::tick(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  if (!entered_) return out;
  const int p = playerSeat();
  if (p >= 0) seats_[static_cast<std::size_t>(p)].chips = gold;
  if (now >= phaseEnds_) {
    if (phase_ == TurnPhase) {
      Seat& s = seats_[turn_];
      if (s.bot) {
        botPlay(turn_, out);
      } else {
        // A player whose clock runs out checks when he may, else folds;
        // twice in a row and he is stood up.
        if (!act(turn_, Check, 0, out)) act(turn_, Fold, 0, out);
        if (++s.missed >= 2) kick(turn_, Missed, out);
      }
      next(turn_, now, out);
    } else {
      startHand(now, out);
    }
  }
  // Uses the seat found at the start, since a kick during this call clears `taken` and a new
  // search would miss him.
  if (p >= 0) gold = seats_[static_cast<std::size_t>(p)].chips;
  return out;
}

}  // namespace felt::devserver
