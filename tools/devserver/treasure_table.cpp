/*
 * Runs raffle rooms where the player and the bots buy numbered tickets and one ticket takes the
 * prize. A room keeps one entry per ticket in order of sale: the position plus one is the ticket's
 * number, -1 stands for the player and any other value picks a bot. tick lets bots buy, closes a
 * room that is full or out of time, and on a later call draws the winner and opens the next
 * period. buy adds to the same entries between ticks, and the queries only read them.
 */
#include "devserver/treasure_table.h"

#include <algorithm>
#include <cmath>

namespace felt::devserver {

namespace {

constexpr int kShownHeads = 5;
constexpr std::size_t kShownRecords = 10;

}  // namespace

TreasureTable::TreasureTable(double periodSeconds, std::uint32_t seed)
    : periodSeconds_(periodSeconds), random_(seed) {
  rooms_.push_back({.id = 1, .name = "Silver Chest", .price = 10, .prize = 500, .tickets = 60});
  rooms_.push_back({.id = 2, .name = "Gold Chest", .price = 100, .prize = 5000, .tickets = 60});
}

TreasureTable::Room* TreasureTable::find(std::int32_t id) {
  for (Room& r : rooms_)
    if (r.id == id) return &r;
  return nullptr;
}

const TreasureTable::Room* TreasureTable::find(std::int32_t id) const {
  for (const Room& r : rooms_)
    if (r.id == id) return &r;
  return nullptr;
}

Value TreasureTable::roomList() const {
  Value t = Value::table();
  for (const Room& r : rooms_)
    t.asTable()->append(fields({{"ProductID", static_cast<std::int64_t>(r.id)},
                                {"Name", r.name},
                                {"TicketPrice", r.price},
                                {"Prize", r.prize},
                                {"Tickets", static_cast<std::int64_t>(r.tickets)},
                                {"Sold", static_cast<std::int64_t>(r.owners.size())}}));
  return fields({{"Rooms", t}});
}

// Makes the buyer's record from an owner entry; the modulo keeps any entry from 0 up inside the
// bot list.
Value TreasureTable::player(int owner, std::int32_t tickets) const {
  if (owner < 0)
    return fields({{"UserID", player_.userId},
                   {"NickName", player_.name},
                   {"HeaderURL", player_.headerUrl},
                   {"Tickets", static_cast<std::int64_t>(tickets)}});
  const Bot& bot = kBots[static_cast<std::size_t>(owner) % std::size(kBots)];
  return fields(
      {{"UserID", bot.userId}, {"NickName", bot.name}, {"Tickets", static_cast<std::int64_t>(tickets)}});
}

TablePush TreasureTable::heads(const Room& room) const {
  // The first five and the last five buyers, each once.
  std::vector<int> order;
  for (int o : room.owners)
    if (std::find(order.begin(), order.end(), o) == order.end()) order.push_back(o);
  Value first = Value::table(), last = Value::table();
  const auto count = [&](int o) {
    return static_cast<std::int32_t>(std::count(room.owners.begin(), room.owners.end(), o));
  };
  for (std::size_t i = 0; i < order.size() && i < kShownHeads; ++i)
    first.asTable()->append(player(order[i], count(order[i])));
  // The two lists overlap when there are fewer than ten buyers: with six, First holds the 1st to
  // 5th and Last the 2nd to 6th. The size test keeps the unsigned subtraction from wrapping when
  // there are five or fewer.
  for (std::size_t i = order.size() > kShownHeads ? order.size() - kShownHeads : 0; i < order.size(); ++i)
    last.asTable()->append(player(order[i], count(order[i])));
  return {"Desk2TreasureSrvPushCurrentHeadInfo",
          fields({{"ProductID", static_cast<std::int64_t>(room.id)}, {"First", first}, {"Last", last}})};
}

std::vector<TablePush> TreasureTable::enter(const Player& player, double now) {
  seated_ = true;
  player_ = player;
  nextBots_ = now + 1.0;
  // A clock that ran out while nobody was seated starts afresh, or the first tick would close the
  // room at once. A room already waiting for its draw is left alone, and tickets sold earlier stay
  // in it.
  for (Room& r : rooms_)
    if (r.endsAt <= now && r.drawAt < 0) r.endsAt = now + periodSeconds_;
  std::vector<TablePush> out{{"Desk2TreasureSrvPushProductList", roomList()}};
  for (const Room& r : rooms_) out.push_back(heads(r));
  return out;
}

void TreasureTable::leave() {
  seated_ = false;
}

// Seconds is rounded up, so 0.2 left still reads 1, and it stops at 0 once the period has run out.
Value TreasureTable::query(std::int32_t id, double now) const {
  const Room* r = find(id);
  if (!r) return fields({{"Ret", kInvalid}, {"ProductID", static_cast<std::int64_t>(id)}});
  return fields(
      {{"Ret", 0},
       {"ProductID", static_cast<std::int64_t>(r->id)},
       {"Period", static_cast<std::int64_t>(r->period)},
       {"TicketPrice", r->price},
       {"Prize", r->prize},
       {"Tickets", static_cast<std::int64_t>(r->tickets)},
       {"Sold", static_cast<std::int64_t>(r->owners.size())},
       {"Seconds", static_cast<std::int64_t>(std::max(0.0, std::ceil(r->endsAt - now)))},
       {"MyTickets", static_cast<std::int64_t>(std::count(r->owners.begin(), r->owners.end(), -1))}});
}

// Sells all the tickets asked for or none. The checks run in order, so a room waiting for its draw
// answers kDrawing even if it is also full. A refusal leaves the gold as it was and sends Count 0
// with no numbers.
Value TreasureTable::buy(std::int32_t id, std::int32_t count, std::int64_t& gold) {
  Room* r = find(id);
  std::int32_t ret = 0;
  Value numbers = Value::table();
  if (!seated_ || !r || count <= 0) {
    ret = kInvalid;
  } else if (r->drawAt >= 0) {
    ret = kDrawing;
  } else if (static_cast<std::int32_t>(r->owners.size()) + count > r->tickets) {
    ret = kSoldOut;
  } else if (gold < r->price * count) {
    ret = kNotEnoughGold;
  } else {
    gold -= r->price * count;
    for (std::int32_t i = 0; i < count; ++i) {
      r->owners.push_back(-1);
      // The size after the push is the new ticket's number: with 12 sold, buying two gives 13 and
      // 14.
      numbers.asTable()->append(Value(static_cast<std::int64_t>(r->owners.size())));
    }
  }
  return fields({{"Ret", static_cast<std::int64_t>(ret)},
                 {"Count", static_cast<std::int64_t>(ret == 0 ? count : 0)},
                 {"NewGold", gold},
                 {"Numbers", numbers}});
}

// Numbers are not stored anywhere; they are worked out from the positions of the player's entries,
// so they match what buy returned.
Value TreasureTable::ticketNumbers(std::int32_t id) const {
  const Room* r = find(id);
  if (!r) return fields({{"Ret", kInvalid}});
  std::vector<std::int64_t> numbers;
  for (std::size_t i = 0; i < r->owners.size(); ++i)
    if (r->owners[i] == -1) numbers.push_back(static_cast<std::int64_t>(i + 1));
  return fields({{"Ret", 0}, {"Numbers", list(numbers)}});
}

// Lists each buyer once, in order of first purchase, with the total of his tickets.
Value TreasureTable::participants(std::int32_t id) const {
  const Room* r = find(id);
  if (!r) return fields({{"Ret", kInvalid}});
  std::vector<int> order;
  for (int o : r->owners)
    if (std::find(order.begin(), order.end(), o) == order.end()) order.push_back(o);
  Value players = Value::table();
  for (int o : order)
    players.asTable()->append(
        player(o, static_cast<std::int32_t>(std::count(r->owners.begin(), r->owners.end(), o))));
  return fields({{"Ret", 0}, {"ProductID", static_cast<std::int64_t>(id)}, {"Players", players}});
}

namespace {
Value recordList(const auto& records) {
  Value t = Value::table();
  // Only the last ten are sent, newest first: with 12 records `from` is 2, and the loop goes from
  // index 11 down to 2.
  const std::size_t from = records.size() > kShownRecords ? records.size() - kShownRecords : 0;
  for (std::size_t i = records.size(); i > from; --i) {
    const auto& r = records[i - 1];
    t.asTable()->append(fields({{"Period", static_cast<std::int64_t>(r.period)},
                                {"WinNumber", static_cast<std::int64_t>(r.winNumber)},
                                {"WinnerName", r.winner},
                                {"Prize", r.prize},
                                {"Tickets", static_cast<std::int64_t>(r.myTickets)},
                                {"Won", r.won}}));
  }
  return t;
}
}  // namespace

// Covers all rooms together, but only the draws in which the player held a ticket, since draw adds
// no others to mine_.
Value TreasureTable::playerRecords() const {
  return fields({{"Ret", 0}, {"Records", recordList(mine_)}});
}

Value TreasureTable::pastRecords(std::int32_t id) const {
  const Room* r = find(id);
  if (!r) return fields({{"Ret", kInvalid}});
  return fields({{"Ret", 0}, {"Records", recordList(r->records)}});
}

// Settles one period and opens the next. The record has to be filled before the owners are
// cleared, because the ticket count and the winner both come from them.
void TreasureTable::draw(Room& room, double now, std::int64_t& gold, std::vector<TablePush>& out) {
  Record record;
  record.period = room.period;
  record.prize = room.prize;
  record.myTickets = static_cast<std::int32_t>(std::count(room.owners.begin(), room.owners.end(), -1));
  std::int64_t winnerId = 0;
  // With no tickets sold there is no winner: the period is still recorded and pushed, with user id
  // 0, and the modulo by zero is avoided.
  if (!room.owners.empty()) {
    // Picks a ticket, not a buyer, so three tickets give three chances. Index 41 is ticket number
    // 42.
    const std::size_t ticket = random_() % room.owners.size();
    const int owner = room.owners[ticket];
    const Value winner = player(owner, 0);
    record.winNumber = static_cast<std::int32_t>(ticket + 1);
    record.winner = winner.get("NickName").asText();
    record.won = owner == -1;
    winnerId = winner.get("UserID").asInteger(0);
    if (record.won) gold += room.prize;
  }
  out.push_back(
      {"Desk2TreasureSrvPushResult", fields({{"ProductID", static_cast<std::int64_t>(room.id)},
                                             {"Period", static_cast<std::int64_t>(room.period)},
                                             {"WinNumber", static_cast<std::int64_t>(record.winNumber)},
                                             {"WinnerUserID", winnerId},
                                             {"WinnerName", record.winner},
                                             {"Prize", room.prize}})});
  room.records.push_back(record);
  if (record.myTickets > 0) mine_.push_back(record);
  ++room.period;
  room.owners.clear();
  // Back to the value that means no draw is pending; otherwise tick would draw again on its next
  // call and buy would keep refusing.
  room.drawAt = -1;
  room.endsAt = now + periodSeconds_;
  // Sent after the reset, so the client sees the new period with nothing sold.
  out.push_back({"Desk2TreasureSrvPushProductList", roomList()});
  out.push_back(heads(room));
}

std::vector<TablePush> TreasureTable::tick(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  if (!seated_) return out;
  // Decided once before the loop so that every open room gets its bot purchase on the same tick.
  const bool botsBuy = now >= nextBots_;
  // Moves on by one second from the planned time, not from `now`, so late ticks do not slow the
  // bots down; after a gap each tick makes up one purchase round.
  if (botsBuy) nextBots_ += 1.0;
  for (Room& r : rooms_) {
    // A room waiting for its draw sells nothing, and it stays closed to the bots for the rest of
    // the tick that draws it.
    if (r.drawAt >= 0) {
      if (now >= r.drawAt) draw(r, now, gold, out);
      continue;
    }
    if (botsBuy) {
      const int bot = static_cast<int>(random_() % std::size(kBots));
      // One to three tickets, cut to what is left: with 59 of 60 sold a bot buys one, and in a
      // full room none, so no push goes out.
      const auto count =
          std::min<std::size_t>(1 + random_() % 3, static_cast<std::size_t>(r.tickets) - r.owners.size());
      for (std::size_t i = 0; i < count; ++i) r.owners.push_back(bot);
      if (count > 0) out.push_back(heads(r));
    }
    // Checked after the bots have bought, so a room they fill closes in the same tick. drawAt then
    // blocks buy until the draw, which takes a later tick.
    if (static_cast<std::int32_t>(r.owners.size()) >= r.tickets || now >= r.endsAt) {
      r.drawAt = now + kDrawWait;
      out.push_back(
          {"Desk2TreasureSrvPushResultTimeout", fields({{"ProductID", static_cast<std::int64_t>(r.id)},
                                                        {"Period", static_cast<std::int64_t>(r.period)},
                                                        {"Seconds", static_cast<std::int64_t>(kDrawWait)}})});
    }
  }
  return out;
}

}  // namespace felt::devserver
