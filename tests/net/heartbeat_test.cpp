/*
 * Runs a CCGameSocket on a manual clock through its heartbeat and its reconnect series, then
 * checks what SocketTest recorded: close times, re-logins, popups and error events. A test sets
 * how the peer or the host behaves, starts the session or the series, and steps frames, which move
 * the clock and the timers together. heartbeatCD is the value to watch: it is negative while a
 * request waits for its answer. Every expected time is met only to within a frame or so, because
 * timers are looked at once per frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "base/json.h"
#include "support/temp_dir.h"
#include "socket_fixture.h"

namespace felt::test {
namespace {

// Frame length in seconds; the tolerances below are sized by it.
constexpr float kFrame = 0.1f;

// Starts connected but not logged in, so that a test can choose its peer behaviour, clock and
// heartbeat state first.
class Heartbeat : public SocketTest {
 protected:
  const std::uint32_t req = idOf("Client2SrvHeartBeatReq");
  const std::uint32_t ack = idOf("Client2SrvHeartBeatAck");

  void SetUp() override {
    SocketTest::SetUp();
    connect();
  }

  std::size_t requestsSeen() const {
    std::size_t n = 0;
    // The comparison adds 1 or 0 for each frame.
    for (const auto& f : peer.frames()) n += f.msgId == req;
    return n;
  }
};

TEST_F(Heartbeat, AnsweredRequestsGoOutEveryFourSecondsWithoutReconnecting) {
  peer.answer(req, ack);
  logIn(777);
  std::vector<double> sentAt;
  const double start = clock.now();
  // Sends fall near 4, 8, 12 and 16 s. Even if each one is a frame late the fourth comes by 16.4
  // s, and a fifth is not due before 20 s, so 17 s gives exactly four.
  while (clock.now() - start < 17) {
    step(kFrame);
    if (socket->heartbeatCD < 0) {
      sentAt.push_back(clock.now());
      // Waiting for the answer in zero-length frames keeps network delay out of the measured
      // four-second gaps.
      ASSERT_TRUE(pumpUntil([&] { return socket->heartbeatCD >= 0; }));
    }
  }
  ASSERT_EQ(4u, sentAt.size());
  // One frame of 0.1 s plus a little room for rounding.
  EXPECT_NEAR(4.0, sentAt[0] - start, 0.11);
  for (std::size_t i = 1; i < sentAt.size(); ++i) EXPECT_NEAR(4.0, sentAt[i] - sentAt[i - 1], 0.11);
  EXPECT_EQ(4u, requestsSeen());
  Value expected = Value::table();
  expected.set("UserID", 777);
  EXPECT_EQ(probuf.packData(req, expected).value(), peer.frames().back().body);
  EXPECT_TRUE(closedAt.empty());
  EXPECT_EQ(std::optional<bool>(true), gt.IsSendheartbeat);
  ASSERT_TRUE(gt.delayTime.has_value());
  EXPECT_GE(*gt.delayTime, 0);
  EXPECT_EQ(std::optional<double>(0), socket->getLastReplayInterval());
}

TEST_F(Heartbeat, StampsTheRequestTimeInSecondsAndMilliseconds) {
  // A fraction of .25 is exact in binary, so the split into 1796083200 s and 250 ms can be
  // compared for equality.
  clock.set(1796083200.25);
  logIn();
  socket->sendHeartbeat(true);
  EXPECT_EQ(std::optional<std::int64_t>(1796083200), gt.m_sec);
  EXPECT_EQ(std::optional<std::int64_t>(250), gt.m_usec);
  EXPECT_EQ(-1, socket->heartbeatCD);
  clock.advance(0.120);
  // The answer is handed in directly, so the delay is just the 0.120 s the clock was advanced: 120
  // ms. It also puts the countdown back to 4.
  socket->onRcvHeartbeat(Value::table());
  EXPECT_NEAR(120, gt.delayTime.value(), 1);
  EXPECT_EQ(4, socket->heartbeatCD);
}

TEST_F(Heartbeat, SilentServerClosesAfterFiveSecondsAndRetriesHalfASecondLater) {
  logIn();
  double sentAt = 0;
  const auto accepted = peer.connectionsAccepted();
  // About 4 s to the request, 5 s of silence and 0.5 s to the retry make 9.5 s; the remaining time
  // would reveal a second close or login.
  stepFor(15, kFrame, [&] {
    // Zero means "not sent yet", so only the first request's time is kept.
    if (sentAt == 0 && socket->heartbeatCD < 0) sentAt = clock.now();
  });
  ASSERT_GT(sentAt, 0);
  ASSERT_EQ(1u, closedAt.size());
  EXPECT_GT(closedAt[0] - sentAt, 5.0 - 1e-3);
  EXPECT_LT(closedAt[0] - sentAt, 5.0 + 2 * kFrame);
  EXPECT_TRUE(socket->netWorkChangeFlag);
  EXPECT_TRUE(log.contains("reloginServer desc:update"));
  // The attempt connected and asked the session manager for a new login.
  ASSERT_EQ(1u, reLoginAt.size());
  EXPECT_NEAR(0.5, reLoginAt[0] - closedAt[0], kFrame + 1e-3);
  EXPECT_TRUE(socket->isConnectSucc);
  EXPECT_FALSE(socket->isReconnectFlag);
  // The peer counts connections at its own pace, so the count has to be waited for.
  ASSERT_TRUE(peer.waitFor([&] { return peer.connectionsAccepted() == accepted + 1; }));
  // Idle until the next login answer: no further requests.
  EXPECT_FALSE(socket->isStartGame);
}

TEST_F(Heartbeat, ClosedHeartbeatSendsNothingYetTimesOut) {
  socket->setIsStartGame(true);  // closeHeartBeat stays true
  // The close is due at 9 s and the retry half a second after it, so stopping at 9.3 s sees the
  // close alone.
  stepFor(9.3, kFrame);
  EXPECT_EQ(0u, requestsSeen());
  ASSERT_EQ(1u, closedAt.size());
  EXPECT_NEAR(4.0 + 5.0, closedAt[0] - ManualClock::kDefaultStart, 2 * kFrame);
}

// Starts from a logged-in session, the state in which a lost connection leads to a reconnect
// series.
class Reconnect : public SocketTest {
 protected:
  void SetUp() override {
    SocketTest::SetUp();
    connect();
    logIn();
  }
  // Counts reported network errors, so an attempt that connects is not included.
  std::size_t attempts() const { return networkErrors.size(); }
};

TEST_F(Reconnect, UnreachableServerGivesUpAfterThreeTriesAndFiveSecondsWithOnePopup) {
  peer.refuse();
  const double start = clock.now();
  socket->reloginServer("receive_1");
  // Giving up needs both three attempts and five seconds. At 4.9 s the attempts, half a second
  // apart, have long passed three, yet no popup may show.
  stepFor(4.9, kFrame);
  EXPECT_TRUE(popups.empty());
  EXPECT_GE(attempts(), 3u);
  stepFor(2, kFrame);
  ASSERT_EQ(1u, popups.size());
  // Kept to prove later that no attempt runs while the popup is open.
  const std::size_t attemptsAtGiveUp = attempts();
  EXPECT_GE(attemptsAtGiveUp, 3u);
  EXPECT_EQ("<ServerMaintenance>", popups[0].text);
  EXPECT_EQ("Retry", popups[0].middleButtonText);
  EXPECT_EQ(32, popups[0].fontSize);
  EXPECT_TRUE(popups[0].hideCloseButton);
  EXPECT_EQ(160, popups[0].maskOpacity);
  EXPECT_EQ(1, loadingRemoved);
  EXPECT_FALSE(socket->isReconnectFlag);
  EXPECT_EQ(0, socket->loginReconnectNum);
  EXPECT_GE(clock.now() - start, 5.0);

  // Nothing more happens while the popup waits, and a second request never stacks.
  stepFor(3, kFrame);
  socket->showRetryUi("<ConServerFail>", "again");
  EXPECT_EQ(1u, popups.size());
  EXPECT_EQ(attemptsAtGiveUp, attempts());

  // "Retry" starts a fresh series behind the loading overlay.
  popups[0].onPressed();
  ASSERT_EQ(1u, loadingShown.size());
  EXPECT_EQ("", loadingShown[0]);
  peer.listenAgain();
  // The server listens again before the new series makes its first connect, so one attempt is
  // enough.
  stepFor(0.1 + 0.5 + kFrame, kFrame);
  EXPECT_EQ(1u, reLoginAt.size());
  EXPECT_TRUE(socket->isConnectSucc);
}

TEST_F(Reconnect, TheTraceShowsTheCloseAndEachAttempt) {
  test::TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  socket->setTrace(&trace);
  peer.refuse();
  socket->reloginServer("receive_1");
  // An attempt is traced when it is scheduled and its connect when it runs. Attempt 1 is scheduled
  // at 0 s and connects at 0.5 s, attempt 2 connects at 1.0 s, and attempt 3 is then scheduled for
  // 1.5 s: three "reconnect" rows but two "connect" rows.
  stepFor(1.2, kFrame);
  // The socket outlives this local trace, so it has to let go of the pointer first.
  socket->setTrace(nullptr);
  trace.close();
  std::vector<std::string> kinds;
  // Hides the fixture's attempts() within this test.
  std::vector<std::int64_t> attempts;
  std::istringstream lines(dir.read("trace.jsonl"));
  for (std::string line; std::getline(lines, line);) {
    auto v = parseJson(line);
    if (!v) continue;
    kinds.push_back(v->get("kind").asText());
    if (kinds.back() == "reconnect") attempts.push_back(v->get("attempt").asInteger());
  }
  ASSERT_FALSE(kinds.empty());
  EXPECT_EQ(kinds[0], "socket_closed");
  EXPECT_EQ(attempts, (std::vector<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "connect"), 2);  // the third is 0.5 s away
}

TEST_F(Reconnect, OnTheLoginSceneThePopupReadsOkAndDoesNotRetry) {
  // The popup's button depends on the running scene, which the socket asks for through a seam.
  runningScene = "CCLoginScene";
  peer.refuse();
  socket->reloginServer("receive_2");
  stepFor(7, kFrame);
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("Ok", popups[0].middleButtonText);
  const std::size_t before = attempts();
  popups[0].onPressed();
  EXPECT_FALSE(socket->isPopupNetErrorTips);
  stepFor(3, kFrame);
  EXPECT_EQ(before, attempts());
  EXPECT_TRUE(loadingShown.empty());
}

TEST_F(Reconnect, WithoutAnErrorTextThePopupShowsTheTimeoutTip) {
  // With no stored error the popup falls back to the timeout tip, not to the text passed in.
  socket->networkError.clear();
  socket->showRetryUi("<ConServerFail>", "reloginServer");
  ASSERT_EQ(1u, popups.size());
  EXPECT_EQ("<ConnectTimeoutRetry>", popups[0].text);
}

TEST_F(Reconnect, ACallWhileAnAttemptIsPendingDoesNothing) {
  socket->reloginServer("receive_1");
  ASSERT_EQ(1u, closedAt.size());
  // The first call has already closed the socket and counted attempt 1; a second close or a count
  // of 2 would mean that the series had been restarted.
  socket->reloginServer("update");
  EXPECT_EQ(1u, closedAt.size());
  EXPECT_EQ(1, socket->loginReconnectNum);
  stepFor(0.6, kFrame);
  EXPECT_EQ(1u, reLoginAt.size());
}

TEST_F(Reconnect, ALoginAnswerClearsTheAttemptCount) {
  peer.refuse();
  socket->reloginServer("receive_1");
  stepFor(1.2, kFrame);
  EXPECT_GE(socket->loginReconnectNum, 2);
  // This is the call logIn() makes too, so a successful login gives the next series its full three
  // attempts.
  socket->setIsStartGame(true);
  EXPECT_EQ(0, socket->loginReconnectNum);
}

TEST_F(Reconnect, BackToLoginEndsEverythingForGood) {
  peer.refuse();
  socket->reloginServer("receive_1");
  const std::size_t before = attempts();
  socket->replaceToLogin();
  EXPECT_EQ(1, loginScenesShown);
  // One close comes from reloginServer and one from replaceToLogin.
  EXPECT_EQ(2u, closedAt.size());
  // Longer than the five seconds a series needs to give up, so a surviving one would show its
  // popup.
  stepFor(10, kFrame);
  EXPECT_EQ(before, attempts());
  EXPECT_TRUE(popups.empty());
  EXPECT_EQ(0, socket->loginReconnectNum);
  EXPECT_EQ(0u, director.getScheduler().timerCount());
}

class IOSNetworkWatch : public SocketTest {
 protected:
  // The platform has to reach the base constructor, because GlobalState is built with it.
  IOSNetworkWatch() : SocketTest(TargetPlatform::IPhone) {}
};

TEST_F(IOSNetworkWatch, LostNetworkStopsTheSessionAndALaterLoginReconnects) {
  // The listener begins when the socket is created, before any connection.
  EXPECT_EQ(1u, host.callsTo("NetState.beginNetListener").size());
  connect();
  logIn();
  host.answerText("NetState.getNetWorkType", "deviceNONetWork");
  // The watch polls the host, so the new answer is noticed only at the next poll.
  stepFor(1.05, kFrame);
  ASSERT_EQ(1u, loadingShown.size());
  EXPECT_EQ("<ConnectFailCheckNet>", loadingShown[0]);
  EXPECT_FALSE(socket->isStartGame);
  EXPECT_TRUE(socket->netWorkChangeFlag);
  const std::size_t asked = host.callsTo("NetState.getNetWorkType").size();
  stepFor(3, kFrame);
  EXPECT_EQ(asked, host.callsTo("NetState.getNetWorkType").size());  // idle while logged out

  host.answerText("NetState.getNetWorkType", "WIFI");
  // logIn() only sets session state. The reconnect comes from the watch, which finds the network
  // back while netWorkChangeFlag is still set.
  logIn();
  stepFor(1.05, kFrame);
  EXPECT_FALSE(socket->netWorkChangeFlag);
  EXPECT_TRUE(log.contains("reloginServer desc:netWorkRecover"));
}

TEST_F(Reconnect, OffIOSTheWatchNeverAsksTheHost) {
  stepFor(3, kFrame);
  EXPECT_TRUE(host.calls().empty());
  EXPECT_TRUE(closedAt.empty());
}

}  // namespace
}  // namespace felt::test
