/*
 * Holds the fixed data the session layer looks up: texts for server result codes and client tips
 * in English and Hindi, and the names that tie server messages to handlers and events. Each table
 * is a function-local static, built on the first call and handed out by const reference, so
 * callers share one copy and no table depends on the start-up order of other files. The route list
 * is also the source for MsgEvents, which turns each route with an event key into a lookup row.
 */
#include "session/net_tables.h"

#include "session/net_senders.h"

namespace felt {

// Position is the only link between a code and its text, so inserting or removing one in the
// middle shifts every later code. Codes 20, 42 and 43 have just their own number as text, which
// holds their places.
const ErrorCodeTable& ErrorCode_En() {
  // The seventh text is two adjacent literals that are joined into one. The split is needed
  // because a \x escape takes in all hex digits that follow it, and the b of "buy" is one. A comma
  // between them would make 45 entries, which the array rejects; one entry too few would compile
  // and leave an empty text at the end.
  static const ErrorCodeTable table{
      "system error",
      "User is already online",
      "User has not logged in",
      "Invalid client request",
      "No location",
      "Location information",
      "No enough chips\xEF\xBC\x8C"
      "buy chips",
      "Already in the game",
      "No product",
      "Game does not exist",
      "Game server does not exist",
      "Table does not exist",
      "Table number already exists",
      "Incorrect seat number",
      "Failed to create table",
      "Invalid password",
      "The client's unique identifier is empty",
      "User does not exist",
      "User in game",
      "E020",
      "Seat number has been used",
      "Verification code error!",
      "Automatically recharge chips to enter and carry",
      "Automatic table change",
      "TOKEN expired",
      "No enough chips!",
      "Withdrawal restrictions",
      "Request failed",
      "Client mark error",
      "Your account has been locked!",
      "Invalid nickname length",
      "用户不存在",
      "Name occupied,fill in again please",
      "Invalid invitation code",
      "Token is invalid.35",
      "Token is invalid.36",
      "Account has been banned, please contact customer service",
      "IP Limited",
      "Successful invitation code binding",
      "Withdrawal failed: 40",
      "Sorry you didn't get the lottery ticket. Move on to the next turn!",
      "E042",
      "E043",
      "You have reached the betting limit",
  };
  return table;
}

// Hindi texts for the same 44 codes, in the same order as ErrorCode_En, since errorCodeText
// applies one index rule to whichever table it gets. Code 25, the value of TokenExpireId, is the
// expired-token text in both.
const ErrorCodeTable& ErrorCode_Ind() {
  static const ErrorCodeTable table{
      "सिस्टम त्रुटि",
      "उपयोगकर्ता पहले से ऑनलाइन है",
      "उपयोगकर्ता ने लॉग इन नहीं किया है",
      "अमान्य क्लाइंट अनुरोध",
      "कोई स्थान नहीं",
      "स्थान की जानकारी",
      "पर्याप्त चिप्स नहीं हैं\xEF\xBC\x8C"
      "चिप्स खरीदें",
      "पहले से खेल में हैं",
      "कोई उत्पाद नहीं",
      "खेल मौजूद नहीं है",
      "खेल सर्वर मौजूद नहीं है",
      "टेबल मौजूद नहीं है",
      "टेबल नंबर पहले से मौजूद है",
      "गलत सीट नंबर",
      "टेबल बनाने में विफल",
      "अमान्य पासवर्ड",
      "क्लाइंट का विशिष्ट पहचानकर्ता खाली है",
      "उपयोगकर्ता मौजूद नहीं है",
      "उपयोगकर्ता खेल में है",
      "E020",
      "सीट नंबर पहले से उपयोग में है",
      "सत्यापन कोड गलत है!",
      "प्रवेश और साथ रखने के लिए चिप्स अपने आप रिचार्ज करें",
      "टेबल अपने आप बदली गई",
      "TOKEN की अवधि समाप्त हो गई",
      "पर्याप्त चिप्स नहीं हैं!",
      "निकासी पर प्रतिबंध",
      "अनुरोध विफल रहा",
      "क्लाइंट चिह्न त्रुटि",
      "आपका खाता लॉक कर दिया गया है!",
      "उपनाम की लंबाई अमान्य है",
      "उपयोगकर्ता मौजूद नहीं है",
      "नाम पहले से लिया गया है, कृपया फिर से भरें",
      "अमान्य आमंत्रण कोड",
      "टोकन अमान्य है.35",
      "टोकन अमान्य है.36",
      "खाता प्रतिबंधित कर दिया गया है, कृपया ग्राहक सेवा से संपर्क करें",
      "IP सीमित",
      "आमंत्रण कोड सफलतापूर्वक जोड़ा गया",
      "निकासी विफल: 40",
      "क्षमा करें, आपको लॉटरी टिकट नहीं मिला। अगली बारी में आगे बढ़ें!",
      "E042",
      "E043",
      "आप दांव की सीमा तक पहुँच गए हैं",
  };
  return table;
}

std::optional<std::string> errorCodeText(const ErrorCodeTable& table, std::int64_t code) {
  // The range is checked on the signed value before the cast to an index, as a zero or negative
  // code would turn into a huge one. With 44 entries, code 44 reads index 43, while 0 and 45 give
  // nullopt.
  if (code < 1 || code > static_cast<std::int64_t>(table.size())) return std::nullopt;
  return std::string(table[static_cast<std::size_t>(code - 1)]);
}

// Rows are found by name through tipText, so their order is free, unlike that of the result codes.
// A new tip needs a row under the same name in TipInfo_Ind too, or a lookup there gives an empty
// text.
const StringTable& TipInfo_En() {
  static const StringTable table{
      {"ConServerFail", "Failed to connect to the server, please try again."},
      {"ConnectFailCheckNet", "Connection failed, please check your network."},
      {"ConnectTimeoutRetry", "The connection timed out, please try again."},
      {"ServerMaintenance", "The server is under maintenance, please try again later."},
      {"ReturningGame", "Returning to the game..."},
      {"IllegalUser", "Your account is not allowed to play."},
      {"ChangeDevice", "Your account has logged in on another device."},
      {"CopyTextAlready", "Copied to the clipboard."},
      {"NeedCameraOpen", "Please allow camera access in the settings."},
      {"NeedWriteFile", "Please allow storage access in the settings."},
      {"ShareSuc", "Shared successfully."},
      {"ShareCancel", "Sharing was cancelled."},
      {"ShareError", "Sharing failed."},
  };
  return table;
}

const StringTable& TipInfo_Ind() {
  static const StringTable table{
      {"ConServerFail", "सर्वर से कनेक्ट नहीं हो सका, कृपया फिर से प्रयास करें।"},
      {"ConnectFailCheckNet", "कनेक्शन विफल रहा, कृपया अपना नेटवर्क जाँचें।"},
      {"ConnectTimeoutRetry", "कनेक्शन का समय समाप्त हो गया, कृपया फिर से प्रयास करें।"},
      {"ServerMaintenance", "सर्वर का रखरखाव चल रहा है, कृपया बाद में प्रयास करें।"},
      {"ReturningGame", "खेल में वापस आ रहे हैं..."},
      {"IllegalUser", "आपके खाते को खेलने की अनुमति नहीं है।"},
      {"ChangeDevice", "आपके खाते से किसी दूसरे डिवाइस पर लॉग इन किया गया है।"},
      {"CopyTextAlready", "क्लिपबोर्ड पर कॉपी किया गया।"},
      {"NeedCameraOpen", "कृपया सेटिंग्स में कैमरे की अनुमति दें।"},
      {"NeedWriteFile", "कृपया सेटिंग्स में स्टोरेज की अनुमति दें।"},
      {"ShareSuc", "सफलतापूर्वक साझा किया गया।"},
      {"ShareCancel", "साझा करना रद्द किया गया।"},
      {"ShareError", "साझा करना विफल रहा।"},
  };
  return table;
}

// Walks the rows in order and returns the first whose key matches exactly, case included.
// eventName relies on it too, so a change here also alters how event names are found.
std::string tipText(const StringTable& table, std::string_view name) {
  for (const auto& [key, text] : table) {
    if (key == name) return std::string(text);
  }
  return {};
}

namespace {

// Stems of the account-extras answers, whose message, key and handler are
// all made from the stem.
constexpr std::string_view kAccountStems[] = {"IsPay",
                                              "GetKyc",
                                              "CheckKycInfo",
                                              "CheckSms",
                                              "GetPayRecord",
                                              "PidPlayerCount",
                                              "DaliyCheckInConfig",
                                              "DaliyCheckIn",
                                              "GetCumulativeDays",
                                              "Payment",
                                              "GetMailCount",
                                              "GetMailList",
                                              "GetMailContent"};

// Table messages whose event key is the message name itself.
constexpr std::string_view kNamedTableMessages[] = {
    "TeenPattiSrvToDeskPushAssetInfo",
    "Desk2TeenPattiSrvWaitForCharge",
    "TeenPattiSrvToDeskPushStartGame",
    "TeenPattiSrvToDeskPushCommandTips",
    "DeskToTeenPattiSrvPlayerCommandAck",
    "DeskToTeenPattiSrvPushCompareResult",
    "Desk2TeenPattiSrvPushGameResult",
    "Desk2TeenPattiSrvPushPlayingInfo",
    "TeenPattiSrvToDeskPushDeskInfo",
    "RummySrvToDeskPushPlayingInfo",
    "RummySrvToDeskPushStartGame",
    "RummySrvToDeskPushDealCard",
    "RummySrvToDeskPushPublicCard",
    "RummySrvToDeskPushMagicCard",
    "DeskToRummySrvPlayerCommandAck",
    "RummySrvToDeskPushGameResult",
    "RummySrvToDeskPushAssetInfo",
    "RummyPoolSrvToDeskPushAssetInfo",
    "RummyPoolSrvToDeskPushRuleInfo",
    "RummyPoolSrvToDeskPushRoundInfo",
    "RummyPoolSrvToDeskPushPlayerGameEnd",
    "RummyDealesSrvToDeskPushDealerCard",
    "RummyDealesSrvToDeskPushGameResult",
    "RummyDealesSrvToDeskPushMaxPlayerCnt",
    "RummyDealesSrvToDeskPushGameEnd",
    "RummySrvToDeskPushShuffleCards",
    "DeskToGamSrvAckEmoji",
};

constexpr std::string_view kTreasureKeys[] = {"CurrentParticipationAck", "PlayerParticipationAck",
                                              "PastRecordsAck",          "TickNumberAck",
                                              "QueryLotteryAck",         "ByTicketAck",
                                              "PushResultTimeout",       "PushResult",
                                              "PushProductList",         "PushCurrentHeadInfo"};

// Puts the routes together in six groups: 51 written out, 27 named table messages, 10 treasure
// keys, 13 account stems, one mail route and 18 battle pairs, 120 in all. The order of the blocks
// is the registration order, so moving one changes it.
std::vector<MsgRoute> buildRoutes() {
  // These rows are spelled out because no single rule derives handler and key from the message:
  // Client2ProxyAckLogin goes to onClientLogin but publishes under LoginServerAck. The logout row
  // has an empty key, which buildMsgEvents tests for.
  std::vector<MsgRoute> routes{
      {"Client2ProxyAckMoblieLogin", "onMoblieLoginAck", "MoblieLoginAck"},
      {"Client2ProxyAckTokenLogin", "onTokenLoginAck", "TokenLoginAck"},
      {"Client2ProxyAckLogin", "onClientLogin", "LoginServerAck"},
      {"Client2ProxyAckLogout", "onClientLogout", ""},
      {"Client2ProxyAckPokerProduct", "onPokerProduct", "PokerGameListAck"},
      {"Client2ProxyAckTeenPattiProduct", "onTeenPattiProduct", "TeenGameListAck"},
      {"Client2ProxyReqAckProductList", "onProductListAck", "ProductListAck"},
      {"Client2ProxyAckEnterGame", "onEnterGame", "EnterRoomAck"},
      {"Client2ProxyAckMobileRegister", "onMobileRegister", "RegisterPhoneAck"},
      {"Client2ProxyAckMobileSmsCode", "onMobileSmsCode", "MobileSMSCodeAck"},
      {"Client2ProxyAckMobileResetPwd", "onMobileResetPwd", "MobileResetPwdAck"},
      {"Client2ProxyAckCheckMobileUsed", "onCheckMobileUsed", "CheckMobileUsed"},
      {"Client2ProxyPushGoldChange", "onPushGoldChange", "PushGoldChangeAck"},
      {"Client2ProxyPushLight", "onPushLight", "PushLight"},
      {"Client2ProxyPushSysMsg", "onPushSysMsg", "PushSysMsg"},
      {"Client2ProxyAckModifyNickName", "onModifyNickName", "ModifyNickName"},
      {"Client2ProxyPushPayNotiy", "onPushPayNotify", "PushPayNotify"},
      {"Client2ProxyAckWithDraw", "onWithDraw", "WithDrawAck"},
      {"Client2ProxyAckGetBalance", "onGetBalance", "GetBalanceAck"},
      {"Client2ProxyAckWithDrawRecord", "onWithDrawRecord", "WithDrawRecordAck"},
      {"Client2ProxyAckGetToken", "onGetToken", "GetTokenAck"},
      {"Client2ProxyPushModityHead", "onPushModityHead", "PushModityHead"},
      {"Client2ProxyKickOutUser", "onKickOutUser", "KickOutUser"},
      {"Client2ProxyUserBreak", "onUserBreak", "UserBreak"},
      {"Client2ProxyUserResume", "onUserResume", "UserResume"},
      {"Client2ProxyAckRebateRecord", "onRebateRecord", "RebateRecordAck"},
      {"Client2ProxyAckSetAgent", "onSetAgent", "SetAgentAck"},
      {"Client2ProxyPushSysMain", "onPushSysMain", "PushSysMain"},
      {"Client2ProxyAckRebateInfo", "onRebateInfo", "RebateInfoAck"},
      {"Client2ProxyAckTime", "onTimeAck", "TimeAck"},
      {"Client2ProxyPushInGame", "onPushInGame", "PushInGame"},
      {"Client2ProxyTransWebMsg", "onTransWebMsg", "TransWebMsg"},
      {"Client2ProxyAckGetGameCount", "onGetGameCount", "GetGameCountAck"},
      {"Client2ProxyAckRazorPayKey", "onRazorPayKeyAck", "RazorPayKeyAck"},
      {"Client2ProxyAckRazorPayOrderID", "onRazorPayOrderIDAck", "RazorPayOrderIDAck"},
      {"GameSrvToDeskPushStateMachine", "onPushStateMachine", "PushStateMachine"},
      {"Client2ProxyAckLeaveGame", "onLeaveGameAck", "LeaveGameAck"},
      {"Client2ProxyAckPlayerArrive", "onPlayerArriveAck", "PlayerArriveAck"},
      {"Client2ProxyAckPlayerSitDown", "onPlayerSitDownAck", "PlayerSitDownAck"},
      {"Client2ProxyAckPlayerStandUp", "onPlayerStandUpAck", "PlayerStandUpAck"},
      {"GameSrvToDeskPushTimer", "onPushTimerAck", "PushTimerAck"},
      {"GameSrvToDeskPushStartGame", "onPushStartGameAck", "PushStartGameAck"},
      {"GameSrvToDeskPushCommand", "onPushCommandAck", "PushCommandAck"},
      {"DeskToGameSrvPlayerCommandAck", "onPlayerCommandAck", "PlayerCommandAck"},
      {"GameSrvToDeskPushDealCard", "onPushDealCardAck", "PushDealCardAck"},
      {"GameSrvToDeskPushPlayingInfo", "onPushPlayingInfoAck", "PushPlayingInfoAck"},
      {"DeskToGameSrvPlayerShowCardAck", "onPlayerShowCardAck", "PlayerShowCardAck"},
      {"GameSrvToDeskPushGameResult", "onPushGameResultAck", "PushGameResultAck"},
      {"GameSrvToDeskPushKickPlayer", "onPushKickPlayerAck", "PushKickPlayerAck"},
      {"PokerSrvToDeskPushAssetInfo", "onPushAseetInfo", "PushAseetInfo"},
      {"Client2ProxyAckSwitchTable", "onPushSwitchTableAck", "SwitchTableAck"},
  };
  for (std::string_view name : kNamedTableMessages) {
    // RummySrvToDeskPushStartGame, for instance, gets the handler onRummySrvToDeskPushStartGame.
    // Keeping the whole name in the key sets it apart from messages with the same ending, such as
    // TeenPattiSrvToDeskPushStartGame.
    routes.push_back({std::string(name), "on" + std::string(name), std::string(name)});
  }
  for (std::string_view key : kTreasureKeys) {
    // ByTicketAck becomes the message Desk2TreasureSrvByTicketAck, the handler onByTicketAck and
    // the key ByTicketAck.
    routes.push_back({"Desk2TreasureSrv" + std::string(key), "on" + std::string(key), std::string(key)});
  }
  for (std::string_view stem : kAccountStems) {
    // Ack stands before the stem in the message but after it in the key and the handler: IsPay
    // gives Client2ProxyAckIsPay, onIsPayAck and IsPayAck.
    std::string key = std::string(stem) + "Ack";
    routes.push_back({"Client2ProxyAck" + std::string(stem), "on" + key, key});
  }
  // Kept out of the stems because its key has no Ack at the end and differs from the ending of the
  // message.
  routes.push_back({"Client2ProxyAckGetMailNeedUpdate", "onGetMailupdate", "GetMailupdate"});
  // Message and key are given in pairs because the message names follow no single pattern: some
  // start with the game, others with Desk2 or Client2. Only the handler is derived, so
  // Client2BattleSrvAckBet with the key BigBattleBetAck gets onBigBattleBetAck.
  const std::pair<std::string_view, std::string_view> battle[] = {
      {"BigBattleSrvToDeskPushAssetInfo", "PushBigBattleAssetInfo"},
      {"BigBattleSrvToDeskPushDeskInfo", "PushBigBattleDeskInfo"},
      {"Desk2BigBattleSrvPushPlayingInfo", "PushBigBattlePlayingInfo"},
      {"Client2BattleSrvAckBet", "BigBattleBetAck"},
      {"Desk2BigBattleSrvPushGameCard", "PushBigBattleGameCard"},
      {"Desk2BigBattleSrvPushGameResult", "PushBigBattleGameResult"},
      {"Desk2BigBattleSrvPushRandPlayer", "PushBigBattleRandPlayer"},
      {"Desk2BigBattleSrvPushTrend", "PushBigBattleTrend"},
      {"Desk2BigBattleSrvPushLuckyStar", "PushBigBattleLuckyStar"},
      {"PokerWarSrvToDeskPushAssetInfo", "PushPokerWarAssetInfo"},
      {"PokerWarSrvToDeskPushDeskInfo", "PushPokerWarDeskInfo"},
      {"Desk2PokerWarSrvPushPlayingInfo", "PushPokerWarPlayingInfo"},
      {"Client2PokerWarSrvAckBet", "PokerWarSrvBetAck"},
      {"Desk2PokerWarSrvPushGameCard", "PushPokerWarGameCard"},
      {"Desk2PokerWarSrvPushGameResult", "PushPokerWarGameResult"},
      {"Desk2PokerWarSrvPushRandPlayer", "PushPokerWarRandPlayer"},
      {"Desk2PokerWarSrvPushTrend", "PushPokerWarTrend"},
      {"Desk2PokerWarSrvPushLuckyStar", "PushPokerWarLuckyStar"},
  };
  for (const auto& [message, key] : battle) {
    routes.push_back({std::string(message), "on" + std::string(key), std::string(key)});
  }
  return routes;
}

// Keys whose event names are fixed; every other key publishes under the name
// of the message its handler forwards, which keeps all names distinct.
StringTable buildMsgEvents() {
  // The logout route has no event key and adds no row below, so its event name is set here;
  // SF_ApkUpgradeProgress belongs to no route. Both come first, and as a lookup takes the first
  // match, a route using one of these keys would be hidden behind them.
  StringTable table{
      {"SF_ApkUpgradeProgress", "SF_ApkUpgradeProgress"},
      {"LogoutServerAck", "Client2ProxyAckLogout"},
  };
  // Goes through msgRoutes() and not buildRoutes(), so the strings read here belong to the static
  // list, which stays in place after this function returns.
  for (const MsgRoute& route : msgRoutes()) {
    // The route's key becomes the first part of the row, so LoginServerAck finds
    // Client2ProxyAckLogin. Of the 120 routes 119 pass this test, which makes 121 rows with the
    // two above.
    if (!route.eventKey.empty()) table.emplace_back(route.eventKey, route.message);
  }
  return table;
}

}  // namespace

const std::vector<MsgRoute>& msgRoutes() {
  // Threads that arrive during the first call wait until the list is built. buildRoutes must not
  // call msgRoutes or MsgEvents, as that would enter this initialisation again while it is still
  // running, which is undefined behaviour.
  static const std::vector<MsgRoute> routes = buildRoutes();
  return routes;
}

const StringTable& MsgEvents() {
  static const StringTable table = buildMsgEvents();
  return table;
}

// Each value is its key with UI_ in front, but the keys only partly overlap with those of
// MsgEvents. PushSysMsg is in both; PushGoldChange is only here, since the route for that message
// uses PushGoldChangeAck; ChangeIpMsg has no route at all.
const StringTable& UI_MsgEvents() {
  static const StringTable table{
      {"PushSysMsg", "UI_PushSysMsg"},         {"PushGoldChange", "UI_PushGoldChange"},
      {"PushModityHead", "UI_PushModityHead"}, {"PushSysMain", "UI_PushSysMain"},
      {"RebateInfoAck", "UI_RebateInfoAck"},   {"TransWebMsg", "UI_TransWebMsg"},
      {"ChangeIpMsg", "UI_ChangeIpMsg"},       {"WithdrawTransWebMsg", "UI_WithdrawTransWebMsg"},
      {"GetBalanceAck", "UI_GetBalanceAck"},   {"SignInRedPot", "UI_SignInRedPot"},
      {"ShowSignInView", "UI_ShowSignInView"}, {"RefreshGold", "UI_RefreshGold"},
  };
  return table;
}

// The table decides the kind of name: PushSysMsg gives Client2ProxyPushSysMsg from MsgEvents and
// UI_PushSysMsg from UI_MsgEvents. A misspelt key raises no error, so callers have to expect an
// empty name.
std::string eventName(const StringTable& table, std::string_view key) {
  return tipText(table, key);
}

const std::vector<MsgSender>& msgSenders() {
// FELT_NET_SENDERS applies this macro to its entries. #name turns the sender's identifier into
// text, and the comma at the end lets the rows stand side by side in the initialiser. The macro is
// undefined again below because function scope means nothing to the preprocessor.
#define FELT_SENDER_ROW(name, message) {#name, message},
  // MsgSender holds string views, so each message in the list must live as long as this vector; a
  // string literal does.
  static const std::vector<MsgSender> senders{FELT_NET_SENDERS(FELT_SENDER_ROW)};
#undef FELT_SENDER_ROW
  return senders;
}

}  // namespace felt
