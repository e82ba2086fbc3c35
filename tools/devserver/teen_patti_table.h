#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "base/value.h"
#include "devserver/cards.h"
#include "devserver/table_push.h"

namespace felt::devserver {

// One Teen Patti table as the dev server plays it: the player in seat 1 and
// bots in the others. A round: everyone pays the boot, three cards each,
// turns in seat order (pack, see, chaal or raise, blind or seen, side show
// with the previous seen player, show when two are left), until one player
// is left, a show decides, or the pot reaches its limit and every hand still
// in is shown. Bots play by the strength of their cards, so a scripted deck
// gives the same round every time. Not thread-safe: its owner serialises the
// calls.
class TeenPattiTable {
 public:
  static constexpr int kGameId = 1005;
  enum Command : std::int32_t { Pack = 1, See = 2, Chaal = 3, Raise = 4, SideShow = 5, Show = 6 };
  enum CompareKind : std::int32_t { SideShowCompare = 1, ShowCompare = 2 };
  // Result codes of a refused command (the client's error table).
  static constexpr std::int32_t kInvalid = 4;
  static constexpr std::int32_t kNotEnoughGold = 26;
  static constexpr std::int32_t kBetLimit = 44;

  // The table's rule limits: the boot each round starts with, the highest
  // stake, the pot at which every hand is shown, and how many blind bets a
  // player may make before he must see his cards.
  struct Rules {
    std::int64_t boot = 10;
    std::int64_t chaalLimit = 320;
    std::int64_t potLimit = 2560;
    std::int32_t maxBlinds = 3;
  };
  struct Player {
    std::int64_t userId = 0;
    std::string name;
    std::string headerUrl;
  };

  TeenPattiTable(Rules rules, TurnTiming timing, int bots, std::uint32_t seed);

  // Every round deals these first, three to each seat in seat order from
  // seat 1; the rest come from a shuffled deck.
  void setDeck(std::vector<Card> cards) { scripted_ = std::move(cards); }

  // The player sits down with `gold`: the table's limits, then a round.
  std::vector<TablePush> enter(const Player& player, double now, std::int64_t& gold);
  void leave();
  bool seated() const { return seated_; }

  // The player's command: its answer first, then what the table does.
  std::vector<TablePush> command(std::int32_t command, double now, std::int64_t& gold);
  // The player's answer to a side show asked of him.
  std::vector<TablePush> compare(bool accept, double now, std::int64_t& gold);
  // What the table does between the last call and `now`.
  std::vector<TablePush> tick(double now, std::int64_t& gold);

 private:
  struct Seat {
    std::int32_t no = 0;
    std::int64_t userId = 0;
    std::string name;
    std::string headerUrl;
    std::int64_t gold = 0;
    std::int64_t bet = 0;
    bool bot = true;
    bool seen = false;
    bool packed = false;
    int blinds = 0;
    int seenTurns = 0;
    std::array<Card, 3> cards{};
  };
  enum Phase { Waiting, Turn, SideShowAsk, Result };

  void startRound(double now, std::vector<TablePush>& out);
  void beginTurn(std::size_t seat, double now, std::vector<TablePush>& out);
  void advance(std::size_t from, double now, std::vector<TablePush>& out);
  std::int32_t act(std::size_t seat, std::int32_t command, double now, std::vector<TablePush>& out);
  void resolveSideShow(bool accept, double now, std::vector<TablePush>& out);
  void botPlay(std::size_t seat, double now, std::vector<TablePush>& out);
  void finish(const std::vector<std::size_t>& winners, double now, std::vector<TablePush>& out);
  void showdown(double now, std::vector<TablePush>& out);

  std::vector<std::int32_t> commands(std::size_t seat) const;
  std::int64_t chaalCost(std::size_t seat) const;
  std::size_t activeCount() const;
  std::size_t previousActive(std::size_t seat) const;
  void pay(std::size_t seat, std::int64_t amount);
  Value seatValue(const Seat& seat, bool withCards) const;
  Value seatList(bool withCards) const;
  void pushPlaying(std::size_t seat, std::int32_t command, std::int64_t gold,
                   std::vector<TablePush>& out) const;

  Rules rules_;
  TurnTiming timing_;
  std::mt19937 random_;
  std::vector<Card> scripted_;
  std::vector<Seat> seats_;
  bool seated_ = false;
  Phase phase_ = Waiting;
  double phaseEnds_ = 0;
  std::size_t turn_ = 0;
  std::size_t dealer_ = 0;
  std::size_t sideShowFrom_ = 0;
  std::int32_t roundNo_ = 0;
  std::int64_t pot_ = 0;
  std::int64_t stake_ = 0;
};

}  // namespace felt::devserver
