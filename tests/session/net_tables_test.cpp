/*
 * Checks the fixed tables behind the session code: error texts, tips, event names, incoming routes
 * and outgoing senders. Selected rows are compared literally, and the tables are then checked
 * against each other, since a route works only if its event key has a name and its message has an
 * ID. No session or socket is needed, so a failure here points at the tables themselves.
 */
#include "session/net_tables.h"

#include <gtest/gtest.h>

#include <set>

#include "net/msg_ids.h"

namespace felt {
namespace {

TEST(ErrorCodeTables, EnglishTextsStandAsListed) {
  // Texts are pinned exactly as the table holds them, including the Chinese one for code 32 and
  // the bare E020. The text for code 7 is split in two because the b of "buy" is a hex digit and
  // would otherwise be read as part of the escape before it.
  struct Row {
    int code;
    const char* text;
  } rows[] = {
      {1, "system error"},
      {7,
       "No enough chips\xEF\xBC\x8C"
       "buy chips"},
      {20, "E020"},
      {25, "TOKEN expired"},
      {32, "用户不存在"},
      {33, "Name occupied,fill in again please"},
      {35, "Token is invalid.35"},
      {41, "Sorry you didn't get the lottery ticket. Move on to the next turn!"},
      {44, "You have reached the betting limit"},
  };
  for (const Row& r : rows) EXPECT_EQ(errorCodeText(ErrorCode_En(), r.code), r.text) << r.code;
}

TEST(ErrorCodeTables, CodesOutsideOneToFortyFourHaveNoText) {
  // The values 0 and 45 sit just outside the range on either side. No text at all is expected for
  // them, which differs from an empty one.
  for (std::int64_t code : {0, -1, 45, 1000}) {
    EXPECT_FALSE(errorCodeText(ErrorCode_En(), code)) << code;
    EXPECT_FALSE(errorCodeText(ErrorCode_Ind(), code)) << code;
  }
}

TEST(ErrorCodeTables, HindiHasADevanagariTextForEveryCodeWithAWord) {
  for (std::int64_t code = 1; code <= 44; ++code) {
    // The dereference needs an entry for each code from 1 to 44, so a removed row breaks this test
    // as well.
    std::string text = *errorCodeText(ErrorCode_Ind(), code);
    // Entries such as E020 have no words to translate and are let through: four characters
    // starting with E.
    const bool codeOnly = text.size() == 4 && text[0] == 'E';
    // U+0900..U+097F encode as E0 A4 xx / E0 A5 xx.
    EXPECT_TRUE(codeOnly || text.find("\xE0\xA4") != std::string::npos) << code << " " << text;
  }
}

// The English text only has to be present, while the Hindi one must contain Devanagari, so an
// English text copied into the Hindi table fails.
TEST(TipInfoTables, BothLanguagesHoldEveryTipTheClientShows) {
  for (const char* key : {"ConServerFail", "ConnectFailCheckNet", "ConnectTimeoutRetry", "ServerMaintenance",
                          "ReturningGame", "IllegalUser", "ChangeDevice", "CopyTextAlready", "NeedCameraOpen",
                          "NeedWriteFile", "ShareSuc", "ShareCancel", "ShareError"}) {
    EXPECT_FALSE(tipText(TipInfo_En(), key).empty()) << key;
    EXPECT_NE(tipText(TipInfo_Ind(), key).find("\xE0\xA4"), std::string::npos) << key;
  }
}

// Keys and names are looked up by exact spelling, so forms such as Moblie have to stay as they are
// on both sides. A key may equal its name, as in the first row.
TEST(MsgEventsTable, FixedRowsNameTheirServerMessages) {
  struct Row {
    const char* key;
    const char* name;
  } rows[] = {
      {"SF_ApkUpgradeProgress", "SF_ApkUpgradeProgress"},
      {"MoblieLoginAck", "Client2ProxyAckMoblieLogin"},
      {"TokenLoginAck", "Client2ProxyAckTokenLogin"},
      {"LoginServerAck", "Client2ProxyAckLogin"},
      {"LogoutServerAck", "Client2ProxyAckLogout"},
      {"PokerGameListAck", "Client2ProxyAckPokerProduct"},
      {"TeenGameListAck", "Client2ProxyAckTeenPattiProduct"},
      {"ProductListAck", "Client2ProxyReqAckProductList"},
      {"RegisterPhoneAck", "Client2ProxyAckMobileRegister"},
      {"MobileSMSCodeAck", "Client2ProxyAckMobileSmsCode"},
      {"MobileResetPwdAck", "Client2ProxyAckMobileResetPwd"},
      {"EnterRoomAck", "Client2ProxyAckEnterGame"},
      {"PushGoldChangeAck", "Client2ProxyPushGoldChange"},
      {"PushLight", "Client2ProxyPushLight"},
      {"PushSysMsg", "Client2ProxyPushSysMsg"},
      {"ModifyNickName", "Client2ProxyAckModifyNickName"},
      {"CheckMobileUsed", "Client2ProxyAckCheckMobileUsed"},
      {"GetTokenAck", "Client2ProxyAckGetToken"},
  };
  for (const Row& r : rows) EXPECT_EQ(eventName(MsgEvents(), r.key), r.name) << r.key;
}

// Events share one bus, so two entries with the same name would wake each other's listeners. The
// names set is therefore filled from the three plain events first, then the UI events, then the
// server events, and a failed insert reveals the clash.
TEST(MsgEventsTable, EveryKeyHasOneDistinctNameApartFromTheUiAndSocketEvents) {
  // The sets hold views, so the tables must keep their strings alive beyond the loops that read
  // them.
  std::set<std::string_view> keys;
  std::set<std::string_view> names{"SocketClosed", "NetWorkBreak", "ShowActivity"};
  for (const auto& [key, name] : UI_MsgEvents()) EXPECT_TRUE(names.insert(name).second) << name;
  for (const auto& [key, name] : MsgEvents()) {
    EXPECT_TRUE(keys.insert(key).second) << key;
    EXPECT_TRUE(names.insert(name).second) << name;
  }
  for (const MsgRoute& route : msgRoutes()) {
    if (!route.eventKey.empty()) {
      EXPECT_FALSE(eventName(MsgEvents(), route.eventKey).empty()) << route.eventKey;
    }
  }
}

TEST(MsgRoutes, HoldsTheHundredAndTwentyRegistrationsInOrder) {
  const std::vector<MsgRoute>& routes = msgRoutes();
  // Stops the test on a wrong size, since the lookups below index up to the last route.
  ASSERT_EQ(routes.size(), 120u);
  // Several rows are neighbours, such as 51 and 52 or 88 and 89, so a route inserted or lost
  // between them shifts the numbers and shows up. The empty key in row 4 marks a handler that
  // publishes no event.
  struct Row {
    std::size_t number;
    const char* message;
    const char* handler;
    const char* key;
  } rows[] = {
      {1, "Client2ProxyAckMoblieLogin", "onMoblieLoginAck", "MoblieLoginAck"},
      {4, "Client2ProxyAckLogout", "onClientLogout", ""},
      {17, "Client2ProxyPushPayNotiy", "onPushPayNotify", "PushPayNotify"},
      {35, "Client2ProxyAckRazorPayOrderID", "onRazorPayOrderIDAck", "RazorPayOrderIDAck"},
      {51, "Client2ProxyAckSwitchTable", "onPushSwitchTableAck", "SwitchTableAck"},
      {52, "TeenPattiSrvToDeskPushAssetInfo", "onTeenPattiSrvToDeskPushAssetInfo",
       "TeenPattiSrvToDeskPushAssetInfo"},
      {78, "DeskToGamSrvAckEmoji", "onDeskToGamSrvAckEmoji", "DeskToGamSrvAckEmoji"},
      {79, "Desk2TreasureSrvCurrentParticipationAck", "onCurrentParticipationAck", "CurrentParticipationAck"},
      {88, "Desk2TreasureSrvPushCurrentHeadInfo", "onPushCurrentHeadInfo", "PushCurrentHeadInfo"},
      {89, "Client2ProxyAckIsPay", "onIsPayAck", "IsPayAck"},
      {101, "Client2ProxyAckGetMailContent", "onGetMailContentAck", "GetMailContentAck"},
      {102, "Client2ProxyAckGetMailNeedUpdate", "onGetMailupdate", "GetMailupdate"},
      {103, "BigBattleSrvToDeskPushAssetInfo", "onPushBigBattleAssetInfo", "PushBigBattleAssetInfo"},
      {120, "Desk2PokerWarSrvPushLuckyStar", "onPushPokerWarLuckyStar", "PushPokerWarLuckyStar"},
  };
  for (const Row& r : rows) {
    // Row numbers start at 1, so number 4 reads index 3.
    const MsgRoute& route = routes[r.number - 1];
    EXPECT_EQ(route.message, r.message) << r.number;
    EXPECT_EQ(route.handler, r.handler) << r.number;
    EXPECT_EQ(route.eventKey, r.key) << r.number;
  }
}

// Messages are matched and sent by ID, so a name without one could be neither received nor queued.
TEST(MsgRoutes, EveryRoutedAndSentMessageHasAnId) {
  for (const MsgRoute& route : msgRoutes()) EXPECT_TRUE(findMsgId(route.message)) << route.message;
  for (const MsgSender& sender : msgSenders()) EXPECT_TRUE(findMsgId(sender.message)) << sender.message;
}

}  // namespace
}  // namespace felt
