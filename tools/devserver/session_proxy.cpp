/*
 * Plays the server side of a card game session for a connected client: it answers request frames
 * by message name and pushes what happens at the tables as time passes. One thread runs the loop,
 * first handling the new frames and then advancing tables and timers, so the tables are not
 * stepped by both at once. The player's balance is kept in gold_; table code changes a local copy,
 * which is then stored back and, where needed, announced. Tables return lists of pushes, which
 * sendAll encodes, sends and turns into event lines. Schemas have to be registered before the peer
 * opens and the thread starts, and stopping joins the thread before it closes the peer.
 */
#include "devserver/session_proxy.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "net/msg_ids.h"
#include "net/proto_codec.h"

namespace felt::devserver {

namespace {

// A name without an id gives 0 instead of failing, so a misspelt message name shows up as a frame
// with id 0.
std::uint32_t idOf(std::string_view name) {
  return findMsgId(name).value_or(0);
}

// A table win of this much is lit up for everyone (Client2ProxyPushLight).
constexpr std::int64_t kLightWin = 100;

// A new mail arrives this long after the first login.
constexpr double kNewMailAfter = 4.0;

// The peer has no frame callback, so new frames are looked for this often.
constexpr auto kPollInterval = std::chrono::milliseconds(2);

}  // namespace

// The other members read options_ after it has taken over the argument, so options_ must be
// declared ahead of them in the class. Seeds are derived from the user id, so the same user gets
// the same random sequence on each run, while the offsets set most of the games apart.
SessionProxy::SessionProxy(Options options)
    : options_(std::move(options)),
      gold_(options_.gold),
      codec_(std::make_unique<ProtoCodec>(log_)),
      table_(options_.tableTiming, static_cast<std::uint32_t>(options_.userId)),
      teenPatti_(options_.teenPattiRules, options_.turnTiming, options_.bots,
                 static_cast<std::uint32_t>(options_.userId)),
      pokerWar_(options_.tableTiming, static_cast<std::uint32_t>(options_.userId) + 1),
      holdem_({}, options_.turnTiming, options_.bots, static_cast<std::uint32_t>(options_.userId) + 2),
      treasure_(options_.treasurePeriod, static_cast<std::uint32_t>(options_.userId) + 4),
      extras_(options_.userId, options_.smsCode, std::time(nullptr)) {
  // The rummy tables take consecutive seeds from here: user 1000 gives 1005, 1006, 1007 and 1008
  // in the order of the list below.
  std::uint32_t seed = static_cast<std::uint32_t>(options_.userId) + 5;
  for (std::int64_t game :
       {RummyTable::kGameId, RummyTable::kPoolGameId, RummyTable::kDealsGameId, RummyTable::kTenCardGameId}) {
    // The tables are all created here. rummyOf and seatedRummy hand out pointers into this vector,
    // so adding a table later could leave such a pointer dangling.
    rummies_.emplace_back(RummyTable::rulesFor(game), options_.turnTiming, options_.bots, seed++);
    // Decks are keyed by game id, so one rummy variant can have scripted cards while the others
    // shuffle.
    if (auto deck = options_.decks.find(game); deck != options_.decks.end())
      rummies_.back().setDeck(deck->second);
  }
  if (auto deck = options_.decks.find(HoldemTable::kGameId); deck != options_.decks.end())
    holdem_.setDeck(deck->second);
  if (auto deck = options_.decks.find(TeenPattiTable::kGameId); deck != options_.decks.end())
    teenPatti_.setDeck(deck->second);
  if (auto deck = options_.decks.find(PokerWarTable::kGameId); deck != options_.decks.end())
    pokerWar_.setDeck(deck->second);
  // Later code calls serverTime without checking it, so it must be filled in here when the caller
  // gave none. It is wall-clock time, unlike now().
  if (!options_.serverTime) {
    options_.serverTime = [] { return static_cast<std::int64_t>(std::time(nullptr)); };
  }
}

// A std::thread destroyed while still joinable ends the program, so the loop is stopped and joined
// first.
SessionProxy::~SessionProxy() {
  stop();
}

// Loads the schemas, opens the port and starts the loop, in that order. A failure returns false
// before the thread exists; error may be null when the schemas are at fault, while the peer
// receives the pointer as it is.
bool SessionProxy::start(const std::string& protoFolder, std::uint16_t port, std::string* error) {
  std::vector<ProtoSource> sources;
  // With an error code the directory iterator does not throw on a missing folder: it yields
  // nothing, and the empty source list is reported below.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(protoFolder, ec)) {
    if (entry.path().extension() != ".proto") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    sources.push_back({entry.path().filename().string(), text.str()});
  }
  // The sources are registered together in one call, so the order in which the folder lists them
  // does not decide which file is seen first by a separate call.
  if (sources.empty() || !codec_->registerProtoSources(sources)) {
    if (error) *error = "no usable schemas in " + protoFolder;
    return false;
  }
  if (!peer_.start(port, error)) return false;
  // The heartbeat reply is encoded once and handed to the peer, so handle() has no branch for it.
  // This needs the codec's schemas, which is why it follows their registration.
  peer_.answer(idOf("Client2SrvHeartBeatReq"), idOf("Client2SrvHeartBeatAck"),
               codec_->encode("Client2SrvHeartBeatAck", Value::table()).value_or(""));
  // Set before the thread starts; otherwise run() could find it false and end at once.
  running_ = true;
  thread_ = std::thread([this] { run(); });
  return true;
}

// The thread is joined before the peer stops, so the loop cannot be sending or reading frames
// while the peer shuts down. The joinable test lets this run when start() failed, and again from
// the destructor after an explicit stop.
void SessionProxy::stop() {
  running_ = false;
  if (thread_.joinable()) thread_.join();
  peer_.stop();
}

// Requests are handled before the timed work of the same pass, so a command that arrived in time
// is applied before a tick can end the turn.
void SessionProxy::run() {
  while (running_) {
    std::vector<PeerFrame> frames = peer_.frames();
    // frames() returns the whole list so far, and handled_ marks where the last pass ended. With 5
    // handled and 7 returned, the frames at index 5 and 6 are processed.
    for (std::size_t i = handled_; i < frames.size(); ++i) handle(frames[i]);
    // Taken from the snapshot and not from the peer, so a frame that arrives during handling is
    // left for the next pass.
    handled_ = frames.size();
    everyPoll();
    std::this_thread::sleep_for(kPollInterval);
  }
}

// Seconds since started_ on the steady clock, so a change of the system time does not move any
// deadline. The timer members and the tables' ticks share this scale.
double SessionProxy::now() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
}

// Runs on the thread of the caller: the loop's thread for requests and ticks, but whichever thread
// calls one of the public-style push methods for theirs. The callback has to cope with that.
void SessionProxy::note(const std::string& line) const {
  if (options_.onEvent) options_.onEvent(line);
}

// Does the timed work of one pass: notices connections coming and going, runs the restart, ticks
// the tables and sends the pushes whose time has come.
void SessionProxy::everyPoll() {
  const std::size_t open = peer_.openConnections();
  if (open != openSeen_) {
    note(open > openSeen_ ? "client connected (" + std::to_string(open) + " open)"
                          : "client disconnected (" + std::to_string(open) + " open)");
    // Any fall in the count frees the seats, so a fall from 2 to 1 does it as well as one from 1
    // to 0. The seated test keeps the event line out when nobody was playing.
    if (open < openSeen_ &&
        (table_.seated() || teenPatti_.seated() || pokerWar_.seated() || holdem_.seated() || seatedRummy())) {
      table_.leave();
      teenPatti_.leave();
      pokerWar_.leave();
      holdem_.leave();
      for (RummyTable& rummy : rummies_) rummy.leave();
      note("table: the player left with his connection");
    }
    openSeen_ = open;
  }
  // Has to come before the return below: the restart itself closes the connections, and the port
  // must be reopened while nobody is connected.
  restartOnTime();
  // Without a connection the tables are not ticked and the timers are not looked at. A deadline
  // that passes meanwhile stays set and fires on the first pass with a connection.
  if (open == 0) return;
  // One copy goes through the ticks in turn, so each table sees what the one before paid. Wins of
  // 50 and 60 in the same pass give one gold push and count together as 110 for the light.
  std::int64_t gold = gold_.load();
  const std::int64_t before = gold;
  sendAll(table_.tick(now(), gold));
  sendAll(teenPatti_.tick(now(), gold));
  sendAll(pokerWar_.tick(now(), gold));
  sendAll(holdem_.tick(now(), gold));
  for (RummyTable& rummy : rummies_) sendAll(rummy.tick(now(), gold));
  sendAll(treasure_.tick(now(), gold));
  // Unlike withGold(), a loss is announced here too. lightUpWin() gets a negative amount then and
  // does nothing.
  if (gold != before) {
    gold_ = gold;
    send("Client2ProxyPushGoldChange", fields({{"UserID", options_.userId}, {"NewGold", gold}}));
    note("push gold change " + std::to_string(gold));
    lightUpWin(gold - before);
  }
  // A negative time means the timer is not set. Clearing it before sending makes this a one-shot,
  // and the notice below works the same way.
  if (newMailAt_ >= 0 && now() >= newMailAt_) {
    newMailAt_ = -1;
    sendAll({extras_.newMail(options_.serverTime())});
    note("push new mail");
  }
  if (maintenanceAt_ >= 0 && now() >= maintenanceAt_) {
    maintenanceAt_ = -1;
    send("Client2ProxyPushSysMain", fields({{"Msg", options_.maintenanceText}}));
    note("push maintenance notice \"" + options_.maintenanceText + "\"");
  }
  if (nextMarquee_ >= 0 && now() >= nextMarquee_ && !options_.marquees.empty()) {
    // Counted from the present time and not from the missed deadline, so a long pause brings one
    // marquee and not a burst of them.
    nextMarquee_ = now() + options_.marqueeEvery;
    // The index only grows and the remainder wraps it: from 0 with three texts it picks 0, 1, 2
    // and then 0 again. The emptiness test above keeps the remainder from dividing by zero.
    const std::string& text = options_.marquees[marqueeIndex_++ % options_.marquees.size()];
    send("Client2ProxyPushSysMsg", fields({{"Msg", text}}));
    note("push marquee \"" + text + "\"");
  }
}

// Plays a restart in two steps, each with its own one-shot deadline: the first closes the port and
// sets the second, which opens it again.
void SessionProxy::restartOnTime() {
  if (restartAt_ >= 0 && now() >= restartAt_) {
    restartAt_ = -1;
    // With downSeconds at 0 the second step follows in this same call, since the clock never runs
    // backwards.
    listenAgainAt_ = now() + options_.downSeconds;
    // Connects are refused before the open connections are closed; the other way round, a client
    // that reconnects quickly could slip in between.
    peer_.refuse();
    peer_.closeConnections();
    std::ostringstream line;
    line << "proxy restart: connections closed, connects refused for " << options_.downSeconds << " s";
    note(line.str());
  }
  if (listenAgainAt_ >= 0 && now() >= listenAgainAt_) {
    // Cleared before the attempt, so a failure to listen is noted once and not tried again.
    listenAgainAt_ = -1;
    note(peer_.listenAgain() ? "proxy restart: listening again on port " + std::to_string(peer_.port())
                             : "proxy restart: cannot listen again on port " + std::to_string(peer_.port()));
  }
}

// Turns Teen Patti pushes into event lines and passes over the rest. sendAll() offers each push to
// all the note functions, so each picks out its own message names.
void SessionProxy::noteTeenPatti(const TablePush& p) {
  static const char* const kCommands[] = {"", "pack", "see", "chaal", "raise", "side show", "show"};
  // Checks the range before indexing, since the number comes from a message body: 3 gives "chaal",
  // while 0 or 7 gives "?".
  auto command = [](std::int64_t c) { return c >= 1 && c <= 6 ? kCommands[c] : "?"; };
  const Value& b = p.body;
  if (p.message == "TeenPattiSrvToDeskPushStartGame") {
    note("teen patti: round " + std::to_string(b.get("RoundNo").asInteger(0)) + " dealt, pot " +
         std::to_string(b.get("Pot").asInteger(0)));
  } else if (p.message == "Desk2TeenPattiSrvPushPlayingInfo") {
    note("teen patti: seat " + std::to_string(b.get("LastSeat").asInteger(0)) + " " +
         command(b.get("LastCommand").asInteger(0)) + " " + std::to_string(b.get("LastGold").asInteger(0)) +
         ", pot " + std::to_string(b.get("Pot").asInteger(0)));
  } else if (p.message == "DeskToTeenPattiSrvPushCompareResult") {
    note(std::string("teen patti: ") + (b.get("Kind").asInteger(0) == 1 ? "side show" : "show") + " seat " +
         std::to_string(b.get("FromSeat").asInteger(0)) + " with seat " +
         std::to_string(b.get("ToSeat").asInteger(0)) +
         (b.get("Refused").asBool(false)
              ? ", refused"
              : ", won by seat " + std::to_string(b.get("WinnerSeat").asInteger(0))));
  } else if (p.message == "Desk2TeenPattiSrvPushGameResult") {
    std::string winners;
    const Value& w = b.get("Winners");
    // Lists in message bodies count from 1. The length is taken as 0 when the field is not a
    // table, so the loop is then skipped and asTable() is not used.
    for (std::int64_t i = 1; i <= static_cast<std::int64_t>(w.isTable() ? w.asTable()->length() : 0); ++i)
      winners += (winners.empty() ? "" : ",") + std::to_string(w.get(Value(i)).asInteger(0));
    note("teen patti: round " + std::to_string(b.get("RoundNo").asInteger(0)) + " won by seat " + winners +
         ", player wins " + std::to_string(b.get("WinGold").asInteger(0)));
  } else if (p.message == "Desk2TeenPattiSrvWaitForCharge") {
    note("teen patti: the player cannot pay the boot");
  }
}

// Reports the deal and the result of a Poker War round, again ignoring other messages.
void SessionProxy::notePokerWar(const TablePush& p) {
  static const char* const kAreas[] = {"", "red", "black", "tie"};
  const Value& b = p.body;
  if (p.message == "Desk2PokerWarSrvPushGameCard") {
    note("poker war: dealt red kind " + std::to_string(b.get("RedKind").asInteger(0)) + ", black kind " +
         std::to_string(b.get("BlackKind").asInteger(0)));
  } else if (p.message == "Desk2PokerWarSrvPushGameResult") {
    const auto winner = b.get("Winner").asInteger(0);
    // Winner uses the same numbers as kAreas, where slot 0 is only a filler: 2 reads as "black",
    // and a number outside 1 to 3 as "?".
    note("poker war: round " + std::to_string(b.get("RoundNo").asInteger(0)) + " won by " +
         (winner >= 1 && winner <= 3 ? kAreas[winner] : "?") + ", player wins " +
         std::to_string(b.get("WinGold").asInteger(0)));
  }
}

// Reports Hold'em stages, moves, results and seat changes from the pushes alone, without asking
// the table.
void SessionProxy::noteHoldem(const TablePush& p) {
  static const char* const kCommands[] = {"", "fold", "check", "call", "raise", "all in"};
  static const char* const kStages[] = {"", "waiting", "pre-flop", "flop", "turn", "river", "showdown"};
  const Value& b = p.body;
  // Joins a list of seats with commas, so a pot shared by seats 2 and 5 reads "2,5". A value that
  // is not a table gives an empty text.
  const auto seats = [](const Value& list) {
    std::string text;
    for (std::int64_t i = 1; list.isTable() && i <= static_cast<std::int64_t>(list.asTable()->length()); ++i)
      text += (text.empty() ? "" : ",") + std::to_string(list.get(Value(i)).asInteger(0));
    return text;
  };
  if (p.message == "GameSrvToDeskPushStateMachine") {
    const auto stage = b.get("Stage").asInteger(0);
    note(std::string("holdem: ") + (stage >= 1 && stage <= 6 ? kStages[stage] : "?"));
  } else if (p.message == "GameSrvToDeskPushPlayingInfo" && b.get("LastCommand").asInteger(0) != 0) {
    // The branch condition has already dropped command 0, so a playing info without a last move
    // makes no line.
    const auto c = b.get("LastCommand").asInteger(0);
    note("holdem: seat " + std::to_string(b.get("LastSeat").asInteger(0)) + " " +
         (c >= 1 && c <= 5 ? kCommands[c] : "?") + " " + std::to_string(b.get("LastGold").asInteger(0)) +
         ", pot " + std::to_string(b.get("Pot").asInteger(0)));
  } else if (p.message == "GameSrvToDeskPushGameResult") {
    note("holdem: round " + std::to_string(b.get("RoundNo").asInteger(0)) + " won by seat " +
         seats(b.get("Winners")) + ", player wins " + std::to_string(b.get("WinGold").asInteger(0)));
  } else if (p.message == "GameSrvToDeskPushKickPlayer") {
    note("holdem: seat " + std::to_string(b.get("SeatNo").asInteger(0)) + " kicked, reason " +
         std::to_string(b.get("Reason").asInteger(0)));
  } else if (p.message == "Client2ProxyAckSwitchTable") {
    note("holdem: switched to table " + std::to_string(b.get("DeskNo").asInteger(0)));
  } else if (p.message == "Client2ProxyAckPlayerSitDown") {
    note("holdem: the player sits in seat " + std::to_string(b.get("SeatNo").asInteger(0)) + ", ret " +
         std::to_string(b.get("Ret").asInteger(0)));
  }
}

// Returns null for a game that is not rummy, which handle() uses to tell rummy rooms from the
// others.
RummyTable* SessionProxy::rummyOf(std::int64_t gameId) {
  for (RummyTable& rummy : rummies_)
    if (rummy.gameId() == gameId) return &rummy;
  return nullptr;
}

// The first match is enough: handle() lets the player in only when no rummy table is seated, so at
// most one can be.
RummyTable* SessionProxy::seatedRummy() {
  for (RummyTable& rummy : rummies_)
    if (rummy.seated()) return &rummy;
  return nullptr;
}

// Covers the messages of points, pool and deals rummy. Several branches test a field besides the
// name, so their order matters.
void SessionProxy::noteRummy(const TablePush& p) {
  // The index is the number of RummyTable::Command, from DrawPile at 1 to Drop at 5. Slot 0 only
  // keeps the numbers aligned.
  static const char* const kActions[] = {
      "turn", "draws from the pile", "takes the open card", "discards", "declares", "drops"};
  const Value& b = p.body;
  if (p.message == "RummySrvToDeskPushPublicCard") {
    const auto a = b.get("LastAction").asInteger(0);
    // Action 0 means that nobody has acted, for example when a turn merely begins, so there is
    // nothing to report.
    if (a == 0) return;
    note("rummy: seat " + std::to_string(b.get("LastSeat").asInteger(0)) + " " +
         (a >= 1 && a <= 5 ? kActions[a] : "?") + ", open card " +
         cardText(static_cast<Card>(b.get("OpenCard").asInteger(0))));
  } else if (p.message == "RummySrvToDeskPushGameResult") {
    note("rummy: round " + std::to_string(b.get("RoundNo").asInteger(0)) + " won by seat " +
         std::to_string(b.get("WinnerSeat").asInteger(0)) +
         (b.get("Valid").asBool(false) ? "" : " (a wrong declare)") + ", player wins " +
         std::to_string(b.get("WinGold").asInteger(0)) + ", gold " +
         std::to_string(b.get("NewGold").asInteger(0)));
  } else if (p.message == "RummySrvToDeskPushShuffleCards") {
    note("rummy: the open pile reshuffled into the pile");
  } else if (p.message == "RummyPoolSrvToDeskPushRoundInfo") {
    std::string totals;
    const Value& scores = b.get("Scores");
    // Each score is itself a table, so the total is read from the entry; totals of 40 and 101 read
    // "40, 101" in list order.
    for (std::int64_t i = 1; scores.isTable() && i <= static_cast<std::int64_t>(scores.asTable()->length());
         ++i)
      totals += (i > 1 ? ", " : "") + std::to_string(scores.get(Value(i)).get("TotalPoints").asInteger(0));
    note("pool rummy: after round " + std::to_string(b.get("RoundNo").asInteger(0)) + " the totals are " +
         totals + " of " + std::to_string(b.get("PoolLimit").asInteger(0)));
  } else if (p.message == "RummyPoolSrvToDeskPushPlayerGameEnd") {
    // The same message serves both ends of a pool: Final set tells of the winner and his prize,
    // Final unset of a player who has been put out.
    note(b.get("Final").asBool(false)
             ? "pool rummy: seat " + std::to_string(b.get("SeatNo").asInteger(0)) + " wins the pool of " +
                   std::to_string(b.get("Prize").asInteger(0)) + ", player wins " +
                   std::to_string(b.get("WinGold").asInteger(0)) + ", gold " +
                   std::to_string(b.get("NewGold").asInteger(0))
             : "pool rummy: seat " + std::to_string(b.get("SeatNo").asInteger(0)) + " is out at " +
                   std::to_string(b.get("TotalPoints").asInteger(0)));
  } else if (p.message == "RummyDealesSrvToDeskPushDealerCard") {
    note("deals rummy: seat " + std::to_string(b.get("FirstSeat").asInteger(0)) +
         " has the highest card and plays first");
  } else if (p.message == "RummyDealesSrvToDeskPushGameResult" && b.get("DealNo").asInteger(0) == 0) {
    // A deal result can be asked for before a deal was played, and then carries deal number 0.
    // This branch must stand before the general one for the same message, which would otherwise
    // report a winner.
    note("deals rummy: no deal played yet");
  } else if (p.message == "RummyDealesSrvToDeskPushGameResult") {
    std::string chips;
    const Value& scores = b.get("Scores");
    for (std::int64_t i = 1; scores.isTable() && i <= static_cast<std::int64_t>(scores.asTable()->length());
         ++i)
      chips += (i > 1 ? ", " : "") + std::to_string(scores.get(Value(i)).get("Chips").asInteger(0));
    note("deals rummy: deal " + std::to_string(b.get("DealNo").asInteger(0)) + " of " +
         std::to_string(b.get("DealCount").asInteger(0)) + " won by seat " +
         std::to_string(b.get("WinnerSeat").asInteger(0)) + ", chips " + chips);
  } else if (p.message == "RummyDealesSrvToDeskPushGameEnd" && b.get("Final").asBool(false)) {
    // Reached only with Final set; the standing asked for in the middle of a match has the same
    // name and gives no line.
    std::string winners;
    const Value& w = b.get("Winners");
    for (std::int64_t i = 1; w.isTable() && i <= static_cast<std::int64_t>(w.asTable()->length()); ++i)
      winners += (i > 1 ? "," : "") + std::to_string(w.get(Value(i)).asInteger(0));
    note("deals rummy: the deals are over, won by seat " + winners + ", player wins " +
         std::to_string(b.get("WinGold").asInteger(0)) + ", gold " +
         std::to_string(b.get("NewGold").asInteger(0)));
  } else if (p.message == "DeskToRummySrvPlayerCommandAck" &&
             b.get("Command").asInteger(0) == RummyTable::Declare) {
    // Reason is read only for an invalid declaration. Acks of other commands were filtered out by
    // the condition, since their moves are reported from the public card push.
    note(std::string("rummy: the player declares, ") +
         (b.get("Valid").asBool(false) ? "valid" : "invalid: " + b.get("Reason").asText()));
  }
}

// Sends the pushes in the order the table gave them, which is the order the client sees, and
// writes the event lines after each send.
void SessionProxy::sendAll(const std::vector<TablePush>& pushes) {
  for (const TablePush& p : pushes) {
    send(p.message, p.body);
    noteTeenPatti(p);
    notePokerWar(p);
    noteHoldem(p);
    noteRummy(p);
    if (p.message == "Desk2TreasureSrvPushResult")
      note("treasure: room " + std::to_string(p.body.get("ProductID").asInteger(0)) + " period " +
           std::to_string(p.body.get("Period").asInteger(0)) + " drawn, number " +
           std::to_string(p.body.get("WinNumber").asInteger(0)) + " wins (" +
           p.body.get("WinnerName").asText() + ")");
    // The Dragon Tiger lines are written here directly and not in a function of their own.
    if (p.message == "Desk2BigBattleSrvPushGameCard") {
      note("table: dealt dragon " + std::to_string(p.body.get("DragonRank").asInteger(0)) + ", tiger " +
           std::to_string(p.body.get("TigerRank").asInteger(0)));
    } else if (p.message == "Desk2BigBattleSrvPushGameResult") {
      static const char* const kWinners[] = {"", "dragon", "tiger", "tie"};
      const auto winner = p.body.get("Winner").asInteger(0);
      note("table: round " + std::to_string(p.body.get("RoundNo").asInteger(0)) + " won by " +
           (winner >= 1 && winner <= 3 ? kWinners[winner] : "?") + ", player wins " +
           std::to_string(p.body.get("WinGold").asInteger(0)));
    } else if (p.message == "Desk2BigBattleSrvPushPlayingInfo" &&
               p.body.get("State").asInteger(0) == DragonTigerTable::Betting &&
               p.body.get("Seconds").asInteger(0) >=
                   static_cast<std::int64_t>(options_.tableTiming.betting)) {
      // The table can push its state while betting is under way, so the line is written only while
      // the full betting time is left. The option is cut to whole seconds: with 12.5 configured,
      // 12 or more counts as the start.
      note("table: round " + std::to_string(p.body.get("RoundNo").asInteger(0)) + " open for bets");
    }
  }
}

// Runs one table step on a copy of the balance, sends its pushes and stores the result. The gold
// push goes out only when the balance grew: 1000 to 1250 sends 1250 and lights up a win of 250,
// while 1000 to 950 is stored without a push from here.
void SessionProxy::withGold(const std::function<std::vector<TablePush>(std::int64_t& gold)>& step) {
  std::int64_t gold = gold_.load();
  const std::int64_t before = gold;
  // The step finishes before anything is sent, and gold_ still holds the old amount during the
  // sending. A step must therefore use its gold argument and not read gold_.
  sendAll(step(gold));
  gold_ = gold;
  if (gold > before) {
    send("Client2ProxyPushGoldChange", fields({{"UserID", options_.userId}, {"NewGold", gold}}));
    note("push gold change " + std::to_string(gold));
    lightUpWin(gold - before);
  }
}

// Losses and small wins stop at the threshold: 99 sends nothing, 100 does.
void SessionProxy::lightUpWin(std::int64_t won) {
  if (won < kLightWin) return;
  const std::string text = options_.nickName + " won " + std::to_string(won) + " at the table!";
  send("Client2ProxyPushLight", fields({{"Msg", text}}));
  note("push light \"" + text + "\"");
}

// The single way out for pushes and answers made by name. A body that cannot be encoded goes out
// empty, so the client still gets a frame with the message id.
void SessionProxy::send(const std::string& message, const Value& body) {
  peer_.push(idOf(message), codec_->encode(message, body).value_or(""));
}

// Reads the balance at the moment of the call, so a login after some rounds shows what was won or
// lost.
Value SessionProxy::userInfo() const {
  return fields({{"UserID", options_.userId},
                 {"NickName", options_.nickName},
                 {"HeaderURL", options_.headerUrl},
                 {"GoldCoin", gold_.load()}});
}

// Shared ending of both login kinds. The caller passes an ack with the fields special to its
// message, and the common ones are added here.
void SessionProxy::acceptLogin(const std::string& answer, Value ack) {
  ack.set("Ret", 0);
  ack.set("userInfo", userInfo());
  send(answer, ack);
  // The mail, maintenance and restart timers start with the first login only, so logging in again
  // after the restart does not bring another. A negative option turns its timer off.
  if (loginsAccepted_ == 0 && options_.maintenanceAfter >= 0)
    maintenanceAt_ = now() + options_.maintenanceAfter;
  if (loginsAccepted_ == 0) newMailAt_ = now() + kNewMailAfter;
  // The counter goes up inside this condition, even when restartAfter is negative, so the two
  // tests above must stay before it to see 0 at the first login.
  if (loginsAccepted_++ == 0 && options_.restartAfter >= 0) restartAt_ = now() + options_.restartAfter;
  note("login accepted (" + answer + "), user " + std::to_string(options_.userId) + ", gold " +
       std::to_string(gold_.load()));
  // Set once: the first marquee comes a second after login, and a later login leaves the running
  // rhythm alone.
  if (options_.marqueeEvery > 0 && nextMarquee_ < 0) nextMarquee_ = now() + 1.0;
  // Follows the ack, so the client has been told it is logged in before it learns which game it is
  // in.
  send("Client2ProxyPushInGame", fields({{"UserID", options_.userId}, {"GameID", options_.inGameId}}));
}

// Handles one request on the loop's thread. A scripted kick goes first, then the extras, then the
// branches by name; a name that none of them knows is noted and gets no answer.
void SessionProxy::handle(const PeerFrame& frame) {
  const std::string name(getMsgNameById(frame.msgId));
  // A body that cannot be decoded becomes an empty table, so the branches read default values
  // instead of failing.
  const Value req = codec_->decode(name, frame.body).value_or(Value::table());
  // These two are left out of the event lines because clients send them repeatedly.
  if (name != "Client2SrvHeartBeatReq" && name != "Client2ProxyReqTime") note("request " + name);
  if (auto kick = kickOn_.find(name); kick != kickOn_.end()) {
    // Copied before the erase, which makes the iterator invalid.
    const std::int64_t reason = kick->second.reason;
    if (kick->second.once) kickOn_.erase(kick);
    // The kick takes the place of the answer: the request that set it off is not processed.
    kickOut(reason);
    return;
  }

  std::int64_t gold = gold_.load();
  // The extras get the request before the branches below, so a name they answer never reaches
  // those. They may change the gold copy.
  if (auto extra = extras_.answer(name, req, gold)) {
    sendAll({*extra});
    // Announces a change in either direction, and without the light, since this gold was not won
    // at a table.
    if (gold != gold_.load()) {
      gold_ = gold;
      send("Client2ProxyPushGoldChange", fields({{"UserID", options_.userId}, {"NewGold", gold}}));
      note("push gold change " + std::to_string(gold));
    }
    return;
  }

  if (name == "Client2ProxyReqMoblieLogin") {
    const std::string phone = req.get("modileNum").asText();
    // The code is compared only when the options set one.
    if (!options_.smsCode.empty() && req.get("smsCode").asText() != options_.smsCode) {
      send("Client2ProxyAckMoblieLogin", fields({{"Ret", 22}}));
      note("phone login refused: wrong SMS code");
      return;
    }
    std::string token;
    bool first = false;
    {
      // The lock guards the token counter and the two sets, and is released before the answer is
      // sent, so no sending happens while it is held.
      std::lock_guard<std::mutex> lock(tokensMutex_);
      token = "tok-" + std::to_string(options_.userId) + "-" + std::to_string(nextToken_++);
      tokens_.insert(token);
      // insert() reports whether the phone was new, which makes FirstTime true once for each
      // number.
      first = phonesSeen_.insert(phone).second;
    }
    // This hands out a token and no more. The client counts as logged in when it comes back with a
    // token login, which goes through acceptLogin().
    send("Client2ProxyAckMoblieLogin", fields({{"Ret", 0}, {"Token", token}, {"FirstTime", first}}));
  } else if (name == "Client2ProxyReqTokenLogin") {
    bool known = false;
    {
      std::lock_guard<std::mutex> lock(tokensMutex_);
      // The token is looked up and not removed, so the client can use it again when it reconnects
      // after a restart.
      known = tokens_.count(req.get("Token").asText()) != 0;
    }
    if (known) {
      acceptLogin("Client2ProxyAckTokenLogin", Value::table());
    } else {
      send("Client2ProxyAckTokenLogin", fields({{"Ret", 36}}));
      note("token login refused: unknown token");
    }
  } else if (name == "Client2ProxyReqLogin") {
    // FirstTime is worked out before acceptLogin() raises the counter, so the first login still
    // sees 0.
    acceptLogin("Client2ProxyAckLogin", fields({{"FirstTime", loginsAccepted_ == 0}}));
  } else if (name == "Client2ProxyReqGetBalance") {
    send(
        "Client2ProxyAckGetBalance",
        fields(
            {{"Res", 0}, {"DepositGold", gold_.load()}, {"CanWithDrawGold", 0}, {"ToalGold", gold_.load()}}));
  } else if (name == "Client2ProxyReqTime") {
    send("Client2ProxyAckTime", fields({{"Ret", 0}, {"Timestamp", options_.serverTime()}}));
  } else if (name == "Client2ProxyReqGetGameCount") {
    // A game without a configured count is shown with 1 player.
    const auto online = options_.onlineCounts.find(req.get("GameID").asInteger(0));
    send("Client2ProxyAckGetGameCount",
         fields({{"Ret", 0},
                 {"GameID", req.get("GameID")},
                 {"GameCount", online == options_.onlineCounts.end() ? std::int64_t{1} : online->second}}));
  } else if (name == "Client2ProxyReqEnterGame" && !options_.games.empty() &&
             options_.games.count(req.get("GameID").asInteger(0)) == 0) {
    // An empty games option allows every room; otherwise a game not in it is refused here, before
    // a table is touched.
    send("Client2ProxyAckEnterGame", fields({{"Ret", 10}, {"GameID", req.get("GameID")}}));
    note("room of game " + std::to_string(req.get("GameID").asInteger(0)) + " refused: not dealt here");
  } else if (name == "Client2ProxyReqEnterGame") {
    // Sent before seating, so the client knows the room is open when the table's first pushes
    // arrive. Entering a room where the player already sits gives this ack and nothing else.
    send("Client2ProxyAckEnterGame",
         fields({{"Ret", 0}, {"GameID", req.get("GameID")}, {"ProdcutID", req.get("ProductID")}}));
    const std::int64_t gameId = req.get("GameID").asInteger(0);
    if (gameId == DragonTigerTable::kGameId && !table_.seated()) {
      note("table: the player sits down at Dragon Tiger");
      // This table takes the balance by value, so sitting down cannot change it and withGold() is
      // not needed.
      sendAll(table_.enter(now(), options_.userId, gold_.load()));
    } else if (gameId == TreasureTable::kGameId && !treasure_.seated()) {
      note("table: the player comes to the treasure draw");
      sendAll(treasure_.enter({options_.userId, options_.nickName, options_.headerUrl}, now()));
    } else if (RummyTable* rummy = rummyOf(gameId); rummy && !seatedRummy()) {
      note("table: the player sits down at Rummy (game " + std::to_string(gameId) + ")");
      // Entering can cost gold, such as an entry fee, so the table gets a reference and the change
      // is stored. The condition above also keeps the player from sitting at two rummy tables at
      // once.
      withGold([&](std::int64_t& gold) {
        return rummy->enter({options_.userId, options_.nickName, options_.headerUrl}, now(), gold);
      });
    } else if (gameId == HoldemTable::kGameId && !holdem_.seated()) {
      note("table: the player comes to the Hold'em table");
      sendAll(holdem_.enter({options_.userId, options_.nickName, options_.headerUrl}, now(), gold_.load()));
    } else if (gameId == PokerWarTable::kGameId && !pokerWar_.seated()) {
      note("table: the player sits down at Poker War");
      sendAll(pokerWar_.enter(now(), gold_.load()));
    } else if (gameId == TeenPattiTable::kGameId && !teenPatti_.seated()) {
      note("table: the player sits down at Teen Patti");
      // Teen Patti takes its gold by reference on entry as well.
      withGold([&](std::int64_t& gold) {
        return teenPatti_.enter({options_.userId, options_.nickName, options_.headerUrl}, now(), gold);
      });
    }
  } else if (name == "Client2ProxyReqRazorPayKey") {
    send("Client2ProxyAckRazorPayKey", fields({{"Ret", 0}, {"AppKeyID", "rzp_test_felt_dev"}}));
  } else if (name == "Client2ProxyReqRazorPayOrderID") {
    // The number goes up before use, so each order in a session has its own id. Amount and
    // currency are returned as they were asked.
    send("Client2ProxyAckRazorPayOrderID", fields({{"Ret", 0},
                                                   {"OrderID", "order_dev_" + std::to_string(++orders_)},
                                                   {"Amount", req.get("Amount")},
                                                   {"Currency", req.get("Currency")}}));
  } else if (name == "Client2PokerWarSrvReqBet") {
    std::int64_t gold = gold_.load();
    Value ack = pokerWar_.bet(static_cast<std::int32_t>(req.get("Area").asInteger(0)),
                              req.get("Gold").asInteger(0), gold);
    // Stored before the ack goes out. A bet does not use withGold(), so no separate gold push
    // follows.
    gold_ = gold;
    send("Client2PokerWarSrvAckBet", ack);
    note("poker war: bet " + std::to_string(req.get("Gold").asInteger(0)) + " on area " +
         std::to_string(req.get("Area").asInteger(0)) + ", ret " +
         std::to_string(ack.get("Ret").asInteger(0)));
  } else if (name == "Desk2TreasureSrvQueryLotteryReq") {
    send("Desk2TreasureSrvQueryLotteryAck",
         treasure_.query(static_cast<std::int32_t>(req.get("ProductID").asInteger(0)), now()));
  } else if (name == "Desk2TreasureSrvByTicketReq") {
    // Works as a bet does: the purchase changes the local copy, which is stored before the ack.
    std::int64_t gold = gold_.load();
    const Value ack = treasure_.buy(static_cast<std::int32_t>(req.get("ProductID").asInteger(0)),
                                    static_cast<std::int32_t>(req.get("Count").asInteger(0)), gold);
    gold_ = gold;
    send("Desk2TreasureSrvByTicketAck", ack);
    note("treasure: the player buys " + std::to_string(req.get("Count").asInteger(0)) + " in room " +
         std::to_string(req.get("ProductID").asInteger(0)) + ", ret " +
         std::to_string(ack.get("Ret").asInteger(0)));
  } else if (name == "Desk2TreasureSrvTickNumberReq") {
    send("Desk2TreasureSrvTickNumberAck",
         treasure_.ticketNumbers(static_cast<std::int32_t>(req.get("ProductID").asInteger(0))));
  } else if (name == "Desk2TreasureSrvCurrentParticipationReq") {
    send("Desk2TreasureSrvCurrentParticipationAck",
         treasure_.participants(static_cast<std::int32_t>(req.get("ProductID").asInteger(0))));
  } else if (name == "Desk2TreasureSrvPlayerParticipationReq") {
    send("Desk2TreasureSrvPlayerParticipationAck", treasure_.playerRecords());
  } else if (name == "Desk2TreasureSrvPastRecordsReq") {
    send("Desk2TreasureSrvPastRecordsAck",
         treasure_.pastRecords(static_cast<std::int32_t>(req.get("ProductID").asInteger(0))));
  } else if (name == "DeskToRummySrvPlayerCommandReq") {
    // Turns the nested lists of the request into groups of cards. Both levels count from 1, and a
    // missing list gives no groups.
    std::vector<std::vector<Card>> groups;
    const Value& list = req.get("Groups");
    for (std::int64_t i = 1; list.isTable() && i <= static_cast<std::int64_t>(list.asTable()->length());
         ++i) {
      const Value cards = list.get(Value(i)).get("Cards");
      std::vector<Card> group;
      for (std::int64_t k = 1; cards.isTable() && k <= static_cast<std::int64_t>(cards.asTable()->length());
           ++k)
        group.push_back(static_cast<Card>(cards.get(Value(k)).asInteger(0)));
      // Empty groups are passed on too, so the table sees the same number of groups as the client
      // sent.
      groups.push_back(group);
    }
    RummyTable* rummy = seatedRummy();
    // Without a seat no table could answer, so the refusal is built here, with the command
    // repeated so that the client can match it.
    if (!rummy) {
      send("DeskToRummySrvPlayerCommandAck", fields({{"Ret", RummyTable::kInvalid},
                                                     {"Command", req.get("Command")},
                                                     {"Reason", "not at a table"}}));
      return;
    }
    // A move can end the round and pay out, so it runs with the gold.
    withGold([&](std::int64_t& gold) {
      return rummy->command(static_cast<std::int32_t>(req.get("Command").asInteger(0)),
                            static_cast<Card>(req.get("Card").asInteger(0)), groups, now(), gold);
    });
  } else if (name == "DeskToRummyPoolSrvRoundInfoReq" || name == "DeskToRummyDealesSrvResultReq" ||
             name == "RummyDealesSrvToDeskGameEndReq") {
    // Asked of the table the player sits at; another table has nothing to say.
    const std::int64_t game =
        name == "DeskToRummyPoolSrvRoundInfoReq" ? RummyTable::kPoolGameId : RummyTable::kDealsGameId;
    RummyTable* rummy = seatedRummy();
    // These requests name no game, so the message itself decides which table is meant: round info
    // belongs to pool rummy, the other two to deals rummy. A player elsewhere gets no answer, only
    // an event line.
    if (!rummy || rummy->gameId() != game) {
      note("rummy: " + name + " ignored, the player is not at that table");
      return;
    }
    // Only reads the table's state, so the gold is not involved.
    sendAll({name == "DeskToRummyPoolSrvRoundInfoReq"  ? rummy->poolScores()
             : name == "DeskToRummyDealesSrvResultReq" ? rummy->dealResult()
                                                       : rummy->dealsEnd()});
  } else if (name == "Client2ProxyReqPlayerSitDown") {
    // Entering Hold'em and taking a seat are separate requests; the balance can change from here
    // on, so sitting, standing, commands and switching go through withGold().
    withGold([&](std::int64_t& gold) {
      return holdem_.sitDown(static_cast<std::int32_t>(req.get("SeatNo").asInteger(0)), now(), gold);
    });
  } else if (name == "Client2ProxyReqPlayerStandUp") {
    withGold([&](std::int64_t& gold) { return holdem_.standUp(now(), gold); });
  } else if (name == "DeskToGameSrvPlayerCommandReq") {
    withGold([&](std::int64_t& gold) {
      return holdem_.command(static_cast<std::int32_t>(req.get("Command").asInteger(0)),
                             req.get("Gold").asInteger(0), now(), gold);
    });
  } else if (name == "DeskToGameSrvPlayerShowCardReq") {
    sendAll(holdem_.showCards());
  } else if (name == "Client2ProxyReqSwitchTable") {
    withGold([&](std::int64_t& gold) { return holdem_.switchTable(now(), gold); });
  } else if (name == "DeskToTeenPattiSrvPlayerCommandReq") {
    withGold([&](std::int64_t& gold) {
      return teenPatti_.command(static_cast<std::int32_t>(req.get("Command").asInteger(0)), now(), gold);
    });
  } else if (name == "DeskToTeenPattiSrvPlayerCompareReq") {
    withGold(
        [&](std::int64_t& gold) { return teenPatti_.compare(req.get("Accept").asBool(false), now(), gold); });
  } else if (name == "Client2ProxyReqLeaveGame") {
    // Leaves all the tables without asking where the player sits, and before the ack, so no tick
    // of a left table follows it.
    table_.leave();
    teenPatti_.leave();
    pokerWar_.leave();
    holdem_.leave();
    for (RummyTable& rummy : rummies_) rummy.leave();
    treasure_.leave();
    send("Client2ProxyAckLeaveGame", fields({{"Ret", 0}, {"UserID", options_.userId}}));
    note("table: the player left");
  } else if (name == "Client2BattleSrvReqBet") {
    // The same steps as the Poker War bet, at the Dragon Tiger table.
    std::int64_t gold = gold_.load();
    Value ack = table_.bet(static_cast<std::int32_t>(req.get("Area").asInteger(0)),
                           req.get("Gold").asInteger(0), gold);
    gold_ = gold;
    send("Client2BattleSrvAckBet", ack);
    note("table: bet " + std::to_string(req.get("Gold").asInteger(0)) + " on area " +
         std::to_string(req.get("Area").asInteger(0)) + ", ret " +
         std::to_string(ack.get("Ret").asInteger(0)));
  }
}

// Sets the balance to the given amount, not by a difference, and always tells the client, even
// when the amount is lower or unchanged.
void SessionProxy::pushGoldChange(std::int64_t newGold) {
  note("push gold change " + std::to_string(newGold));
  gold_ = newGold;
  send("Client2ProxyPushGoldChange", fields({{"UserID", options_.userId}, {"NewGold", newGold}}));
}

void SessionProxy::pushMarquee(const std::string& msg) {
  send("Client2ProxyPushSysMsg", fields({{"Msg", msg}}));
}

// Sends the notice at once, whatever the timer set at login is doing; that one still fires at its
// own time.
void SessionProxy::pushMaintenance(const std::string& msg) {
  note("push maintenance notice");
  send("Client2ProxyPushSysMain", fields({{"Msg", msg}}));
}

// Only tells the client that it is kicked. The connection stays open on this side and the seats
// are kept until the client disconnects or leaves.
void SessionProxy::kickOut(std::int64_t reason) {
  note("kick out, reason " + std::to_string(reason));
  send("Client2ProxyKickOutUser", fields({{"UserID", options_.userId}, {"Reason", reason}}));
}

void SessionProxy::pushTransWeb(const std::string& content) {
  send("Client2ProxyTransWebMsg", fields({{"UserID", options_.userId}, {"Content", content}}));
}

}  // namespace felt::devserver
