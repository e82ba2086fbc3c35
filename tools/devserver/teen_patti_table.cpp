/*
 * Plays rounds as a state machine moved by the player's command, his side show answer and tick,
 * which acts when a deadline has passed. Player and bot moves alike go through act, which checks
 * them, takes the gold and then passes the turn, opens a side show or ends the round; each of
 * these sets the phase and its deadline together. Pushes are appended to one list in the order
 * things happen. The caller owns the player's gold: enter, command, compare and tick copy it into
 * seat 1 and back out, while the bots' gold lives only in their seats.
 */
#include "devserver/teen_patti_table.h"

#include <algorithm>
#include <cmath>

#include "devserver/teen_patti_hand.h"

namespace felt::devserver {

namespace {

// Rounds to the nearest second for the client only; a clock of 2.6 is sent as 3 while the table
// still waits 2.6.
std::int64_t whole(double seconds) {
  return static_cast<std::int64_t>(std::lround(seconds));
}

}  // namespace

// Clamps to one to five bots whatever is asked for, so with the player there are at least two
// seats. Index i carries seat number i + 1: the player is index 0, and his name and gold are
// filled in by enter.
TeenPattiTable::TeenPattiTable(Rules rules, TurnTiming timing, int bots, std::uint32_t seed)
    : rules_(rules), timing_(timing), random_(seed) {
  const int count = std::clamp(bots, 1, static_cast<int>(std::size(kBots)));
  seats_.resize(static_cast<std::size_t>(count) + 1);
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    seats_[i].no = static_cast<std::int32_t>(i + 1);
    if (i == 0) continue;
    seats_[i].userId = kBots[i - 1].userId;
    seats_[i].name = kBots[i - 1].name;
    seats_[i].gold = 100000;
  }
  seats_[0].bot = false;
}

Value TeenPattiTable::seatValue(const Seat& s, bool withCards) const {
  Value v = Value::table();
  v.set("SeatNo", static_cast<std::int64_t>(s.no));
  v.set("UserID", s.userId);
  v.set("NickName", s.name);
  v.set("HeaderURL", s.headerUrl);
  v.set("Gold", s.gold);
  v.set("Bet", s.bet);
  v.set("Seen", s.seen);
  v.set("Packed", s.packed);
  if (withCards) {
    v.set("Cards", list(s.cards));
    v.set("HandKind", static_cast<std::int64_t>(rankTeenPatti(s.cards).kind));
  }
  return v;
}

// A packed seat goes out without its cards even when cards are asked for, so the result does not
// show what was folded.
Value TeenPattiTable::seatList(bool withCards) const {
  Value t = Value::table();
  std::int64_t i = 1;
  for (const Seat& s : seats_) t.set(Value(i++), seatValue(s, withCards && !s.packed));
  return t;
}

// The desk info is built before startRound, so it shows the gold the player came with. The gold is
// handed back after it, with the boot already taken.
std::vector<TablePush> TeenPattiTable::enter(const Player& player, double now, std::int64_t& gold) {
  seated_ = true;
  Seat& me = seats_[0];
  me.userId = player.userId;
  me.name = player.name;
  me.headerUrl = player.headerUrl;
  me.gold = gold;
  std::vector<TablePush> out;
  Value desk = Value::table();
  desk.set("DeskNo", 1);
  desk.set("Boot", rules_.boot);
  desk.set("ChaalLimit", rules_.chaalLimit);
  desk.set("PotLimit", rules_.potLimit);
  desk.set("MaxBlinds", static_cast<std::int64_t>(rules_.maxBlinds));
  desk.set("TurnSeconds", whole(timing_.turn));
  desk.set("Seats", seatList(false));
  out.push_back({"TeenPattiSrvToDeskPushDeskInfo", desk});
  startRound(now, out);
  gold = me.gold;
  return out;
}

// Drops the round where it stands; tick does nothing until enter seats a player again and deals
// anew.
void TeenPattiTable::leave() {
  seated_ = false;
  phase_ = Waiting;
}

// A player who cannot pay the boot gets a charge request instead of a round. The phase stays
// Waiting with a new deadline, so a later tick tries again with whatever gold the caller then
// passes in.
void TeenPattiTable::startRound(double now, std::vector<TablePush>& out) {
  Seat& me = seats_[0];
  if (me.gold < rules_.boot) {
    Value wait = Value::table();
    wait.set("UserID", me.userId);
    wait.set("Need", rules_.boot);
    wait.set("Gold", me.gold);
    out.push_back({"Desk2TeenPattiSrvWaitForCharge", wait});
    phase_ = Waiting;
    phaseEnds_ = now + timing_.result;
    return;
  }
  ++roundNo_;
  // Must be zeroed before the loop, because pay adds each boot to it: six seats at a boot of 10
  // open with a pot of 60.
  pot_ = 0;
  stake_ = rules_.boot;
  // Built anew for each round, from the scripted cards and the table's generator. Each seat takes
  // its three cards in one go, not one at a time round the table.
  Shoe shoe(scripted_, random_);
  for (Seat& s : seats_) {
    s.bet = 0;
    s.seen = s.packed = false;
    s.blinds = s.seenTurns = 0;
    for (Card& c : s.cards) c = shoe.draw();
    pay(static_cast<std::size_t>(s.no - 1), rules_.boot);
  }
  // The deal moves on one seat a round and the seat after the dealer acts first. As dealer_ starts
  // at 0, seat 2 deals the first round and, with three or more seats, seat 3 opens it.
  dealer_ = (dealer_ + 1) % seats_.size();
  Value start = Value::table();
  start.set("RoundNo", static_cast<std::int64_t>(roundNo_));
  start.set("DealerSeat", static_cast<std::int64_t>(seats_[dealer_].no));
  start.set("Boot", rules_.boot);
  start.set("Pot", pot_);
  start.set("Stake", stake_);
  start.set("Seats", seatList(false));
  out.push_back({"TeenPattiSrvToDeskPushStartGame", start});
  Value asset = Value::table();
  asset.set("UserID", me.userId);
  asset.set("Gold", me.gold);
  out.push_back({"TeenPattiSrvToDeskPushAssetInfo", asset});
  advance(dealer_, now, out);
}

// Keeps pot_ equal to the sum of the seats' bets. It does not check the gold itself; for bets, act
// has already done so through commands.
void TeenPattiTable::pay(std::size_t seat, std::int64_t amount) {
  seats_[seat].gold -= amount;
  seats_[seat].bet += amount;
  pot_ += amount;
}

// stake_ is the blind price and a seen seat pays double: at a stake of 40 that is 40 blind and 80
// seen.
std::int64_t TeenPattiTable::chaalCost(std::size_t seat) const {
  return seats_[seat].seen ? 2 * stake_ : stake_;
}

std::size_t TeenPattiTable::activeCount() const {
  return static_cast<std::size_t>(
      std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return !s.packed; }));
}

// Walks down the seats and wraps. Adding the size before subtracting keeps the unsigned index from
// going below zero: from index 0 of 6, step 1 gives (0 + 6 - 1) % 6 = 5. The seat itself is not
// tested, so this also works for one that has just packed.
std::size_t TeenPattiTable::previousActive(std::size_t seat) const {
  for (std::size_t step = 1; step < seats_.size(); ++step) {
    const std::size_t i = (seat + seats_.size() - step) % seats_.size();
    if (!seats_[i].packed) return i;
  }
  return seat;
}

// Decides what is legal for a seat. beginTurn sends this list and act refuses whatever is not in
// it, so a new rule belongs here. Pack is always in it, which means no seat is ever without a
// move.
std::vector<std::int32_t> TeenPattiTable::commands(std::size_t seat) const {
  const Seat& s = seats_[seat];
  const std::int64_t cost = chaalCost(seat);
  // After maxBlinds blind bets a seat has to look before Chaal or Raise is offered again; with two
  // left it may still ask for a show blind.
  const bool mayBet = s.seen || s.blinds < rules_.maxBlinds;
  std::vector<std::int32_t> out{Pack};
  if (!s.seen) out.push_back(See);
  if (mayBet && s.gold >= cost) out.push_back(Chaal);
  // The doubled stake may reach the limit but not pass it: with a limit of 320, a stake of 160 can
  // be raised and 320 cannot.
  if (mayBet && 2 * stake_ <= rules_.chaalLimit && s.gold >= 2 * cost) out.push_back(Raise);
  if (activeCount() > 2 && s.seen && seats_[previousActive(seat)].seen && s.gold >= cost)
    out.push_back(SideShow);
  if (activeCount() == 2 && s.gold >= cost) out.push_back(Show);
  return out;
}

// Also called again for the same seat after See, which restarts its clock and sends the prices and
// commands of a seen player. A bot's deadline is the shorter bot time, though Seconds tells the
// full turn.
void TeenPattiTable::beginTurn(std::size_t seat, double now, std::vector<TablePush>& out) {
  phase_ = Turn;
  turn_ = seat;
  phaseEnds_ = now + (seats_[seat].bot ? timing_.bot : timing_.turn);
  Value tips = Value::table();
  tips.set("SeatNo", static_cast<std::int64_t>(seats_[seat].no));
  tips.set("UserID", seats_[seat].userId);
  tips.set("Seconds", whole(timing_.turn));
  tips.set("ChaalGold", chaalCost(seat));
  tips.set("RaiseGold", 2 * chaalCost(seat));
  tips.set("Commands", list(commands(seat)));
  out.push_back({"TeenPattiSrvToDeskPushCommandTips", tips});
}

// Goes up from the seat after `from`, wrapping and skipping packed seats; `from` may have packed
// itself.
void TeenPattiTable::advance(std::size_t from, double now, std::vector<TablePush>& out) {
  for (std::size_t step = 1; step <= seats_.size(); ++step) {
    const std::size_t i = (from + step) % seats_.size();
    if (!seats_[i].packed) {
      beginTurn(i, now, out);
      return;
    }
  }
}

// TurnSeat is read from turn_, so act calls this before advance and it names the seat that has
// just moved, not the next one.
void TeenPattiTable::pushPlaying(std::size_t seat, std::int32_t command, std::int64_t gold,
                                 std::vector<TablePush>& out) const {
  Value info = Value::table();
  info.set("RoundNo", static_cast<std::int64_t>(roundNo_));
  info.set("Pot", pot_);
  info.set("Stake", stake_);
  info.set("TurnSeat", static_cast<std::int64_t>(seats_[turn_].no));
  info.set("LastSeat", static_cast<std::int64_t>(seats_[seat].no));
  info.set("LastCommand", static_cast<std::int64_t>(command));
  info.set("LastGold", gold);
  info.set("Seats", seatList(false));
  out.push_back({"Desk2TeenPattiSrvPushPlayingInfo", info});
}

// Returns 0 once the command is applied, or a result code with nothing changed and nothing pushed.
// On success the turn may already have passed on or the round may be over, so callers must not
// count on turn_ still being this seat.
std::int32_t TeenPattiTable::act(std::size_t seat, std::int32_t command, double now,
                                 std::vector<TablePush>& out) {
  const std::vector<std::int32_t> allowed = commands(seat);
  if (std::find(allowed.begin(), allowed.end(), command) == allowed.end()) {
    // The stake limit is tested first, so a raise past it is answered with kBetLimit even when the
    // gold is short too. Whatever has no better reason, such as See by a seat that has looked,
    // ends as kInvalid.
    if (command == Raise && 2 * stake_ > rules_.chaalLimit) return kBetLimit;
    if (command >= Chaal && command <= Show &&
        seats_[seat].gold < chaalCost(seat) * (command == Raise ? 2 : 1))
      return kNotEnoughGold;
    return kInvalid;
  }
  Seat& s = seats_[seat];
  switch (command) {
    case Pack:
      s.packed = true;
      pushPlaying(seat, command, 0, out);
      if (activeCount() == 1) {
        finish({previousActive(seat)}, now, out);
      } else {
        advance(seat, now, out);
      }
      return 0;
    case See:
      // Seeing is free and keeps the turn.
      s.seen = true;
      pushPlaying(seat, command, 0, out);
      beginTurn(seat, now, out);
      return 0;
    case Chaal:
    case Raise: {
      // Doubled before the price is worked out, so the raiser pays the new one: at a stake of 20 a
      // seen seat raises it to 40 and pays 80.
      if (command == Raise) stake_ *= 2;
      const std::int64_t cost = chaalCost(seat);
      pay(seat, cost);
      if (!s.seen) ++s.blinds;
      pushPlaying(seat, command, cost, out);
      if (pot_ >= rules_.potLimit) {
        showdown(now, out);
      } else {
        advance(seat, now, out);
      }
      return 0;
    }
    case SideShow: {
      const std::int64_t cost = chaalCost(seat);
      pay(seat, cost);
      pushPlaying(seat, command, cost, out);
      // Only the asking seat is kept. resolveSideShow finds the other one again with
      // previousActive, which gives the same seat because nobody can pack while the question is
      // open.
      sideShowFrom_ = seat;
      const std::size_t target = previousActive(seat);
      if (seats_[target].bot) {
        resolveSideShow(true, now, out);
        return 0;
      }
      // The player is asked; his answer (or his clock) settles it.
      phase_ = SideShowAsk;
      // turn_ has to name the player who is asked, or compare would ignore his answer;
      // resolveSideShow sets it back.
      turn_ = target;
      phaseEnds_ = now + timing_.turn;
      Value tips = Value::table();
      tips.set("SeatNo", static_cast<std::int64_t>(seats_[target].no));
      tips.set("UserID", seats_[target].userId);
      tips.set("Seconds", whole(timing_.turn));
      // Empty because he answers through compare; command refuses everything in this phase.
      tips.set("Commands", Value::table());
      tips.set("SideShowFrom", static_cast<std::int64_t>(s.no));
      out.push_back({"TeenPattiSrvToDeskPushCommandTips", tips});
      return 0;
    }
    case Show: {
      const std::int64_t cost = chaalCost(seat);
      pay(seat, cost);
      pushPlaying(seat, command, cost, out);
      // Show is only legal with two seats left, so this is the one opponent.
      const std::size_t other = previousActive(seat);
      const TeenPattiHand mine = rankTeenPatti(s.cards), theirs = rankTeenPatti(seats_[other].cards);
      Value result = Value::table();
      result.set("Kind", static_cast<std::int64_t>(ShowCompare));
      result.set("FromSeat", static_cast<std::int64_t>(s.no));
      result.set("ToSeat", static_cast<std::int64_t>(seats_[other].no));
      result.set("Refused", false);
      // Equal hands share the pot; the winner seat then names nobody.
      const std::int64_t winner = mine > theirs ? s.no : theirs > mine ? seats_[other].no : 0;
      result.set("WinnerSeat", winner);
      result.set("FromCards", list(s.cards));
      result.set("ToCards", list(seats_[other].cards));
      result.set("FromKind", static_cast<std::int64_t>(mine.kind));
      result.set("ToKind", static_cast<std::int64_t>(theirs.kind));
      out.push_back({"DeskToTeenPattiSrvPushCompareResult", result});
      if (mine > theirs) {
        finish({seat}, now, out);
      } else if (theirs > mine) {
        finish({other}, now, out);
      } else {
        // Lower seat first, since finish gives the indivisible rest to the first winner.
        finish({std::min(seat, other), std::max(seat, other)}, now, out);
      }
      return 0;
    }
    default:
      return kInvalid;
  }
}

// A refusal packs nobody and leaves the asker's payment in the pot. Either way play goes on with
// the next seat after the asker, even if the asker has just packed.
void TeenPattiTable::resolveSideShow(bool accept, double now, std::vector<TablePush>& out) {
  const std::size_t from = sideShowFrom_, to = previousActive(from);
  Value result = Value::table();
  result.set("Kind", static_cast<std::int64_t>(SideShowCompare));
  result.set("FromSeat", static_cast<std::int64_t>(seats_[from].no));
  result.set("ToSeat", static_cast<std::int64_t>(seats_[to].no));
  result.set("Refused", !accept);
  if (accept) {
    // On equal hands the one who asked loses.
    const bool fromWins = rankTeenPatti(seats_[from].cards) > rankTeenPatti(seats_[to].cards);
    const std::size_t loser = fromWins ? to : from;
    seats_[loser].packed = true;
    result.set("WinnerSeat", static_cast<std::int64_t>(seats_[fromWins ? from : to].no));
    result.set("FromCards", list(seats_[from].cards));
    result.set("ToCards", list(seats_[to].cards));
    result.set("FromKind", static_cast<std::int64_t>(rankTeenPatti(seats_[from].cards).kind));
    result.set("ToKind", static_cast<std::int64_t>(rankTeenPatti(seats_[to].cards).kind));
  }
  out.push_back({"DeskToTeenPattiSrvPushCompareResult", result});
  // After a question to the player turn_ still names him, and pushPlaying reads it. The gold goes
  // out as 0 because act has already reported the payment.
  turn_ = from;
  pushPlaying(from, SideShow, 0, out);
  advance(from, now, out);
}

// A bot bets blind on its first turn; on its second it looks and then acts on its cards within the
// same call.
void TeenPattiTable::botPlay(std::size_t seat, double now, std::vector<TablePush>& out) {
  Seat& s = seats_[seat];
  if (!s.seen && s.blinds >= 1) act(seat, See, now, out);
  std::int32_t choice = Chaal;
  if (s.seen) {
    // A cautious bot: it stays with a pair or better, or with a king or ace
    // high for one look; on its second look it asks the seen player before it
    // for a side show, or shows once two are left.
    const TeenPattiHand hand = rankTeenPatti(s.cards);
    const bool strong = hand.kind >= TeenPattiHand::Pair || hand.order[0] >= 13;
    // seenTurns counts the earlier turns played seen, so a king or ace high packs on the second
    // such turn and a pair on the fourth.
    if (!strong || (hand.kind == TeenPattiHand::HighCard && s.seenTurns >= 1) ||
        (hand.kind == TeenPattiHand::Pair && s.seenTurns >= 3)) {
      choice = Pack;
    } else if (activeCount() == 2 && s.seenTurns >= 1) {
      choice = Show;
    } else if (activeCount() > 2 && s.seenTurns == 1 && seats_[previousActive(seat)].seen) {
      choice = SideShow;
    } else if (hand.kind >= TeenPattiHand::Sequence) {
      choice = Raise;
    }
    ++s.seenTurns;
  }
  // The chosen move can be refused, for example a raise at the stake limit. A refusal changes
  // nothing, so a plain chaal is tried next and then Pack, which is always legal; the turn cannot
  // get stuck.
  if (act(seat, choice, now, out) != 0 && act(seat, Chaal, now, out) != 0) act(seat, Pack, now, out);
}

// Takes seat indices, not seat numbers, and needs at least one, as the pot is divided by their
// count. A pot of 100 for three winners pays 34, 33 and 33. pot_ keeps its value until startRound
// clears it.
void TeenPattiTable::finish(const std::vector<std::size_t>& winners, double now,
                            std::vector<TablePush>& out) {
  phase_ = Result;
  phaseEnds_ = now + timing_.result;
  const std::int64_t share = pot_ / static_cast<std::int64_t>(winners.size());
  // What does not divide goes to the first winner.
  const std::int64_t rest = pot_ - share * static_cast<std::int64_t>(winners.size());
  std::int64_t mine = 0;
  Value seatsWon = Value::table();
  std::int64_t n = 1;
  for (std::size_t w : winners) {
    const std::int64_t won = share + (w == winners.front() ? rest : 0);
    seats_[w].gold += won;
    // WinGold is the player's part of the pot, before what he bet, and stays 0 when only bots win.
    if (w == 0) mine = won;
    seatsWon.set(Value(n++), Value(static_cast<std::int64_t>(seats_[w].no)));
  }
  Value result = Value::table();
  result.set("RoundNo", static_cast<std::int64_t>(roundNo_));
  result.set("Winners", seatsWon);
  result.set("Pot", pot_);
  result.set("WinGold", mine);
  result.set("NewGold", seats_[0].gold);
  result.set("Seats", seatList(true));
  out.push_back({"Desk2TeenPattiSrvPushGameResult", result});
}

// A better hand replaces the list and an equal one joins it: a pair, then two equal sequences,
// leaves the last two. The empty test lets the first hand in whatever the default `top` compares
// as.
void TeenPattiTable::showdown(double now, std::vector<TablePush>& out) {
  std::vector<std::size_t> best;
  TeenPattiHand top;
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    if (seats_[i].packed) continue;
    const TeenPattiHand hand = rankTeenPatti(seats_[i].cards);
    if (best.empty() || hand > top) {
      best = {i};
      top = hand;
    } else if (hand == top) {
      best.push_back(i);
    }
  }
  finish(best, now, out);
}

// The moves are gathered apart because the answer must go out first, yet its code and new gold are
// known only after act has run. Out of turn the answer is kInvalid and has no Gold field.
std::vector<TablePush> TeenPattiTable::command(std::int32_t command, double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  seats_[0].gold = gold;
  Value ack = Value::table();
  ack.set("Command", static_cast<std::int64_t>(command));
  std::int32_t ret = kInvalid;
  std::vector<TablePush> moves;
  if (seated_ && phase_ == Turn && turn_ == 0) {
    const std::int64_t before = seats_[0].gold;
    ret = act(0, command, now, moves);
    ack.set("Gold", before - seats_[0].gold);
    // The seat lists sent during play hold no cards, so the answer to See is where the player
    // learns his own.
    if (ret == 0 && command == See) {
      ack.set("Cards", list(seats_[0].cards));
      ack.set("HandKind", static_cast<std::int64_t>(rankTeenPatti(seats_[0].cards).kind));
    }
  }
  ack.set("Ret", static_cast<std::int64_t>(ret));
  ack.set("NewGold", seats_[0].gold);
  out.push_back({"DeskToTeenPattiSrvPlayerCommandAck", ack});
  out.insert(out.end(), moves.begin(), moves.end());
  gold = seats_[0].gold;
  return out;
}

// An answer while no side show waits on him is dropped with no pushes, such as one that comes
// after tick has refused for him.
std::vector<TablePush> TeenPattiTable::compare(bool accept, double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  seats_[0].gold = gold;
  if (seated_ && phase_ == SideShowAsk && turn_ == 0) resolveSideShow(accept, now, out);
  gold = seats_[0].gold;
  return out;
}

// Handles at most one passed deadline per call, and the next one counts from `now`. After a long
// gap the table therefore goes on from where it was instead of racing through the missed turns.
std::vector<TablePush> TeenPattiTable::tick(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  if (!seated_) return out;
  seats_[0].gold = gold;
  if (now >= phaseEnds_) {
    switch (phase_) {
      case Waiting:
      case Result:
        startRound(now, out);
        break;
      case Turn:
        // A player whose clock ran out packs.
        if (seats_[turn_].bot) {
          botPlay(turn_, now, out);
        } else {
          act(turn_, Pack, now, out);
        }
        break;
      case SideShowAsk:
        // No answer in time counts as a refusal.
        resolveSideShow(false, now, out);
        break;
    }
  }
  gold = seats_[0].gold;
  return out;
}

}  // namespace felt::devserver
