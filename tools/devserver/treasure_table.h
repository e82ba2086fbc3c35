#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/value.h"
#include "devserver/table_push.h"
#include "devserver/teen_patti_table.h"

namespace felt::devserver {

// The treasure draw as the dev server runs it: rooms with a period of
// numbered tickets each. While the player is in, bots buy tickets every
// second; when a period sells out or its clock runs out, the draw waits a
// moment, then one sold number wins the room's prize and a new period
// opens. Not thread-safe: its owner serialises the calls.
class TreasureTable {
 public:
  static constexpr int kGameId = 1007;
  static constexpr std::int32_t kInvalid = 4;
  static constexpr std::int32_t kNotEnoughGold = 26;
  static constexpr std::int32_t kSoldOut = 41;
  static constexpr std::int32_t kDrawing = 42;
  static constexpr double kDrawWait = 2.0;
  using Player = TeenPattiTable::Player;

  TreasureTable(double periodSeconds, std::uint32_t seed);

  std::vector<TablePush> enter(const Player& player, double now);
  void leave();
  bool seated() const { return seated_; }

  Value query(std::int32_t room, double now) const;
  Value buy(std::int32_t room, std::int32_t count, std::int64_t& gold);
  Value ticketNumbers(std::int32_t room) const;
  Value participants(std::int32_t room) const;
  Value playerRecords() const;
  Value pastRecords(std::int32_t room) const;
  std::vector<TablePush> tick(double now, std::int64_t& gold);

 private:
  struct Record {
    std::int32_t period = 0;
    std::int32_t winNumber = 0;
    std::string winner;
    std::int64_t prize = 0;
    std::int32_t myTickets = 0;
    bool won = false;
  };
  struct Room {
    std::int32_t id;
    const char* name;
    std::int64_t price;
    std::int64_t prize;
    std::int32_t tickets;
    std::int32_t period = 1;
    std::vector<int> owners = {};  // by ticket number - 1: -1 the player, else a bot
    double endsAt = 0;
    double drawAt = -1;
    std::vector<Record> records = {};
  };

  Room* find(std::int32_t id);
  const Room* find(std::int32_t id) const;
  Value roomList() const;
  TablePush heads(const Room& room) const;
  Value player(int owner, std::int32_t tickets) const;
  void draw(Room& room, double now, std::int64_t& gold, std::vector<TablePush>& out);

  double periodSeconds_;
  std::mt19937 random_;
  Player player_;
  bool seated_ = false;
  double nextBots_ = 0;
  std::vector<Room> rooms_;
  std::vector<Record> mine_;
};

}  // namespace felt::devserver
