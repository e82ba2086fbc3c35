/*
 * Runs a betting game as a clocked cycle of three states: betting, dealing, result, and back to
 * betting. Entering starts a round at once; after that the owner has to call tick regularly, and
 * each call sends at most one betting update or makes one state change. The winner is drawn when
 * dealing begins and kept until the result, where the stakes held in the bets object are paid into
 * the caller's gold. Nothing moves while the player is away.
 */
#include "devserver/dragon_tiger_table.h"

#include <algorithm>
#include <cmath>

namespace felt::devserver {

namespace {

constexpr std::size_t kTrendLength = 20;

}  // namespace

DragonTigerTable::DragonTigerTable(Timing timing, std::uint32_t seed) : timing_(timing), random_(seed) {
  // A table that has been running a while has a history.
  for (std::size_t i = 0; i < 12; ++i) {
    // About one round in five is a tie; the others fall evenly on 1 (Dragon) and 2 (Tiger).
    const std::int32_t winner =
        random_() % 5 == 0 ? std::int32_t{Tie} : static_cast<std::int32_t>(1 + random_() % 2);
    trend_.push_back(winner);
  }
}

std::int32_t DragonTigerTable::secondsLeft(double now) const {
  // Rounds up, so 14.2 seconds left shows as 15. The small subtraction keeps a floating-point
  // excess, such as 15.0000000001, from showing as 16, and a deadline already past gives 0.
  return static_cast<std::int32_t>(std::max(0.0, std::ceil(stateEnds_ - now - 1e-6)));
}

Value DragonTigerTable::playingInfo() const {
  Value body = Value::table();
  body.set("State", static_cast<std::int64_t>(state_));
  body.set("RoundNo", static_cast<std::int64_t>(roundNo_));
  body.set("DragonTotal", bets_.total(Dragon));
  body.set("TigerTotal", bets_.total(Tiger));
  body.set("TieTotal", bets_.total(Tie));
  return body;
}

std::vector<TablePush> DragonTigerTable::enter(double now, std::int64_t userId, std::int64_t gold) {
  seated_ = true;
  std::vector<TablePush> out;
  Value asset = Value::table();
  asset.set("UserID", userId);
  asset.set("Gold", gold);
  out.push_back({"BigBattleSrvToDeskPushAssetInfo", asset});
  Value desk = Value::table();
  desk.set("DeskNo", 1);
  desk.set("State", static_cast<std::int64_t>(Betting));
  desk.set("Seconds", static_cast<std::int64_t>(std::lround(timing_.betting)));
  desk.set("Trend", list(trend_));
  desk.set("Chips", list(BattleBets::kChips));
  // startRound raises the number just below, so the desk message names the round that is about to
  // begin.
  desk.set("RoundNo", static_cast<std::int64_t>(roundNo_ + 1));
  out.push_back({"BigBattleSrvToDeskPushDeskInfo", desk});
  startRound(now, out);
  return out;
}

void DragonTigerTable::leave() {
  seated_ = false;
}

void DragonTigerTable::startRound(double now, std::vector<TablePush>& out) {
  ++roundNo_;
  state_ = Betting;
  stateEnds_ = now + timing_.betting;
  nextTick_ = now + 1.0;
  bets_.clear();
  Value info = playingInfo();
  info.set("Seconds", static_cast<std::int64_t>(secondsLeft(now)));
  out.push_back({"Desk2BigBattleSrvPushPlayingInfo", info});
}

Value DragonTigerTable::bet(std::int32_t area, std::int64_t amount, std::int64_t& gold) {
  return bets_.place(seated_ && state_ == Betting, area, amount, gold);
}

std::vector<TablePush> DragonTigerTable::tick(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  if (!seated_) return out;
  if (state_ == Betting && now < stateEnds_ && now >= nextTick_) {
    // The other players' bets arrive while the clock runs.
    nextTick_ += 1.0;
    bets_.othersBet(random_, Tie);
    Value info = playingInfo();
    info.set("Seconds", static_cast<std::int64_t>(secondsLeft(now)));
    out.push_back({"Desk2BigBattleSrvPushPlayingInfo", info});
    return out;
  }
  if (now < stateEnds_) return out;
  if (state_ == Betting) {
    state_ = Dealing;
    stateEnds_ = now + timing_.dealing;
    Value info = playingInfo();
    info.set("Seconds", static_cast<std::int64_t>(secondsLeft(now)));
    out.push_back({"Desk2BigBattleSrvPushPlayingInfo", info});
    const std::int64_t dragon = 1 + random_() % 13, tiger = 1 + random_() % 13;
    // The ace counts as 1 and is the lowest rank, the king as 13 the highest. Suits play no part,
    // so equal ranks tie.
    winner_ = dragon > tiger ? Dragon : tiger > dragon ? Tiger : Tie;
    Value cards = Value::table();
    cards.set("DragonRank", dragon);
    cards.set("DragonSuit", static_cast<std::int64_t>(random_() % 4));
    cards.set("TigerRank", tiger);
    cards.set("TigerSuit", static_cast<std::int64_t>(random_() % 4));
    out.push_back({"Desk2BigBattleSrvPushGameCard", cards});
  } else if (state_ == Dealing) {
    state_ = Result;
    stateEnds_ = now + timing_.result;
    // The stake left the gold when the bet was accepted, so it is included here: 100 on the
    // winning side brings 200, and 100 on a tie brings 900. With nothing staked on the winner this
    // is 0.
    const std::int64_t win = winner_ == Tie ? bets_.player(Tie) * 9 : bets_.player(winner_) * 2;
    gold += win;
    Value result = Value::table();
    result.set("Winner", static_cast<std::int64_t>(winner_));
    result.set("WinGold", win);
    result.set("NewGold", gold);
    result.set("RoundNo", static_cast<std::int64_t>(roundNo_));
    out.push_back({"Desk2BigBattleSrvPushGameResult", result});
    trend_.push_back(winner_);
    while (trend_.size() > kTrendLength) trend_.pop_front();
    Value trend = Value::table();
    trend.set("Trend", list(trend_));
    out.push_back({"Desk2BigBattleSrvPushTrend", trend});
    Value info = playingInfo();
    info.set("Seconds", static_cast<std::int64_t>(secondsLeft(now)));
    out.push_back({"Desk2BigBattleSrvPushPlayingInfo", info});
  } else {
    startRound(now, out);
  }
  return out;
}

}  // namespace felt::devserver
