/*
 * Plays rounds of betting against the times its owner passes in. enter seats the player, describes
 * the desk and opens a round; bet takes stakes while betting is on, and tick moves betting to
 * dealing, dealing to result and result to a new round as stateEnds_ passes. The hands are drawn
 * on entering dealing but paid on entering result, so winner_ and winKind_ carry the outcome
 * between the two.
 */
#include "devserver/poker_war_table.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "devserver/teen_patti_hand.h"

namespace felt::devserver {

namespace {

// The constructor starts with 12 entries, so the ninth result is the first to push an old one out
// (12 + 9 = 21).
constexpr std::size_t kTrendLength = 20;

}  // namespace

PokerWarTable::PokerWarTable(BattleTiming timing, std::uint32_t seed) : timing_(timing), random_(seed) {
  // About one entry in nine is a tie. The same generator later serves the others' bets and the
  // shoe, so another count here changes the rounds a given seed produces.
  for (std::size_t i = 0; i < 12; ++i)
    trend_.push_back(random_() % 9 == 0 ? kTie : static_cast<std::int32_t>(1 + random_() % 2));
}

TablePush PokerWarTable::playingInfo(double now) const {
  Value body = Value::table();
  body.set("State", static_cast<std::int64_t>(state_));
  // Rounds up, so 4.2 s left shows 5; the 1e-6 stops float noise from turning an exact 5 into 6,
  // and a clock past its end shows 0.
  body.set("Seconds", static_cast<std::int64_t>(std::max(0.0, std::ceil(stateEnds_ - now - 1e-6))));
  body.set("RoundNo", static_cast<std::int64_t>(roundNo_));
  body.set("RedTotal", bets_.total(Red));
  body.set("BlackTotal", bets_.total(Black));
  body.set("LuckyTotal", bets_.total(Lucky));
  return {"Desk2PokerWarSrvPushPlayingInfo", body};
}

std::vector<TablePush> PokerWarTable::enter(double now, std::int64_t gold) {
  seated_ = true;
  std::vector<TablePush> out;
  Value asset = Value::table();
  asset.set("Gold", gold);
  out.push_back({"PokerWarSrvToDeskPushAssetInfo", asset});
  Value desk = Value::table();
  desk.set("DeskNo", 1);
  // The round opens further down, in startRound, so its state and number are given ahead of time
  // here.
  desk.set("State", static_cast<std::int64_t>(Betting));
  desk.set("Seconds", static_cast<std::int64_t>(std::lround(timing_.betting)));
  desk.set("Trend", list(trend_));
  desk.set("Chips", list(BattleBets::kChips));
  desk.set("RoundNo", static_cast<std::int64_t>(roundNo_ + 1));
  desk.set("LuckyOdds", list(std::vector<std::int64_t>(std::begin(kLuckyOdds) + 1, std::end(kLuckyOdds))));
  out.push_back({"PokerWarSrvToDeskPushDeskInfo", desk});
  startRound(now, out);
  return out;
}

void PokerWarTable::leave() {
  seated_ = false;
}

void PokerWarTable::startRound(double now, std::vector<TablePush>& out) {
  ++roundNo_;
  state_ = Betting;
  stateEnds_ = now + timing_.betting;
  nextTick_ = now + 1.0;
  bets_.clear();
  out.push_back(playingInfo(now));
}

Value PokerWarTable::bet(std::int32_t area, std::int64_t amount, std::int64_t& gold) {
  return bets_.place(seated_ && state_ == Betting, area, amount, gold);
}

std::vector<TablePush> PokerWarTable::tick(double now, std::int64_t& gold) {
  std::vector<TablePush> out;
  if (!seated_) return out;
  // nextTick_ steps from its planned time, not from now, so a late call does not shift the bets
  // after it.
  if (state_ == Betting && now < stateEnds_ && now >= nextTick_) {
    // The other players' bets arrive while the clock runs.
    nextTick_ += 1.0;
    bets_.othersBet(random_, Lucky);
    out.push_back(playingInfo(now));
    return out;
  }
  if (now < stateEnds_) return out;
  if (state_ == Betting) {
    state_ = Dealing;
    stateEnds_ = now + timing_.dealing;
    out.push_back(playingInfo(now));
    Shoe shoe(scripted_, random_);
    std::array<Card, 3> red{}, black{};
    for (Card& c : red) c = shoe.draw();
    for (Card& c : black) c = shoe.draw();
    const TeenPattiHand r = rankTeenPatti(red), b = rankTeenPatti(black);
    winner_ = r > b ? Red : b > r ? Black : kTie;
    winKind_ = (winner_ == Black ? b : r).kind;
    Value cards = Value::table();
    cards.set("RedCards", list(red));
    cards.set("BlackCards", list(black));
    cards.set("RedKind", static_cast<std::int64_t>(r.kind));
    cards.set("BlackKind", static_cast<std::int64_t>(b.kind));
    out.push_back({"Desk2PokerWarSrvPushGameCard", cards});
  } else if (state_ == Dealing) {
    state_ = Result;
    stateEnds_ = now + timing_.result;
    // A winning side gets back twice its stake, so 100 on red returns 200; a tie returns both
    // stakes as they were.
    std::int64_t win = winner_ == kTie ? bets_.player(Red) + bets_.player(Black) : bets_.player(winner_) * 2;
    // The clamp keeps the index inside the table. Kind 2 has odds 1, so 100 on lucky returns 100 *
    // 2 = 200; odds of 0 return nothing.
    const std::int64_t odds = kLuckyOdds[std::clamp(winKind_, 1, 6)];
    if (odds > 0) win += bets_.player(Lucky) * (odds + 1);
    gold += win;
    Value result = Value::table();
    result.set("Winner", static_cast<std::int64_t>(winner_));
    result.set("WinGold", win);
    result.set("NewGold", gold);
    result.set("RoundNo", static_cast<std::int64_t>(roundNo_));
    result.set("WinKind", static_cast<std::int64_t>(winKind_));
    out.push_back({"Desk2PokerWarSrvPushGameResult", result});
    trend_.push_back(winner_);
    while (trend_.size() > kTrendLength) trend_.pop_front();
    Value trend = Value::table();
    trend.set("Trend", list(trend_));
    out.push_back({"Desk2PokerWarSrvPushTrend", trend});
    out.push_back(playingInfo(now));
  } else {
    startRound(now, out);
  }
  return out;
}

}  // namespace felt::devserver
