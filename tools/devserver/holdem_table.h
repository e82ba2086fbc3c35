#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "base/value.h"
#include "devserver/cards.h"
#include "devserver/table_push.h"
#include "devserver/teen_patti_table.h"

namespace felt::devserver {

// One no-limit Texas Hold'em table as the dev server plays it, on the card
// table messages every game shares: bots in their seats, the player watching
// until he sits down; blinds, two cards each, betting rounds pre-flop, flop,
// turn and river (fold, check, call, raise, all in), side pots for all-ins,
// and the showdown by the best five of seven cards. A player who misses two
// turns in a row, or cannot pay the big blind, is stood up (a kick); a table
// switch seats him at a fresh table. Bots play by the strength of their
// cards, so a scripted deck gives the same hand every time. Not thread-safe:
// its owner serialises the calls.
class HoldemTable {
 public:
  static constexpr int kGameId = 1003;
  static constexpr std::size_t kSeats = 6;
  enum Stage : std::int32_t { Waiting = 1, PreFlop, Flop, Turn, River, Showdown };
  enum Command : std::int32_t { Fold = 1, Check, Call, Raise, AllIn };
  enum KickReason : std::int32_t { Missed = 1, Broke = 2 };
  static constexpr std::int32_t kInvalid = 4;
  static constexpr std::int32_t kBadSeat = 14;
  static constexpr std::int32_t kSeatTaken = 21;

  struct Blinds {
    std::int64_t small = 10;
    std::int64_t big = 20;
  };
  using Player = TeenPattiTable::Player;

  HoldemTable(Blinds blinds, TurnTiming timing, int bots, std::uint32_t seed);

  // Every hand deals these first: two to each seated player in seat order,
  // then the flop, the turn and the river.
  void setDeck(std::vector<Card> cards) { scripted_ = std::move(cards); }

  // The player comes to the table (standing): who sits where, his chips.
  std::vector<TablePush> enter(const Player& player, double now, std::int64_t gold);
  void leave();
  bool seated() const { return entered_; }

  // Seat 0 takes the first free seat.
  std::vector<TablePush> sitDown(std::int32_t seatNo, double now, std::int64_t& gold);
  std::vector<TablePush> standUp(double now, std::int64_t& gold);
  // `raiseTo` is the bet a raise makes (0: the smallest raise).
  std::vector<TablePush> command(std::int32_t command, std::int64_t raiseTo, double now, std::int64_t& gold);
  // After a hand the player may show his cards to the table.
  std::vector<TablePush> showCards() const;
  std::vector<TablePush> switchTable(double now, std::int64_t& gold);
  std::vector<TablePush> tick(double now, std::int64_t& gold);

 private:
  struct Seat {
    bool taken = false;
    bool bot = true;
    std::int64_t userId = 0;
    std::string name;
    std::string headerUrl;
    std::int64_t chips = 0;
    std::int64_t bet = 0;          // this betting round
    std::int64_t contributed = 0;  // this hand
    bool inHand = false;
    bool folded = false;
    bool allIn = false;
    bool acted = false;
    bool raised = false;  // a bot raises once a betting round
    int missed = 0;
    std::array<Card, 2> cards{};
  };
  enum Phase { Idle, TurnPhase, ResultPhase };

  void seatBots(int count, std::size_t offset);
  void startHand(double now, std::vector<TablePush>& out);
  void beginTurn(std::size_t seat, double now, std::vector<TablePush>& out);
  void next(std::size_t from, double now, std::vector<TablePush>& out);
  void nextStreet(double now, std::vector<TablePush>& out);
  bool act(std::size_t seat, std::int32_t command, std::int64_t raiseTo, std::vector<TablePush>& out);
  void botPlay(std::size_t seat, std::vector<TablePush>& out);
  void showdown(double now, std::vector<TablePush>& out);
  void finish(const std::vector<std::int64_t>& won, bool shown, double now, std::vector<TablePush>& out);
  void kick(std::size_t seat, KickReason reason, std::vector<TablePush>& out);
  void pay(std::size_t seat, std::int64_t amount);

  std::vector<std::int32_t> commands(std::size_t seat) const;
  std::size_t nextSeat(std::size_t from, const std::function<bool(const Seat&)>& wanted) const;
  std::size_t count(const std::function<bool(const Seat&)>& wanted) const;
  std::int64_t pot() const;
  int playerSeat() const;
  Value seatValue(std::size_t i, bool withCards) const;
  Value seatList(bool withCards) const;
  Value board() const;
  TablePush arrive() const;
  void pushPlaying(std::size_t seat, std::int32_t command, std::int64_t gold,
                   std::vector<TablePush>& out) const;

  Blinds blinds_;
  TurnTiming timing_;
  std::mt19937 random_;
  int bots_;
  std::vector<Card> scripted_;
  std::array<Seat, kSeats> seats_{};
  Player player_;
  bool entered_ = false;
  Phase phase_ = Idle;
  Stage stage_ = Waiting;
  double phaseEnds_ = 0;
  std::size_t turn_ = 0;
  std::size_t dealer_ = kSeats - 1;
  std::int32_t roundNo_ = 0;
  std::int32_t deskNo_ = 1;
  std::int64_t currentBet_ = 0;
  std::int64_t minRaise_ = 0;
  std::vector<Card> board_;
  std::vector<Card> rest_;  // the board still to come
};

}  // namespace felt::devserver
