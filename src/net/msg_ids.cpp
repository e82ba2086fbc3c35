/*
 * Maps message ids to names and back from one fixed table. The table is the single source:
 * msgIdRows exposes it in order, while MsgId and MsgName each build a hash map from it on first
 * use. The find functions search those maps and report a miss as nullopt, and getMsgNameById turns
 * a miss into a placeholder text. A row added to the table therefore reaches each lookup without
 * further changes.
 */
#include "net/msg_ids.h"

#include <array>

namespace felt {

namespace {

// Ids count up from 1000001; a request and its answer take consecutive numbers,
// request first, and pushes take a number of their own in the same sequence.
// The proxy server holds the same numbers, so rows are only ever appended.
constexpr std::array kRows = std::to_array<MsgIdRow>({
    {1000001, "Client2ProxyReqLogin"},
    {1000002, "Client2ProxyAckLogin"},
    {1000003, "Client2SrvHeartBeatReq"},
    {1000004, "Client2SrvHeartBeatAck"},
    {1000005, "Client2ProxyReqLogout"},
    {1000006, "Client2ProxyAckLogout"},
    {1000007, "Client2ProxyReqPokerProduct"},
    {1000008, "Client2ProxyAckPokerProduct"},
    {1000009, "Client2ProxyReqEnterGame"},
    {1000010, "Client2ProxyAckEnterGame"},
    {1000011, "Client2ProxyReqMobileRegister"},
    {1000012, "Client2ProxyAckMobileRegister"},
    {1000013, "Client2ProxyReqMobileSmsCode"},
    {1000014, "Client2ProxyAckMobileSmsCode"},
    {1000015, "Client2ProxyReqMobileResetPwd"},
    {1000016, "Client2ProxyAckMobileResetPwd"},
    {1000017, "Client2ProxyReqLeaveGame"},
    {1000018, "Client2ProxyAckLeaveGame"},
    {1000019, "Client2ProxyAckPlayerArrive"},
    {1000020, "Client2ProxyReqPlayerSitDown"},
    {1000021, "Client2ProxyAckPlayerSitDown"},
    {1000022, "Client2ProxyReqPlayerStandUp"},
    {1000023, "Client2ProxyAckPlayerStandUp"},
    {1000024, "Client2ProxyPushGoldChange"},
    {1000025, "Client2ProxyPushLight"},
    {1000026, "Client2ProxyReqSwitchTable"},
    {1000027, "Client2ProxyAckSwitchTable"},
    {1000028, "Client2ProxyPushPayNotiy"},
    {1000029, "Client2ProxyReqWithDraw"},
    {1000030, "Client2ProxyAckWithDraw"},
    {1000031, "Client2ProxyReqGetToken"},
    {1000032, "Client2ProxyAckGetToken"},
    {1000033, "Client2ProxyReqGetBalance"},
    {1000034, "Client2ProxyAckGetBalance"},
    {1000035, "Client2ProxyReqWithDrawRecord"},
    {1000036, "Client2ProxyAckWithDrawRecord"},
    {1000037, "Client2ProxyKickOutUser"},
    {1000038, "Client2ProxyUserBreak"},
    {1000039, "Client2ProxyUserResume"},
    {1000040, "Client2ProxyAckTeenPattiProduct"},
    {1000041, "Client2ProxyPushSysMsg"},
    {1000042, "Client2ProxyReqCheckMobileUsed"},
    {1000043, "Client2ProxyAckCheckMobileUsed"},
    {1000044, "Client2ProxyReqGetProductList"},
    {1000045, "Client2ProxyReqAckProductList"},
    // Lobby, account, time and payment.
    {1000046, "Client2ProxyReqMoblieLogin"},
    {1000047, "Client2ProxyAckMoblieLogin"},
    {1000048, "Client2ProxyReqTokenLogin"},
    {1000049, "Client2ProxyAckTokenLogin"},
    {1000050, "Client2ProxyReqModifyNickName"},
    {1000051, "Client2ProxyAckModifyNickName"},
    {1000052, "Client2ProxyPushModityHead"},
    {1000053, "Client2ProxyReqRebateRecord"},
    {1000054, "Client2ProxyAckRebateRecord"},
    {1000055, "Client2ProxyReqSetAgent"},
    {1000056, "Client2ProxyAckSetAgent"},
    {1000057, "Client2ProxyPushSysMain"},
    {1000058, "Client2ProxyReqRebateInfo"},
    {1000059, "Client2ProxyAckRebateInfo"},
    {1000060, "Client2ProxyReqTime"},
    {1000061, "Client2ProxyAckTime"},
    {1000062, "Client2ProxyPushInGame"},
    {1000063, "Client2ProxyTransWebMsg"},
    {1000064, "Client2ProxyPushSimulator"},
    {1000065, "Client2ProxyPushLBSInfo"},
    {1000066, "Client2ProxyReqGetGameCount"},
    {1000067, "Client2ProxyAckGetGameCount"},
    {1000068, "Client2ProxyReqRazorPayKey"},
    {1000069, "Client2ProxyAckRazorPayKey"},
    {1000070, "Client2ProxyReqRazorPayOrderID"},
    {1000071, "Client2ProxyAckRazorPayOrderID"},
    // The card table, common to the games.
    {1000072, "GameSrvToDeskPushStateMachine"},
    {1000073, "GameSrvToDeskPushTimer"},
    {1000074, "GameSrvToDeskPushStartGame"},
    {1000075, "GameSrvToDeskPushCommand"},
    {1000076, "DeskToGameSrvPlayerCommandReq"},
    {1000077, "DeskToGameSrvPlayerCommandAck"},
    {1000078, "GameSrvToDeskPushDealCard"},
    {1000079, "GameSrvToDeskPushPlayingInfo"},
    {1000080, "DeskToGameSrvPlayerShowCardReq"},
    {1000081, "DeskToGameSrvPlayerShowCardAck"},
    {1000082, "GameSrvToDeskPushGameResult"},
    {1000083, "GameSrvToDeskPushKickPlayer"},
    {1000084, "PokerSrvToDeskPushAssetInfo"},
    // Teen Patti.
    {1000085, "TeenPattiSrvToDeskPushAssetInfo"},
    {1000086, "Desk2TeenPattiSrvWaitForCharge"},
    {1000087, "TeenPattiSrvToDeskPushStartGame"},
    {1000088, "TeenPattiSrvToDeskPushCommandTips"},
    {1000089, "DeskToTeenPattiSrvPlayerCommandReq"},
    {1000090, "DeskToTeenPattiSrvPlayerCommandAck"},
    {1000091, "DeskToTeenPattiSrvPlayerCompareReq"},
    {1000092, "DeskToTeenPattiSrvPushCompareResult"},
    {1000093, "Desk2TeenPattiSrvPushGameResult"},
    {1000094, "Desk2TeenPattiSrvPushPlayingInfo"},
    {1000095, "TeenPattiSrvToDeskPushDeskInfo"},
    // Rummy, Pool Rummy and Deals Rummy.
    {1000096, "RummySrvToDeskPushPlayingInfo"},
    {1000097, "RummySrvToDeskPushStartGame"},
    {1000098, "RummySrvToDeskPushDealCard"},
    {1000099, "RummySrvToDeskPushPublicCard"},
    {1000100, "RummySrvToDeskPushMagicCard"},
    {1000101, "DeskToRummySrvPlayerCommandReq"},
    {1000102, "DeskToRummySrvPlayerCommandAck"},
    {1000103, "RummySrvToDeskPushGameResult"},
    {1000104, "RummySrvToDeskPushAssetInfo"},
    {1000105, "RummyPoolSrvToDeskPushAssetInfo"},
    {1000106, "RummyPoolSrvToDeskPushRuleInfo"},
    {1000107, "DeskToRummyPoolSrvRoundInfoReq"},
    {1000108, "RummyPoolSrvToDeskPushRoundInfo"},
    {1000109, "RummyPoolSrvToDeskPushPlayerGameEnd"},
    {1000110, "RummyDealesSrvToDeskPushDealerCard"},
    {1000111, "DeskToRummyDealesSrvResultReq"},
    {1000112, "RummyDealesSrvToDeskPushGameResult"},
    {1000113, "RummyDealesSrvToDeskPushMaxPlayerCnt"},
    {1000114, "RummyDealesSrvToDeskGameEndReq"},
    {1000115, "RummyDealesSrvToDeskPushGameEnd"},
    {1000116, "RummySrvToDeskPushShuffleCards"},
    {1000117, "DeskToGamSrvReqEmoji"},
    {1000118, "DeskToGamSrvAckEmoji"},
    // Treasure draw.
    {1000119, "Desk2TreasureSrvCurrentParticipationReq"},
    {1000120, "Desk2TreasureSrvCurrentParticipationAck"},
    {1000121, "Desk2TreasureSrvPlayerParticipationReq"},
    {1000122, "Desk2TreasureSrvPlayerParticipationAck"},
    {1000123, "Desk2TreasureSrvPastRecordsReq"},
    {1000124, "Desk2TreasureSrvPastRecordsAck"},
    {1000125, "Desk2TreasureSrvTickNumberReq"},
    {1000126, "Desk2TreasureSrvTickNumberAck"},
    {1000127, "Desk2TreasureSrvQueryLotteryReq"},
    {1000128, "Desk2TreasureSrvQueryLotteryAck"},
    {1000129, "Desk2TreasureSrvByTicketReq"},
    {1000130, "Desk2TreasureSrvByTicketAck"},
    {1000131, "Desk2TreasureSrvPushResultTimeout"},
    {1000132, "Desk2TreasureSrvPushResult"},
    {1000133, "Desk2TreasureSrvPushProductList"},
    {1000134, "Desk2TreasureSrvPushCurrentHeadInfo"},
    // Account extras, daily sign-in, orders and mail.
    {1000135, "Client2ProxyReqIsPay"},
    {1000136, "Client2ProxyAckIsPay"},
    {1000137, "Client2ProxyReqGetKyc"},
    {1000138, "Client2ProxyAckGetKyc"},
    {1000139, "Client2ProxyReqCheckKycInfo"},
    {1000140, "Client2ProxyAckCheckKycInfo"},
    {1000141, "Client2ProxyReqCheckSms"},
    {1000142, "Client2ProxyAckCheckSms"},
    {1000143, "Client2ProxyReqGetPayRecord"},
    {1000144, "Client2ProxyAckGetPayRecord"},
    {1000145, "Client2ProxyReqPidPlayerCount"},
    {1000146, "Client2ProxyAckPidPlayerCount"},
    {1000147, "Client2ProxyReqDaliyCheckInConfig"},
    {1000148, "Client2ProxyAckDaliyCheckInConfig"},
    {1000149, "Client2ProxyReqDaliyCheckIn"},
    {1000150, "Client2ProxyAckDaliyCheckIn"},
    {1000151, "Client2ProxyReqGetCumulativeDays"},
    {1000152, "Client2ProxyAckGetCumulativeDays"},
    {1000153, "Client2ProxyReqPayment"},
    {1000154, "Client2ProxyAckPayment"},
    {1000155, "Client2ProxyReqGetMailCount"},
    {1000156, "Client2ProxyAckGetMailCount"},
    {1000157, "Client2ProxyReqGetMailList"},
    {1000158, "Client2ProxyAckGetMailList"},
    {1000159, "Client2ProxyReqGetMailContent"},
    {1000160, "Client2ProxyAckGetMailContent"},
    {1000161, "Client2ProxyAckGetMailNeedUpdate"},
    // Dragon Tiger.
    {1000162, "BigBattleSrvToDeskPushAssetInfo"},
    {1000163, "BigBattleSrvToDeskPushDeskInfo"},
    {1000164, "Desk2BigBattleSrvPushPlayingInfo"},
    {1000165, "Client2BattleSrvReqBet"},
    {1000166, "Client2BattleSrvAckBet"},
    {1000167, "Desk2BigBattleSrvPushGameCard"},
    {1000168, "Desk2BigBattleSrvPushGameResult"},
    {1000169, "Desk2BigBattleSrvPushRandPlayer"},
    {1000170, "Desk2BigBattleSrvPushTrend"},
    {1000171, "Desk2BigBattleSrvPushLuckyStar"},
    // Poker War.
    {1000172, "PokerWarSrvToDeskPushAssetInfo"},
    {1000173, "PokerWarSrvToDeskPushDeskInfo"},
    {1000174, "Desk2PokerWarSrvPushPlayingInfo"},
    {1000175, "Client2PokerWarSrvReqBet"},
    {1000176, "Client2PokerWarSrvAckBet"},
    {1000177, "Desk2PokerWarSrvPushGameCard"},
    {1000178, "Desk2PokerWarSrvPushGameResult"},
    {1000179, "Desk2PokerWarSrvPushRandPlayer"},
    {1000180, "Desk2PokerWarSrvPushTrend"},
    {1000181, "Desk2PokerWarSrvPushLuckyStar"},
});

}  // namespace

// The rows in table order, which is ascending by id, from 1000001 to 1000181. Use this for an
// ordered walk, since the hash maps below promise no order. The span owns nothing; it points at a
// constant array that lasts as long as the program, so it can be kept.
std::span<const MsgIdRow> msgIdRows() {
  return kRows;
}

// Name to id. Keys are matched exactly, letter case and spelling included, so a caller must use
// the table's own form: "Client2ProxyReqMoblieLogin" gives 1000046, while the same name spelled
// with "Mobile" is not found.
const std::unordered_map<std::string_view, std::uint32_t>& MsgId() {
  // Built once, on the first call; the language makes other threads wait if they arrive during
  // that step. Afterwards the map is only read, so concurrent lookups need no lock.
  static const auto* table = [] {
    // Allocated and deliberately never deleted, so code that runs while static objects are being
    // destroyed at exit can still look up messages. A plain static map could already be gone by
    // then.
    auto* t = new std::unordered_map<std::string_view, std::uint32_t>();
    // The keys are views and copy no text. That holds because the names are string literals in the
    // table; names built at run time would need owned strings. If a name appeared twice, emplace
    // would keep the first row and ignore the later one without a sign.
    for (const MsgIdRow& row : kRows) t->emplace(row.name, row.id);
    return t;
  }();
  return *table;
}

// Id to name, the reverse of MsgId, with the same single build and the same lifetime. The two maps
// are built independently, each on its own first use, so calling one does not prepare the other.
const std::unordered_map<std::uint32_t, std::string_view>& MsgName() {
  static const auto* table = [] {
    auto* t = new std::unordered_map<std::uint32_t, std::string_view>();
    // A repeated id would keep the name of its first row, while MsgId would still list both names
    // under that id. Ids must stay unique for the two directions to agree.
    for (const MsgIdRow& row : kRows) t->emplace(row.id, row.name);
    return t;
  }();
  return *table;
}

// The form to use for a name that may be unknown. It searches with find and so adds nothing, and a
// miss is nullopt rather than 0, which a caller could take for an id.
std::optional<std::uint32_t> findMsgId(std::string_view name) {
  auto it = MsgId().find(name);
  if (it == MsgId().end()) return std::nullopt;
  return it->second;
}

// The returned view points at the table's own text, so it stays valid after the call and may be
// stored. Id 1000003 gives "Client2SrvHeartBeatReq"; 0 or 1000182 gives nullopt.
std::optional<std::string_view> findMsgName(std::uint32_t id) {
  auto it = MsgName().find(id);
  if (it == MsgName().end()) return std::nullopt;
  return it->second;
}

// For places that need some text whatever the id, such as a log line. "unknownMsg" is not a name
// in the table, so passing it to findMsgId gives nullopt, and all unlisted ids share it. Code that
// must tell a known id from an unknown one should call findMsgName.
std::string_view getMsgNameById(std::uint32_t id) {
  return findMsgName(id).value_or("unknownMsg");
}

}  // namespace felt
