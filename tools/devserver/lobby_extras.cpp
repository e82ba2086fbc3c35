#include "devserver/lobby_extras.h"

#include <algorithm>
#include <cctype>

#include "base/json.h"

namespace felt::devserver {

namespace {

// A room's players by game and room, as a busy evening has them.
std::int64_t playersIn(std::int64_t game, std::int64_t room) {
  return 40 + (game * 7 + room * 13) % 160;
}

}  // namespace

LobbyExtras::LobbyExtras(std::int64_t userId, std::string smsCode, std::int64_t serverTime)
    : userId_(userId), smsCode_(std::move(smsCode)) {
  mails_.push_back({1, "Welcome to Felt Cards",
                    "Your welcome bonus of 1,000 chips is in your wallet. Good luck!", serverTime - 86400});
  mails_.push_back({2, "Weekend tournament",
                    "Teen Patti tournament on Saturday at 20:00. Sign in to take part.", serverTime - 3600});
}

std::int32_t LobbyExtras::unread() const {
  return static_cast<std::int32_t>(
      std::count_if(mails_.begin(), mails_.end(), [](const Mail& m) { return !m.read; }));
}

TablePush LobbyExtras::newMail(std::int64_t serverTime) {
  const auto id = static_cast<std::int32_t>(mails_.size() + 1);
  mails_.push_back(
      {id, "A gift from the team", "Thank you for playing: 500 chips for your next table.", serverTime});
  return {"Client2ProxyAckGetMailNeedUpdate",
          fields({{"UserID", userId_}, {"Count", static_cast<std::int64_t>(unread())}})};
}

std::optional<TablePush> LobbyExtras::answer(const std::string& name, const Value& req, std::int64_t& gold) {
  const auto ack = [&](const char* message, Value body) { return TablePush{message, std::move(body)}; };
  if (name == "Client2ProxyReqDaliyCheckInConfig") {
    Value rewards = Value::table();
    for (std::int64_t r : kRewards) rewards.asTable()->append(Value(r));
    return ack("Client2ProxyAckDaliyCheckInConfig", fields({{"Ret", 0}, {"Rewards", rewards}}));
  }
  if (name == "Client2ProxyReqGetCumulativeDays") {
    Value rewards = Value::table();
    for (std::int64_t r : kRewards) rewards.asTable()->append(Value(r));
    return ack("Client2ProxyAckGetCumulativeDays",
               fields({{"Ret", 0},
                       {"DaliyConfig", toJson(fields({{"rewards", rewards}}))},
                       {"TodayCheckIn", signedToday_ ? 1 : 0},
                       {"Days", static_cast<std::int64_t>(days_)}}));
  }
  if (name == "Client2ProxyReqDaliyCheckIn") {
    if (signedToday_)
      return ack("Client2ProxyAckDaliyCheckIn", fields({{"Ret", kInvalid}, {"NewGold", gold}}));
    signedToday_ = true;
    const std::int64_t reward = kRewards[static_cast<std::size_t>(days_ % 7)];
    ++days_;
    gold += reward;
    return ack(
        "Client2ProxyAckDaliyCheckIn",
        fields(
            {{"Ret", 0}, {"Day", static_cast<std::int64_t>(days_)}, {"Reward", reward}, {"NewGold", gold}}));
  }
  if (name == "Client2ProxyReqGetMailCount")
    return ack("Client2ProxyAckGetMailCount",
               fields({{"Ret", 0}, {"Count", static_cast<std::int64_t>(unread())}}));
  if (name == "Client2ProxyReqGetMailList") {
    Value list = Value::table();
    for (auto m = mails_.rbegin(); m != mails_.rend(); ++m)
      list.asTable()->append(fields({{"MailID", static_cast<std::int64_t>(m->id)},
                                     {"Title", m->title},
                                     {"Time", m->time},
                                     {"Read", m->read}}));
    return ack("Client2ProxyAckGetMailList", fields({{"Ret", 0}, {"Mails", list}}));
  }
  if (name == "Client2ProxyReqGetMailContent") {
    const auto id = req.get("MailID").asInteger(0);
    const auto m = std::find_if(mails_.begin(), mails_.end(), [&](const Mail& x) { return x.id == id; });
    if (m == mails_.end())
      return ack("Client2ProxyAckGetMailContent", fields({{"Ret", kInvalid}, {"MailID", id}}));
    m->read = true;
    return ack("Client2ProxyAckGetMailContent",
               fields({{"Ret", 0}, {"MailID", id}, {"Title", m->title}, {"Content", m->content}}));
  }
  if (name == "Client2ProxyReqGetPayRecord") {
    Value records = Value::table();
    records.asTable()->append(
        fields({{"OrderID", "order_dev_101"}, {"Amount", "500"}, {"Time", 1767200000}, {"Status", 1}}));
    records.asTable()->append(
        fields({{"OrderID", "order_dev_102"}, {"Amount", "100"}, {"Time", 1767300000}, {"Status", 2}}));
    return ack("Client2ProxyAckGetPayRecord", fields({{"Ret", 0}, {"Records", records}}));
  }
  if (name == "Client2ProxyReqGetKyc")
    return ack("Client2ProxyAckGetKyc",
               fields({{"Ret", 0}, {"Status", static_cast<std::int64_t>(kycStatus_)}, {"Name", kycName_}}));
  if (name == "Client2ProxyReqCheckKycInfo") {
    // A name and a twelve-digit identity number pass the check.
    const std::string id = req.get("IdNumber").asText();
    const bool digits =
        id.size() == 12 && std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isdigit(c); });
    if (req.get("Name").asText().empty() || !digits)
      return ack("Client2ProxyAckCheckKycInfo",
                 fields({{"Ret", kInvalid}, {"Status", static_cast<std::int64_t>(kycStatus_)}}));
    kycStatus_ = 2;
    kycName_ = req.get("Name").asText();
    return ack("Client2ProxyAckCheckKycInfo", fields({{"Ret", 0}, {"Status", 2}}));
  }
  if (name == "Client2ProxyReqIsPay")
    return ack("Client2ProxyAckIsPay", fields({{"Ret", 0}, {"IsPay", false}}));
  if (name == "Client2ProxyReqCheckSms") {
    const bool ok = smsCode_.empty() || req.get("Code").asText() == smsCode_;
    return ack("Client2ProxyAckCheckSms", fields({{"Ret", ok ? 0 : kWrongCode}}));
  }
  if (name == "Client2ProxyReqPidPlayerCount") {
    const auto game = req.get("GameID").asInteger(0);
    Value rooms = Value::table();
    for (std::int64_t room = 1; room <= 3; ++room)
      rooms.asTable()->append(fields({{"ProductID", room}, {"Count", playersIn(game, room)}}));
    return ack("Client2ProxyAckPidPlayerCount", fields({{"Ret", 0}, {"GameID", game}, {"Rooms", rooms}}));
  }
  if (name == "DeskToGamSrvReqEmoji")
    return ack("DeskToGamSrvAckEmoji", fields({{"Ret", 0},
                                               {"FromUserID", userId_},
                                               {"ToUserID", req.get("ToUserID")},
                                               {"EmojiID", req.get("EmojiID")}}));
  return std::nullopt;
}

}  // namespace felt::devserver
