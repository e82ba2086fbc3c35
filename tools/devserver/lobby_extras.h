#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/value.h"
#include "devserver/table_push.h"

namespace felt::devserver {

// The lobby's extras as the dev server answers them: the daily sign-in and
// its run of days, mail (count, list, content, and a new mail pushed a
// while after the first login), pay records, the KYC check, whether the
// user has paid, players per room, the SMS check and interactive emoji at a
// table. Not thread-safe: its owner serialises the calls.
class LobbyExtras {
 public:
  static constexpr std::int32_t kInvalid = 4;
  static constexpr std::int32_t kWrongCode = 22;
  static constexpr std::int64_t kRewards[] = {100, 200, 300, 400, 500, 800, 2000};

  LobbyExtras(std::int64_t userId, std::string smsCode, std::int64_t serverTime);

  // The answer to request `name`, or nullopt when it is none of the
  // extras'. `gold` is raised by a sign-in's reward.
  std::optional<TablePush> answer(const std::string& name, const Value& req, std::int64_t& gold);
  // A new mail for the player: its update push.
  TablePush newMail(std::int64_t serverTime);

 private:
  struct Mail {
    std::int32_t id;
    std::string title;
    std::string content;
    std::int64_t time;
    bool read = false;
  };
  std::int32_t unread() const;

  std::int64_t userId_;
  std::string smsCode_;
  int days_ = 2;
  bool signedToday_ = false;
  std::int32_t kycStatus_ = 0;
  std::string kycName_;
  std::vector<Mail> mails_;
};

}  // namespace felt::devserver
