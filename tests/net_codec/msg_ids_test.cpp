/*
 * Checks the table that pairs message names with numeric ids, and the lookups built on it. Some
 * tests walk msgIdRows() and compare it with the MsgId() and MsgName() maps; others pin known
 * names to fixed ids or to neighbouring positions. Since an id follows from a row's position, a
 * row inserted or moved among the others shows up here as shifted ids. The last test covers ids
 * and names that have no row.
 */
#include "net/msg_ids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace felt {
namespace {

TEST(MsgIdTable, IdsAndNamesAreUniqueAndBothDirectionsAgree) {
  std::set<std::uint32_t> ids;
  std::set<std::string_view> names;
  for (const MsgIdRow& row : msgIdRows()) {
    EXPECT_TRUE(ids.insert(row.id).second) << row.id;
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    EXPECT_EQ(MsgId().at(row.name), row.id);
    EXPECT_EQ(MsgName().at(row.id), row.name);
  }
  // The loop has shown that the rows are distinct and found in both maps, so equal sizes mean
  // neither map holds an entry without a row.
  EXPECT_EQ(MsgId().size(), msgIdRows().size());
  EXPECT_EQ(MsgName().size(), msgIdRows().size());
}

TEST(MsgIdTable, IdsAreSevenDigitsCountingUpWithoutGaps) {
  std::uint32_t expected = 1000001;
  // The id is tied to position: the first row is 1000001, the second 1000002, and so on. A new row
  // therefore has to go at the end, or the ids after it change.
  for (const MsgIdRow& row : msgIdRows()) EXPECT_EQ(row.id, expected++) << row.name;
}

TEST(MsgIdTable, FirstRowsAreTheFixedOnes) {
  const char* const fixed[] = {
      "Client2ProxyReqLogin",           "Client2ProxyAckLogin",
      "Client2SrvHeartBeatReq",         "Client2SrvHeartBeatAck",
      "Client2ProxyReqLogout",          "Client2ProxyAckLogout",
      "Client2ProxyReqPokerProduct",    "Client2ProxyAckPokerProduct",
      "Client2ProxyReqEnterGame",       "Client2ProxyAckEnterGame",
      "Client2ProxyReqMobileRegister",  "Client2ProxyAckMobileRegister",
      "Client2ProxyReqMobileSmsCode",   "Client2ProxyAckMobileSmsCode",
      "Client2ProxyReqMobileResetPwd",  "Client2ProxyAckMobileResetPwd",
      "Client2ProxyReqLeaveGame",       "Client2ProxyAckLeaveGame",
      "Client2ProxyAckPlayerArrive",    "Client2ProxyReqPlayerSitDown",
      "Client2ProxyAckPlayerSitDown",   "Client2ProxyReqPlayerStandUp",
      "Client2ProxyAckPlayerStandUp",   "Client2ProxyPushGoldChange",
      "Client2ProxyPushLight",          "Client2ProxyReqSwitchTable",
      "Client2ProxyAckSwitchTable",     "Client2ProxyPushPayNotiy",
      "Client2ProxyReqWithDraw",        "Client2ProxyAckWithDraw",
      "Client2ProxyReqGetToken",        "Client2ProxyAckGetToken",
      "Client2ProxyReqGetBalance",      "Client2ProxyAckGetBalance",
      "Client2ProxyReqWithDrawRecord",  "Client2ProxyAckWithDrawRecord",
      "Client2ProxyKickOutUser",        "Client2ProxyUserBreak",
      "Client2ProxyUserResume",         "Client2ProxyAckTeenPattiProduct",
      "Client2ProxyPushSysMsg",         "Client2ProxyReqCheckMobileUsed",
      "Client2ProxyAckCheckMobileUsed", "Client2ProxyReqGetProductList",
  };
  // The 44 names are matched by place, so the list must keep its order: Client2ProxyReqLogin is
  // 1000001 and Client2ProxyReqGetProductList is 1000044.
  std::uint32_t id = 1000001;
  for (const char* name : fixed) {
    EXPECT_EQ(findMsgId(name), id) << name;
    EXPECT_EQ(findMsgName(id), std::string_view(name)) << id;
    ++id;
  }
}

TEST(MsgIdTable, RequestsComeRightBeforeTheirAnswers) {
  const char* const pairs[][2] = {
      {"Client2ProxyReqGetProductList", "Client2ProxyReqAckProductList"},
      {"Client2ProxyReqMoblieLogin", "Client2ProxyAckMoblieLogin"},
      {"Client2ProxyReqTokenLogin", "Client2ProxyAckTokenLogin"},
      {"Client2ProxyReqTime", "Client2ProxyAckTime"},
      {"Client2ProxyReqRazorPayOrderID", "Client2ProxyAckRazorPayOrderID"},
      {"DeskToGameSrvPlayerCommandReq", "DeskToGameSrvPlayerCommandAck"},
      {"DeskToGamSrvReqEmoji", "DeskToGamSrvAckEmoji"},
      {"Desk2TreasureSrvByTicketReq", "Desk2TreasureSrvByTicketAck"},
      {"Client2ProxyReqGetMailContent", "Client2ProxyAckGetMailContent"},
      {"Client2BattleSrvReqBet", "Client2BattleSrvAckBet"},
      {"Client2PokerWarSrvReqBet", "Client2PokerWarSrvAckBet"},
  };
  for (const auto& pair : pairs) {
    // The optionals are dereferenced below, so a missing name has to end the test here.
    ASSERT_TRUE(findMsgId(pair[0]) && findMsgId(pair[1])) << pair[0];
    EXPECT_EQ(*findMsgId(pair[0]) + 1, *findMsgId(pair[1])) << pair[0];
  }
}

TEST(MsgIdTable, UnlistedIdHasNoNameAndTheLookupSaysUnknownMsg) {
  EXPECT_FALSE(findMsgName(999).has_value());
  EXPECT_FALSE(findMsgName(1000000).has_value());
  // findMsgName reports a missing id as an empty optional, getMsgNameById as the text unknownMsg.
  // That text is not a row itself, so it has no id.
  EXPECT_EQ(getMsgNameById(4242), "unknownMsg");
  EXPECT_EQ(getMsgNameById(1000034), "Client2ProxyAckGetBalance");
  EXPECT_FALSE(findMsgId("unknownMsg").has_value());
}

}  // namespace
}  // namespace felt
