#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/line_sink.h"
#include "base/value.h"
#include "devserver/dragon_tiger_table.h"
#include "devserver/holdem_table.h"
#include "devserver/lobby_extras.h"
#include "devserver/poker_war_table.h"
#include "devserver/proxy_peer.h"
#include "devserver/rummy_table.h"
#include "devserver/teen_patti_table.h"
#include "devserver/treasure_table.h"

namespace felt {
class ProtoCodec;
}

namespace felt::devserver {

// The proxy side of a client's login session on top of a ProxyPeer: it
// answers the phone, token and general logins (issuing tokens), heartbeats,
// balance, time, game counts, sign-in days, room entry and leave, the
// Razorpay key and order, follows
// every accepted login with the in-game push, seats the player at a Dragon
// Tiger table when he enters that game, broadcasts marquee messages on a
// timer and the player's big wins as lights, and sends pushes on command.
class SessionProxy {
 public:
  struct Options {
    std::int64_t userId = 10001;
    std::string nickName = "Guest10001";
    // The avatar address the login answers carry; "" for none.
    std::string headerUrl;
    std::int64_t gold = 5000;
    // The game the player is said to be in after a login; 0 is none.
    std::int64_t inGameId = 0;
    // The SMS code a phone login must carry; "" accepts any.
    std::string smsCode = "1234";
    // Seconds since the epoch as the server tells the time.
    std::function<std::int64_t()> serverTime;
    // One line per request and session event (connects, logins, table
    // rounds, pushes); unset: silent.
    std::function<void(const std::string& line)> onEvent;
    // After a login, one of `marquees` (in turn) is broadcast this often;
    // 0 broadcasts nothing.
    double marqueeEvery = 0;
    std::vector<std::string> marquees;
    DragonTigerTable::Timing tableTiming;
    // The turn-based tables: their clock, their bots and, by game id, the
    // cards each round deals first (see the tables' setDeck).
    TurnTiming turnTiming;
    int bots = 3;
    // How long a treasure period sells before its draw.
    double treasurePeriod = 30;
    TeenPattiTable::Rules teenPattiRules;
    std::map<std::int64_t, std::vector<Card>> decks;
    // The games whose rooms open; the others answer "Game does not exist".
    // Empty: every game.
    std::set<std::int64_t> games;
    // Online players the game-count answers report, by game id; others 0.
    std::map<std::int64_t, std::int64_t> onlineCounts;
    // This long after the first accepted login the proxy restarts once: it
    // closes every connection, refuses connects for `downSeconds`, then
    // listens on its port again. Negative: never.
    double restartAfter = -1;
    double downSeconds = 1;
    // This long after the first accepted login the maintenance notice
    // `maintenanceText` is pushed once. Negative: never.
    double maintenanceAfter = -1;
    std::string maintenanceText;
  };

  explicit SessionProxy(Options options);
  ~SessionProxy();
  SessionProxy(const SessionProxy&) = delete;
  SessionProxy& operator=(const SessionProxy&) = delete;

  // Registers the schemas of `protoFolder` (a folder of .proto files) and
  // listens on 127.0.0.1:port (0 picks one).
  bool start(const std::string& protoFolder, std::uint16_t port, std::string* error = nullptr);
  void stop();
  ProxyPeer& peer() { return peer_; }
  std::uint16_t port() const { return peer_.port(); }

  // Pushes on command.
  void pushGoldChange(std::int64_t newGold);
  void pushMarquee(const std::string& msg);
  void pushMaintenance(const std::string& msg);
  void kickOut(std::int64_t reason);
  // From now on a request of message `requestName` is answered by a kick-out
  // with `reason` (scripted clients trigger it); with `once`, only the first
  // such request is. Call before start.
  void kickOn(const std::string& requestName, std::int64_t reason, bool once = false) {
    kickOn_[requestName] = Kick{reason, once};
  }
  void pushTransWeb(const std::string& content);

  // Logins accepted so far (any kind).
  std::size_t loginsAccepted() const { return loginsAccepted_; }

 private:
  void run();
  void handle(const PeerFrame& frame);
  void send(const std::string& message, const Value& body);
  Value userInfo() const;
  void acceptLogin(const std::string& answer, Value ack);
  void note(const std::string& line) const;
  void sendAll(const std::vector<TablePush>& pushes);
  void noteTeenPatti(const TablePush& push);
  void notePokerWar(const TablePush& push);
  void noteHoldem(const TablePush& push);
  void noteRummy(const TablePush& push);
  RummyTable* rummyOf(std::int64_t gameId);
  RummyTable* seatedRummy();
  // Runs a table step on the player's gold; a win is pushed as a gold change.
  void withGold(const std::function<std::vector<TablePush>(std::int64_t& gold)>& step);
  // A big win is broadcast as a light.
  void lightUpWin(std::int64_t won);
  double now() const;
  void everyPoll();

  struct Kick {
    std::int64_t reason = 0;
    bool once = false;
  };
  void restartOnTime();

  Options options_;
  std::map<std::string, Kick> kickOn_;
  // The player's gold as the server holds it; a gold push changes it, so
  // later balance answers agree with the push.
  std::atomic<std::int64_t> gold_;
  NullSink log_;
  std::unique_ptr<ProtoCodec> codec_;
  ProxyPeer peer_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  std::size_t handled_ = 0;
  std::mutex tokensMutex_;
  std::set<std::string> tokens_;
  std::set<std::string> phonesSeen_;
  std::atomic<std::size_t> loginsAccepted_{0};
  std::int64_t nextToken_ = 1;
  // Touched by the proxy thread only.
  DragonTigerTable table_;
  TeenPattiTable teenPatti_;
  PokerWarTable pokerWar_;
  HoldemTable holdem_;
  // Points, pool, deals and 10-card rummy; the player sits at one at a time.
  std::vector<RummyTable> rummies_;
  TreasureTable treasure_;
  LobbyExtras extras_;
  double newMailAt_ = -1;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::size_t openSeen_ = 0;
  double nextMarquee_ = -1;
  double maintenanceAt_ = -1;
  std::size_t marqueeIndex_ = 0;
  std::int64_t orders_ = 0;
  // Loop times of the pending restart and of listening again; -1: none.
  double restartAt_ = -1;
  double listenAgainAt_ = -1;
};

}  // namespace felt::devserver
