#include "devserver/rummy_table.h"

#include <algorithm>
#include <cmath>

#include "devserver/rummy_rules.h"

namespace felt::devserver {

namespace {

Value list(const auto& items) {
  Value t = Value::table();
  std::int64_t i = 1;
  for (auto v : items) t.set(Value(i++), Value(static_cast<std::int64_t>(v)));
  return t;
}

Value fields(std::initializer_list<std::pair<const char*, Value>> items) {
  Value t = Value::table();
  for (const auto& [k, v] : items) t.set(k, v);
  return t;
}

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

}  // namespace

RummyTable::RummyTable(std::int64_t pointValue, TurnTiming timing, int bots, std::uint32_t seed)
    : pointValue_(pointValue), timing_(timing), random_(seed) {
  const int count = std::clamp(bots, 1, 5);
  seats_.resize(static_cast<std::size_t>(count) + 1);
  for (std::size_t i = 1; i < seats_.size(); ++i) {
    seats_[i].userId = kBots[i - 1].userId;
    seats_[i].name = kBots[i - 1].name;
    seats_[i].gold = 100000;
  }
  seats_[0].bot = false;
}

std::size_t RummyTable::inCount() const {
  return static_cast<std::size_t>(
      std::count_if(seats_.begin(), seats_.end(), [](const Seat& s) { return !s.out; }));
}

Value RummyTable::seatList(bool withGroups) const {
  Value t = Value::table();
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    const Seat& s = seats_[i];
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
  seats_[0].gold = gold;
  std::vector<TablePush> out;
  out.push_back({"RummySrvToDeskPushAssetInfo", fields({{"UserID", player.userId}, {"Gold", gold}})});
  startRound(now, out);
  gold = seats_[0].gold;
  return out;
}

void RummyTable::leave() {
  seated_ = false;
  phase_ = Waiting;
}

void RummyTable::startRound(double now, std::vector<TablePush>& out) {
  ++roundNo_;
  std::vector<Card> cards = rummy::shoe(scripted_, random_);
  std::size_t next = 0;
  for (Seat& s : seats_) {
    s.out = s.drawn = s.hasDrawn = false;
    s.points = 0;
    s.groups.clear();
    s.hand.assign(cards.begin() + static_cast<std::ptrdiff_t>(next),
                  cards.begin() + static_cast<std::ptrdiff_t>(next + kCards));
    next += kCards;
  }
  magic_ = cards[next++];
  // A printed joker cut makes the aces wild.
  wildRank_ = magic_ == rummy::kPrintedJoker ? 1 : rankOf(magic_);
  open_ = {cards[next++]};
  pile_.assign(cards.rbegin(), cards.rend() - static_cast<std::ptrdiff_t>(next));
  out.push_back(
      {"RummySrvToDeskPushStartGame", fields({{"RoundNo", static_cast<std::int64_t>(roundNo_)},
                                              {"DealerSeat", static_cast<std::int64_t>(seats_.size())},
                                              {"PointValue", pointValue_},
                                              {"CardCount", static_cast<std::int64_t>(kCards)},
                                              {"Seats", seatList(false)}})});
  out.push_back({"RummySrvToDeskPushDealCard", fields({{"Cards", list(seats_[0].hand)}})});
  out.push_back(
      {"RummySrvToDeskPushMagicCard", fields({{"Card", static_cast<std::int64_t>(magic_)},
                                              {"WildRank", static_cast<std::int64_t>(wildRank_)}})});
  beginTurn(0, now, out);
}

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
  seats_[seat].drawn = false;
  phaseEnds_ = now + (seats_[seat].bot ? timing_.bot : timing_.turn);
  pushPublic(seat, 0, out);
}

void RummyTable::advance(double now, std::vector<TablePush>& out) {
  for (std::size_t step = 1; step <= seats_.size(); ++step) {
    const std::size_t i = (turn_ + step) % seats_.size();
    if (!seats_[i].out) {
      beginTurn(i, now, out);
      return;
    }
  }
}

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

std::int32_t RummyTable::act(std::size_t seat, std::int32_t command, Card card,
                             const std::vector<std::vector<Card>>& groups, double now,
                             std::vector<TablePush>& out) {
  Seat& s = seats_[seat];
  const auto held = std::find(s.hand.begin(), s.hand.end(), card);
  switch (command) {
    case DrawPile:
    case DrawOpen: {
      if (s.drawn || (command == DrawOpen && open_.empty()) ||
          (command == DrawPile && pile_.empty() && open_.size() < 2))
        return kInvalid;
      s.hand.push_back(draw(command == DrawOpen, out));
      s.drawn = s.hasDrawn = true;
      pushPublic(seat, command, out);
      return 0;
    }
    case Discard:
      if (!s.drawn || held == s.hand.end()) return kInvalid;
      s.hand.erase(held);
      open_.push_back(card);
      pushPublic(seat, command, out);
      advance(now, out);
      return 0;
    case Declare: {
      if (!s.drawn || held == s.hand.end()) return kInvalid;
      s.hand.erase(held);
      open_.push_back(card);
      s.groups = groups;
      const bool valid = rummy::checkDeclare(groups, s.hand, wildRank_) == rummy::Declare::Valid;
      if (valid) {
        finish(seat, true, now, out);
      } else {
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
  Card worst = s.hand.back();
  int worstPoints = -1;
  for (const auto& g : groups) {
    if (g.size() != 1 || rummy::isJoker(g[0], wildRank_)) continue;
    if (rummy::points(g[0], wildRank_) > worstPoints) {
      worst = g[0];
      worstPoints = rummy::points(g[0], wildRank_);
    }
  }
  std::vector<Card> rest = s.hand;
  rest.erase(std::find(rest.begin(), rest.end(), worst));
  const auto layout = rummy::arrange(rest, wildRank_);
  if (rummy::checkDeclare(layout, rest, wildRank_) == rummy::Declare::Valid) {
    act(seat, Declare, worst, layout, now, out);
  } else {
    act(seat, Discard, worst, {}, now, out);
  }
}

void RummyTable::finish(std::size_t winner, bool valid, double now, std::vector<TablePush>& out) {
  phase_ = Result;
  phaseEnds_ = now + timing_.result;
  std::int64_t pot = 0;
  std::vector<std::int64_t> change(seats_.size(), 0);
  for (std::size_t i = 0; i < seats_.size(); ++i) {
    Seat& s = seats_[i];
    if (i == winner) continue;
    if (!s.out) {
      s.groups = rummy::arrange(s.hand, wildRank_);
      s.points = rummy::handPoints(s.groups, wildRank_);
    }
    const std::int64_t owed = std::min<std::int64_t>(s.points * pointValue_, s.gold);
    s.gold -= owed;
    change[i] = -owed;
    pot += owed;
  }
  seats_[winner].gold += pot;
  change[winner] = pot;
  if (seats_[winner].groups.empty()) seats_[winner].groups = rummy::arrange(seats_[winner].hand, wildRank_);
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

std::vector<TablePush> RummyTable::command(std::int32_t command, Card card,
                                           const std::vector<std::vector<Card>>& groups, double now,
                                           std::int64_t& gold) {
  seats_[0].gold = gold;
  std::vector<TablePush> moves;
  std::int32_t ret = kInvalid;
  Card drawn = 0;
  bool valid = false;
  std::string reason;
  if (seated_ && phase_ == Turn && turn_ == 0) {
    if (command == Declare) {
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
    if (phase_ != Turn) {
      startRound(now, out);
    } else if (seats_[turn_].bot) {
      botPlay(turn_, now, out);
    } else {
      // A player whose clock runs out drops.
      act(turn_, Drop, 0, {}, now, out);
    }
  }
  gold = seats_[0].gold;
  return out;
}

}  // namespace felt::devserver
