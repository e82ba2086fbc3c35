/*
 * Checks the lobby's side requests: daily sign-in, mail, identity and SMS checks, and a few plain
 * queries. They all go through one entry point, which takes the request's name, its body and the
 * player's gold, and gives back a reply, or nothing when the name is not one it handles. The
 * object remembers what was done, so the order of calls matters: a sign-in or a mail once read
 * changes later answers.
 */
#include "devserver/lobby_extras.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json.h"

namespace felt::devserver {
namespace {

// Builds a request body from key and value pairs, so that a case can be written on one line.
Value body(std::initializer_list<std::pair<const char*, Value>> items) {
  Value t = Value::table();
  for (const auto& [k, v] : items) t.set(k, v);
  return t;
}

TEST(LobbyExtras, TheDailySignInPaysOnceADayAndCountsTheDays) {
  LobbyExtras extras(10001, "1234", 1767000000);
  std::int64_t gold = 1000;
  auto days = extras.answer("Client2ProxyReqGetCumulativeDays", Value::table(), gold);
  ASSERT_TRUE(days);
  EXPECT_EQ(days->body.get("TodayCheckIn").asInteger(), 0);
  // Two days are already counted before today's sign-in, and that count is the index of today's
  // reward, hence kRewards[2] below.
  EXPECT_EQ(days->body.get("Days").asInteger(), 2);
  EXPECT_TRUE(parseJson(days->body.get("DaliyConfig").asText()));
  auto signIn = extras.answer("Client2ProxyReqDaliyCheckIn", Value::table(), gold);
  EXPECT_EQ(signIn->body.get("Ret").asInteger(), 0);
  EXPECT_EQ(signIn->body.get("Reward").asInteger(), LobbyExtras::kRewards[2]);
  EXPECT_EQ(gold, 1000 + LobbyExtras::kRewards[2]);
  EXPECT_EQ(extras.answer("Client2ProxyReqDaliyCheckIn", Value::table(), gold)->body.get("Ret").asInteger(),
            LobbyExtras::kInvalid)
      << "twice a day";
  EXPECT_EQ(extras.answer("Client2ProxyReqGetCumulativeDays", Value::table(), gold)
                ->body.get("TodayCheckIn")
                .asInteger(),
            1);
}

TEST(LobbyExtras, MailIsCountedListedReadAndANewOneIsPushed) {
  LobbyExtras extras(10001, "1234", 1767000000);
  std::int64_t gold = 0;
  // Asks afresh at each call, so the same line shows the unread count before and after a mail is
  // read.
  const auto count = [&] {
    return extras.answer("Client2ProxyReqGetMailCount", Value::table(), gold)->body.get("Count").asInteger();
  };
  EXPECT_EQ(count(), 2);
  auto list = extras.answer("Client2ProxyReqGetMailList", Value::table(), gold);
  // Lists are keyed from 1, so Value(1) is the first mail.
  const auto first = list->body.get("Mails").get(Value(1)).get("MailID").asInteger();
  auto content = extras.answer("Client2ProxyReqGetMailContent", body({{"MailID", first}}), gold);
  EXPECT_EQ(content->body.get("Ret").asInteger(), 0);
  EXPECT_FALSE(content->body.get("Content").asText().empty());
  // Fetching the content is what marks a mail as read: the count goes from 2 to 1 with no separate
  // request.
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(extras.answer("Client2ProxyReqGetMailContent", body({{"MailID", 99}}), gold)
                ->body.get("Ret")
                .asInteger(),
            LobbyExtras::kInvalid);
  auto push = extras.newMail(1767000100);
  EXPECT_EQ(push.message, "Client2ProxyAckGetMailNeedUpdate");
  // One mail is still unread and the new one joins it, so the push carries 2.
  EXPECT_EQ(push.body.get("Count").asInteger(), 2);
}

TEST(LobbyExtras, ChecksAnswerByWhatTheyAreGiven) {
  struct Case {
    const char* request;
    Value req;
    std::int64_t ret;
  };
  LobbyExtras extras(10001, "1234", 1767000000);
  std::int64_t gold = 0;
  // The cases share one object and run from top to bottom. The identity check refuses a number of
  // 11 digits, an empty name and a number with letters in it, then takes a name with 12 digits.
  // The SMS code must equal the "1234" given to the constructor.
  const Case cases[] = {
      {"Client2ProxyReqCheckKycInfo", body({{"Name", "Ravi"}, {"IdNumber", "12345678901"}}),
       LobbyExtras::kInvalid},
      {"Client2ProxyReqCheckKycInfo", body({{"Name", ""}, {"IdNumber", "123456789012"}}),
       LobbyExtras::kInvalid},
      {"Client2ProxyReqCheckKycInfo", body({{"Name", "Ravi"}, {"IdNumber", "1234567890ab"}}),
       LobbyExtras::kInvalid},
      {"Client2ProxyReqCheckKycInfo", body({{"Name", "Ravi"}, {"IdNumber", "123456789012"}}), 0},
      {"Client2ProxyReqCheckSms", body({{"Code", "0000"}}), LobbyExtras::kWrongCode},
      {"Client2ProxyReqCheckSms", body({{"Code", "1234"}}), 0},
      {"Client2ProxyReqGetPayRecord", Value::table(), 0},
      {"Client2ProxyReqIsPay", Value::table(), 0},
      {"Client2ProxyReqPidPlayerCount", body({{"GameID", 1005}}), 0},
      {"DeskToGamSrvReqEmoji", body({{"ToUserID", 20001}, {"EmojiID", 3}}), 0},
  };
  for (const Case& c : cases) {
    auto a = extras.answer(c.request, c.req, gold);
    // Stops here on an empty reply, since the next line dereferences it.
    ASSERT_TRUE(a) << c.request;
    EXPECT_EQ(a->body.get("Ret").asInteger(), c.ret) << c.request;
  }
  // Asked after the loop, when the last identity check has been accepted.
  EXPECT_EQ(extras.answer("Client2ProxyReqGetKyc", Value::table(), gold)->body.get("Status").asInteger(), 2);
  EXPECT_FALSE(extras.answer("Client2ProxyReqLogin", Value::table(), gold)) << "not an extra";
}

}  // namespace
}  // namespace felt::devserver
