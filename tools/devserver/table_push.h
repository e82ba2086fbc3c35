#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "base/value.h"

namespace felt::devserver {

// A body's record from its named fields.
inline Value fields(std::initializer_list<std::pair<const char*, Value>> items) {
  Value t = Value::table();
  for (const auto& [k, v] : items) t.set(k, v);
  return t;
}

// A body's list of whole numbers (cards, seats, a trend), from 1.
inline Value list(const auto& items) {
  Value t = Value::table();
  std::int64_t i = 1;
  for (auto v : items) t.set(Value(i++), Value(static_cast<std::int64_t>(v)));
  return t;
}

// A frame a table sends: the message type and its body.
struct TablePush {
  std::string message;
  Value body;
};

// The betting tables' clock: bets while it runs, the cards, the result.
struct BattleTiming {
  double betting = 6.0;
  double dealing = 2.0;
  double result = 3.0;
};

// The turn-based tables' clock: how long a player has to act, how long a bot
// thinks, and how long a result stays before the next round.
struct TurnTiming {
  double turn = 10.0;
  double bot = 0.8;
  double result = 4.0;
};

// The other players at a table: names and seats the dev server invents.
struct Bot {
  std::int64_t userId;
  const char* name;
};
inline constexpr Bot kBots[] = {
    {20001, "Aarav"}, {20002, "Priya"}, {20003, "Rohan"}, {20004, "Meera"}, {20005, "Kabir"}};

}  // namespace felt::devserver
