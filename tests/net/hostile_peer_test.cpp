// Peers and proxies that flood, stay silent or send garbage: the client keeps
// its frame, its timelines and its session.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "base/json.h"
#include "socket_fixture.h"
#include "support/silent_listener.h"
#include "support/temp_dir.h"

namespace felt::test {
namespace {

constexpr float kFrame = 0.1f;
// A shorter frame for the flood, so that the four seconds to a heartbeat span 240 reading ticks.
constexpr float kSixtieth = 1.0f / 60;

Value sysMsg(std::string text) {
  Value m = Value::table();
  m.set("Msg", std::move(text));
  m.set("Type", 1);
  return m;
}

Value loginAck(std::int64_t userId) {
  Value m = Value::table();
  m.set("Ret", 0);
  m.set("UserID", userId);
  return m;
}

// Returns the trace rows of one kind in file order and skips lines that don't parse. Callers close
// the trace first, so that the file is complete when it is read.
std::vector<Value> traceRows(const TempDir& dir, std::string_view kind) {
  std::vector<Value> rows;
  std::istringstream in(dir.read("trace.jsonl"));
  for (std::string line; std::getline(in, line);) {
    std::optional<Value> row = parseJson(line);
    if (row && (*row)["kind"].asText() == kind) rows.push_back(*row);
  }
  return rows;
}

// A read clock on which every look takes `step` seconds, so a tick's time
// budget ends after a known number of frames.
class SteppingClock final : public Clock {
 public:
  explicit SteppingClock(double step) : step_(step) {}
  double now() const override { return now_ += step_; }

 private:
  double step_;
  mutable double now_ = 0;
};

// Leaves connecting to each test, because one of them connects twice.
class HostilePeer : public SocketTest {
 protected:
  const std::uint32_t sys = idOf("Client2ProxyPushSysMsg");
  const std::uint32_t balance = idOf("Client2ProxyAckGetBalance");
  const std::uint32_t heartbeatReq = idOf("Client2SrvHeartBeatReq");
  const std::uint32_t heartbeatAck = idOf("Client2SrvHeartBeatAck");
  const std::uint32_t loginReq = idOf("Client2ProxyReqLogin");
  const std::uint32_t loginAnswer = idOf("Client2ProxyAckLogin");

  // Connects and waits until the peer can push to the connection.
  void connectOpen() {
    connect();
    // connect() waits only for the accept count, while a push needs an open connection. Asking for
    // exactly one also makes a second connect in the same test wait until the peer has let go of
    // the first.
    ASSERT_TRUE(peer.waitFor([&] { return peer.openConnections() == 1; }));
  }
  std::size_t framesSeenByPeer(std::uint32_t id) const {
    std::size_t n = 0;
    for (const auto& f : peer.frames()) n += f.msgId == id;
    return n;
  }
  // Goes through sendMessage so that the socket knows a login is waiting; without that, a login
  // answer can be dropped as a repeat.
  void sendLogin() {
    Value body = Value::table();
    body.set("Origin", 1);
    socket->sendMessage(loginReq, body);
  }
};

TEST_F(HostilePeer, AFloodIsReadATickAtATimeInOrderWhileTheHeartbeatKeepsItsCadence) {
  connectOpen();
  peer.answer(heartbeatReq, heartbeatAck);
  logIn();
  record(sys);
  // Each frame read costs 120 us of the tick's 8 ms: the flood spans the heartbeat.
  constexpr double kReadCost = 120e-6;
  SteppingClock readClock(kReadCost);
  socket->setReadClock(readClock);
  constexpr std::size_t kFlood = 20000;
  std::string flood;
  for (std::size_t i = 0; i < kFlood; ++i)
    flood += frameOf("Client2ProxyPushSysMsg", sysMsg(std::to_string(i)));
  peer.pushRaw(std::move(flood));

  const double start = clock.now();
  std::size_t mostInOneTick = 0;
  std::optional<double> firstHeartbeatAt;
  std::size_t dispatchedAtFirstHeartbeat = 0;
  const auto wallEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Loop time moves only in frames that read something: the peer's thread
  // writes at its own pace, and the flood, not the wait for it, must span
  // the heartbeat.
  float dt = 0;
  while (dispatched.size() < kFlood && std::chrono::steady_clock::now() < wallEnd) {
    const std::size_t before = dispatched.size();
    step(dt);
    mostInOneTick = std::max(mostInOneTick, dispatched.size() - before);
    dt = dispatched.size() > before ? kSixtieth : 0;
    if (!firstHeartbeatAt && socket->heartbeatCD < 0) {
      firstHeartbeatAt = clock.now();
      dispatchedAtFirstHeartbeat = dispatched.size();
    }
  }
  ASSERT_EQ(kFlood, dispatched.size());
  for (std::size_t i = 0; i < kFlood; ++i) {
    ASSERT_EQ(std::to_string(i), dispatched[i]["Msg"].asText()) << "frame " << i << " out of order";
  }
  EXPECT_LE(mostInOneTick, static_cast<std::size_t>(CCGameSocket::kReadSecondsPerTick / kReadCost) + 1);
  // The heartbeat went out on time in the middle of the flood, and its answer
  // (queued behind the flood) came within the wait: no reconnection.
  ASSERT_TRUE(firstHeartbeatAt);
  EXPECT_NEAR(4.0, *firstHeartbeatAt - start, 2 * kSixtieth);
  EXPECT_LT(dispatchedAtFirstHeartbeat, kFlood);
  EXPECT_TRUE(peer.waitFor([&] { return framesSeenByPeer(heartbeatReq) >= 1; }));
  EXPECT_TRUE(pumpUntil([&] { return socket->heartbeatCD >= 0; })) << "the answer behind the flood came";
  EXPECT_TRUE(closedAt.empty());
}

// Pushes at 6,000 a second of loop time, well within what the client decodes
// in a frame, for longer than a heartbeat's interval and wait: every tick
// reads what has come, so each heartbeat's answer is read in time and the
// session holds. Each frame starts once the peer has sent its pushes, and the
// read clock (the loop's, still within a frame) leaves the count of frames
// alone to decide how much a tick reads.
TEST_F(HostilePeer, AFloodTheClientReadsInTimeLeavesTheHeartbeatOnTime) {
  connectOpen();
  peer.answer(heartbeatReq, heartbeatAck);
  logIn();
  record(sys);
  constexpr float kFrame30 = 1.0f / 30;
  constexpr int kFrames = 300;  // ten seconds
  constexpr int kPerFrame = 200;
  std::vector<std::string> pushes(kFrames);
  for (int f = 0; f < kFrames; ++f) {
    for (int i = 0; i < kPerFrame; ++i)
      pushes[f] += frameOf("Client2ProxyPushSysMsg", sysMsg(std::to_string(f * kPerFrame + i)));
  }
  socket->setReadClock(clock);
  std::size_t sent = peer.bytesSent();
  for (int f = 0; f < kFrames; ++f) {
    sent += pushes[f].size();
    peer.pushRaw(std::move(pushes[f]));
    ASSERT_TRUE(peer.waitFor([&] { return peer.bytesSent() >= sent; }))
        << "the pushes back up: the client falls behind";
    step(kFrame30);
  }
  const std::size_t total = static_cast<std::size_t>(kFrames) * kPerFrame;
  ASSERT_TRUE(closedAt.empty()) << "the heartbeat's answer waited behind the flood";
  ASSERT_TRUE(pumpUntil([&] { return dispatched.size() >= total; })) << dispatched.size();
  for (std::size_t i = 0; i < total; ++i) {
    ASSERT_EQ(std::to_string(i), dispatched[i]["Msg"].asText()) << "frame " << i << " out of order";
  }
  EXPECT_GE(framesSeenByPeer(heartbeatReq), 2u);
  EXPECT_TRUE(reLoginAt.empty());
}

// The time budget, not a count, ends a tick's reading: at 1 ms a frame the
// 8 ms budget takes eight frames a tick, and the rest come in order later.
TEST_F(HostilePeer, ATicksReadingEndsWithItsTimeBudget) {
  connectOpen();
  record(sys);
  SteppingClock readClock(0.001);
  socket->setReadClock(readClock);
  std::string burst;
  for (int i = 0; i < 100; ++i) burst += frameOf("Client2ProxyPushSysMsg", sysMsg(std::to_string(i)));
  // The whole burst waits in the kernel before the first tick, so only the
  // time budget can end a tick's reading.
  const std::size_t sent = peer.bytesSent() + burst.size();
  peer.pushRaw(std::move(burst));
  ASSERT_TRUE(peer.waitFor([&] { return peer.bytesSent() >= sent; }));
  std::size_t mostInOneTick = 0, before = 0;
  ASSERT_TRUE(pumpUntil([&] {
    mostInOneTick = std::max(mostInOneTick, dispatched.size() - before);
    before = dispatched.size();
    return dispatched.size() >= 100;
  }));
  EXPECT_EQ(mostInOneTick, 8u);
  for (std::size_t i = 0; i < dispatched.size(); ++i)
    EXPECT_EQ(std::to_string(i), dispatched[i]["Msg"].asText());
}

TEST_F(HostilePeer, ABigBodyArrivesOverSeveralTicksWithinTheByteBudget) {
  connectOpen();
  record(sys);
  // One mebibyte, meant to be larger than what a single tick may read.
  const std::string text(1 << 20, 'x');
  peer.pushRaw(frameOf("Client2ProxyPushSysMsg", sysMsg(text)));
  std::size_t ticks = 0, mostBytes = 0, last = 0;
  ASSERT_TRUE(pumpUntil([&] {
    // Counts checks of the condition; the first happens before any frame has run.
    ++ticks;
    // The buffer is sampled only while a body is being read, and its growth since the last sample
    // is what one tick added. Taking the smaller of the two sizes gives 0 when the buffer has
    // shrunk, where a plain unsigned subtraction would wrap to a huge number.
    if (socket->recvState == CCGameSocket::RecvState::Body) {
      mostBytes =
          std::max(mostBytes, socket->recvingBuffer.size() - std::min(last, socket->recvingBuffer.size()));
      last = socket->recvingBuffer.size();
    }
    return !dispatched.empty();
  }));
  EXPECT_EQ(text, dispatched[0]["Msg"].asText());
  EXPECT_LE(mostBytes, CCGameSocket::kReadBytesPerTick);
  // The encoded body is slightly longer than the text, so the text's size gives a lower bound on
  // the ticks.
  EXPECT_GE(ticks, (text.size() / CCGameSocket::kReadBytesPerTick));
}

TEST_F(HostilePeer, UndecodableBodiesReachNoHandlerInDebugAndReleaseBuilds) {
  // Both passes share one socket, so each must leave it closed and without a trace.
  for (const bool debug : {true, false}) {
    SCOPED_TRACE(debug ? "debug build" : "release build");
    TempDir dir;
    Trace trace;
    ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
    socket->setTrace(&trace);
    gt.debugMode = debug;
    connectOpen();
    // Without this the second pass would find the first pass's message and stop waiting at once.
    dispatched.clear();
    record(balance);
    record(loginAnswer);
    // With a login outstanding, the bad answer is dropped for being undecodable and not for being
    // a repeat.
    sendLogin();
    Value ok = Value::table();
    ok.set("Ret", 0);
    ok.set("Gold", 5);
    // A login answer and a balance answer that are not protobuf, then a good one.
    peer.pushRaw(devserver::ProxyPeer::frame(loginAnswer, "\xff\xff\xff\xff") +
                 devserver::ProxyPeer::frame(balance, "\x0a\xff") + frameOf("Client2ProxyAckGetBalance", ok));
    // The good frame is last in the same push, so its arrival shows that both bad ones have been
    // dealt with.
    ASSERT_TRUE(pumpUntil([&] { return !dispatched.empty(); }));
    step(0);
    ASSERT_EQ(1u, dispatched.size());
    EXPECT_EQ(5, dispatched[0]["Gold"].asInteger());
    EXPECT_TRUE(socket->isConnectSucc);
    trace.close();
    const std::vector<Value> dropped = traceRows(dir, "recv_dropped");
    ASSERT_EQ(2u, dropped.size());
    EXPECT_EQ("Client2ProxyAckLogin", dropped[0]["type"].asText());
    EXPECT_EQ("undecodable", dropped[0]["why"].asText());
    EXPECT_EQ("Client2ProxyAckGetBalance", dropped[1]["type"].asText());
    // The trace ends with this pass while the socket lives on.
    socket->setTrace(nullptr);
    socket->close(true);
  }
}

TEST_F(HostilePeer, ADuplicateLoginAnswerIsDroppedNotHandledTwice) {
  TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  socket->setTrace(&trace);
  connectOpen();
  record(loginAnswer);
  sendLogin();
  // Both answers travel in one push, so the second is already on its way when the first one ends
  // the wait for a login.
  peer.pushRaw(frameOf("Client2ProxyAckLogin", loginAck(9)) + frameOf("Client2ProxyAckLogin", loginAck(9)));
  ASSERT_TRUE(pumpUntil([&] { return !dispatched.empty(); }));
  // Gives the second answer ten more frames to show up before the count is taken.
  for (int i = 0; i < 10; ++i) step(kFrame);
  EXPECT_EQ(1u, dispatched.size());
  EXPECT_TRUE(log.contains("Client2ProxyAckLogin dropped, a repeat no login request waits for"));
  trace.close();
  EXPECT_EQ(1u, traceRows(dir, "recv_dropped").size());
  // A new request is answered again.
  sendLogin();
  peer.pushRaw(frameOf("Client2ProxyAckLogin", loginAck(9)));
  ASSERT_TRUE(pumpUntil([&] { return dispatched.size() == 2; }));
}

TEST_F(HostilePeer, AnUnansweredLoginIsAReadFailureThatEndsInTheRetryPopup) {
  connectOpen();
  peer.silence(loginReq);
  // The session manager's re-login sends the saved login again.
  socket->seams().reLogin = [this] {
    reLoginAt.push_back(clock.now());
    sendLogin();
  };
  const double start = clock.now();
  sendLogin();
  // 49 frames of 0.1 s reach 4.9 s, just short of the limit. The two further steps pass 5.0 s even
  // if rounding leaves the first a hair below it.
  for (int frame = 0; frame < 49; ++frame) step(kFrame);
  EXPECT_TRUE(closedAt.empty()) << "the login may take the heartbeat's wait";
  step(kFrame);
  step(kFrame);
  ASSERT_EQ(1u, closedAt.size());
  EXPECT_NEAR(5.0, closedAt[0] - start, 2 * kFrame);
  EXPECT_TRUE(log.contains("reloginServer desc:receive_2"));
  // Each attempt connects, logs in again and waits again; after three
  // attempts and five seconds the series gives up with the retry popup.
  stepFor(25, kFrame, [&] { ASSERT_LE(popups.size(), 1u); });
  ASSERT_EQ(1u, popups.size());
  EXPECT_GE(reLoginAt.size(), 3u);
  EXPECT_EQ("<ConnectTimeoutRetry>", popups[0].text);
  EXPECT_GE(loadingRemoved, 1);
}

// A proxy address that drops every packet: connects end only by their limit.
class SilentProxy : public SocketTest {
 protected:
  void SetUp() override {
    SocketTest::SetUp();
    ASSERT_TRUE(silent.ready());
    connect();
    logIn();
    // Changed only after the session is up on the real peer, so the first connect succeeds and
    // only reconnects meet the silent address.
    gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(silent.port())};
  }
  SilentListener silent;
};

TEST_F(SilentProxy, ReconnectAttemptsNeverBlockTheLoopAndKeepTheirTimeline) {
  TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  socket->setTrace(&trace);
  const double start = clock.now();
  socket->reloginServer("receive_1");
  std::vector<double> failedAt;
  double slowestFrame = 0;
  // Real time is measured here because a blocking connect would not move the manual clock.
  auto frameStart = std::chrono::steady_clock::now();
  stepFor(30, kFrame, [&] {
    const auto now = std::chrono::steady_clock::now();
    // The span between two callbacks covers one whole frame, so a step that waited out a connect
    // would stand out.
    slowestFrame = std::max(slowestFrame, std::chrono::duration<double>(now - frameStart).count());
    frameStart = now;
    // Notes the loop time of each failure as the error list grows.
    if (networkErrors.size() > failedAt.size()) failedAt.push_back(clock.now() - start);
  });
  EXPECT_LT(slowestFrame, 0.5) << "a frame waited for a connect";
  // Attempts start 0.5 s apart and each waits its 7 s: 3 attempts, then the popup.
  ASSERT_EQ(3u, failedAt.size());
  // Each round adds 0.5 s of delay and 7 s of waiting: 7.5, 15 and 22.5. The tolerance widens by a
  // frame per round because lateness adds up.
  EXPECT_NEAR(7.5, failedAt[0], 2 * kFrame);
  EXPECT_NEAR(15.0, failedAt[1], 3 * kFrame);
  EXPECT_NEAR(22.5, failedAt[2], 4 * kFrame);
  for (const std::string& error : networkErrors) EXPECT_EQ("timeout", error);
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("<ConnectTimeoutRetry>", popups[0].text) << "never a bare \"timeout\"";
  EXPECT_EQ("Retry", popups[0].middleButtonText);
  EXPECT_FALSE(socket->isConnecting());
  // The series as the trace tells it: the close, each attempt, the give-up.
  trace.close();
  EXPECT_FALSE(traceRows(dir, "socket_closed").empty());
  const std::vector<Value> steps = traceRows(dir, "reconnect");
  // Three attempt rows and a final one for giving up, which keeps the reason the series was
  // started with.
  ASSERT_EQ(4u, steps.size());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i + 1, steps[static_cast<std::size_t>(i)]["attempt"].asInteger());
  EXPECT_TRUE(steps[3]["gaveUp"].truthy());
  EXPECT_EQ("receive_1", steps[3]["why"].asText());
  socket->setTrace(nullptr);
}

TEST_F(SilentProxy, ClosingDropsAPendingConnectAndLetsANewSeriesStart) {
  socket->reloginServer("receive_1");
  // Just past the half-second delay, so the connect has started and can't have reached its limit.
  stepFor(0.5 + kFrame, kFrame);
  ASSERT_TRUE(socket->isConnecting());
  socket->close(true);
  EXPECT_FALSE(socket->isConnecting());
  // With this flag cleared, the later reloginServer call isn't taken for one made during a running
  // series.
  EXPECT_FALSE(socket->isReconnectFlag);
  // Longer than the 7 s limit, so a connect that had survived the close would have reported its
  // time-out by now.
  stepFor(10, kFrame);
  EXPECT_TRUE(networkErrors.empty()) << "a dropped connect reports nothing";
  gt.LoginServer = AddressRecord{"127.0.0.1", std::to_string(peer.port())};
  socket->reloginServer("update");
  // One frame may start the connect and a later one notice that it finished, hence two frames of
  // slack.
  stepFor(0.5 + 2 * kFrame, kFrame);
  EXPECT_TRUE(socket->isConnectSucc);
  EXPECT_EQ(1u, reLoginAt.size());
}

}  // namespace
}  // namespace felt::test
