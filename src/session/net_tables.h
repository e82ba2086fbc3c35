#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/language_string.h"

namespace felt {

// Login kinds, as stored for the last login and held in gt.loginType.
struct LOGINTYPE {
  static constexpr int None = 0;
  static constexpr int Guest = 1;
  static constexpr int WeChat = 2;
  static constexpr int Account = 3;
  static constexpr int FaceBook = 4;
  static constexpr int Mobile = 5;
};

// Game ids on the wire.
struct GameID {
  static constexpr int Poker = 1003;
  static constexpr int Rummy = 1004;
  static constexpr int ThreeCard = 1005;
  static constexpr int RummyPool = 1006;
  static constexpr int Treasure = 1007;
  static constexpr int DealeRummy = 1008;
  static constexpr int LHD = 1009;
  static constexpr int TenRummy = 1010;
  static constexpr int PokerWar = 1011;
};

inline constexpr int TokenExpireId = 25;
inline constexpr int FreeModeID = 10001;
inline constexpr int NormalModeID = 10000;

// Texts for the server's result codes 1..44; entry i is code i+1.
using ErrorCodeTable = std::array<std::string_view, 44>;
const ErrorCodeTable& ErrorCode_En();
const ErrorCodeTable& ErrorCode_Ind();
// The text of `code`, or nothing for a code outside the table.
std::optional<std::string> errorCodeText(const ErrorCodeTable& table, std::int64_t code);

// Client-side tip texts by tip name.
const StringTable& TipInfo_En();
const StringTable& TipInfo_Ind();
// "" for a name the table does not hold.
std::string tipText(const StringTable& table, std::string_view name);

// Event key -> bus event name under which a server message is republished.
const StringTable& MsgEvents();
// Event key -> UI event name.
const StringTable& UI_MsgEvents();
// The name of `key` in `table`; "" when absent.
std::string eventName(const StringTable& table, std::string_view key);

// One registration of a server message: its handler's name and the event key
// it publishes under ("" for the logout answer, which publishes nothing).
struct MsgRoute {
  std::string message;
  std::string handler;
  std::string eventKey;
};
// All 120 registrations, in registration order.
const std::vector<MsgRoute>& msgRoutes();

// One request sender and the request message it queues.
struct MsgSender {
  std::string_view sender;
  std::string_view message;
};
const std::vector<MsgSender>& msgSenders();

}  // namespace felt
