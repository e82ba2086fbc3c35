/*
 * Drives the client socket against a scripted local peer and checks connecting, queueing, partial
 * writes and what the debug log may show. The socket, peer, log and recorded errors come from the
 * fixture, which is built afresh for each test. Most tests connect, queue messages with
 * sendMessage, then step the loop so that the socket writes, and compare the socket's own queue
 * with the frames the peer received. The log tests set gt.debugMode first, and two of them never
 * connect, since sendMessage itself writes the line they check.
 */
#include <gtest/gtest.h>

#include "socket_fixture.h"

namespace felt::test {
namespace {

using Connection = SocketTest;

// The user id serves as a marker: bodies built with different ids differ, so a test can tell which
// heartbeat arrived.
Value heartbeat(std::int64_t userId) {
  Value m = Value::table();
  m.set("UserID", userId);
  return m;
}

TEST_F(Connection, RefusedConnectShowsTheMaintenanceTip) {
  peer.refuse();
  EXPECT_FALSE(socket->connect("127.0.0.1", Value(std::to_string(peer.port())), true));
  ASSERT_EQ(1u, networkErrors.size());
  EXPECT_EQ("connection refused", networkErrors[0]);
  // The published error names the raw cause, while getNetworkError gives the tip key.
  EXPECT_EQ("<ServerMaintenance>", socket->getNetworkError());
  EXPECT_TRUE(log.contains("Socket Blocked Connect failed | connection refused"));
  EXPECT_FALSE(socket->isConnectSucc);
}

TEST_F(Connection, UnresolvableNameReportsNoResolverAnswer) {
  // Labels over 63 bytes are refused by the resolver itself, so nothing leaves the machine.
  std::string host;
  for (int i = 0; i < 4; ++i) host += std::string(70, 'a') + ".";
  host += "invalid";
  EXPECT_FALSE(socket->connect(host, Value("30202"), true));
  ASSERT_EQ(1u, networkErrors.size());
  // Resolver wording differs between systems, so the log is compared with the published error
  // instead of a fixed text.
  EXPECT_TRUE(log.contains("Connect failed when creating socket | " + networkErrors[0]));
  const std::string ex = socket->getNetworkErrorEx();
  EXPECT_NE(std::string::npos, ex.find(" netHost=" + host));
  EXPECT_TRUE(ex.ends_with(" netAddrInfo=nil")) << ex;
}

TEST_F(Connection, ExtendedErrorCarriesTheResolverAnswerAsJson) {
  connect();
  EXPECT_EQ("", socket->getNetworkError());
  EXPECT_EQ(R"( netHost=127.0.0.1 netAddrInfo=[{"addr":"127.0.0.1","family":"inet"}])",
            socket->getNetworkErrorEx());
}

// Unlike a refused connect, a missing address or a nil port returns false without publishing a
// network error.
TEST_F(Connection, MissingAddressOrPortFailsQuietly) {
  EXPECT_FALSE(socket->connect("", Value("1"), true));
  EXPECT_FALSE(socket->connect("127.0.0.1", Value(), true));
  EXPECT_TRUE(networkErrors.empty());
}

// A port given as a number is taken when it is whole (30202.0 included); a
// fraction or one out of range is refused.
TEST_F(Connection, APortIsAWholeNumberOrItsDigits) {
  const auto port = static_cast<std::int64_t>(peer.port());
  struct Case {
    Value port;
    bool connects;
  };
  const Case cases[] = {
      {Value(port), true},
      {Value(static_cast<double>(port)), true},
      {Value(std::to_string(port)), true},
      {Value(static_cast<double>(port) + 0.5), false},
      {Value(70000), false},
      {Value(-1.0), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(socket->connect("127.0.0.1", c.port, true), c.connects) << c.port.toText();
    // Closes quietly after every case, refused ones included, so that no case starts on the
    // connection of the one before.
    socket->close(true);
  }
}

// Ids 1 and 2 are queued while disconnected and id 3 while connected, so the single frame the peer
// gets must carry id 3.
TEST_F(Connection, MessagesQueuedWhileDisconnectedAreNeverSent) {
  const std::uint32_t id = idOf("Client2SrvHeartBeatReq");
  socket->sendMessage(id, heartbeat(1));
  ASSERT_EQ(1u, socket->sendMsgCache.size());
  connect();
  EXPECT_TRUE(socket->sendMsgCache.empty());
  socket->close(true);
  socket->sendMessage(id, heartbeat(2));
  EXPECT_FALSE(socket->send());
  connect();
  socket->sendMessage(id, heartbeat(3));
  ASSERT_TRUE(pumpUntil([&] { return !peer.frames().empty(); }));
  // Runs on for a while after the first frame, so that a stale heartbeat sent late would still be
  // counted below.
  stepFor(0.2, 0.05f);
  ASSERT_EQ(1u, peer.frames().size());
  EXPECT_EQ(probuf.packData(id, heartbeat(3)).value(), peer.frames()[0].body);
}

TEST_F(Connection, CloseQuietlyPublishesNothing) {
  connect();
  socket->close(true);
  EXPECT_TRUE(closedAt.empty());
  connect();
  socket->close();
  EXPECT_EQ(1u, closedAt.size());
  EXPECT_TRUE(socket->closeHeartBeat);
  EXPECT_FALSE(socket->isStartGame);
}

// The peer stops reading so the kernel buffers fill and a write lands only in
// part; the rest must follow in later frames, exactly once, in order.
TEST_F(Connection, APartialWriteIsContinuedWithoutResendingBytes) {
  connect();
  // A small send buffer and a peer that does not read make the partial write come after fewer
  // frames.
  socket->tcpConnection->setSendBufferSize(4096);
  peer.pauseReading(true);
  const std::uint32_t id = idOf("Client2ProxyPushSysMsg");
  std::vector<std::string> frames;
  bool sawPartial = false;
  // 100-byte frames, one written per frame, until the buffers are full.
  for (int i = 0; i < 400000 && !sawPartial; ++i) {
    Value m = Value::table();
    std::string text = std::to_string(i);
    // Pads the number to 70 characters, so 12 becomes "12" and 68 dots. The loop's index has at
    // most six digits, so the subtraction cannot wrap.
    m.set("Msg", text + std::string(70 - text.size(), '.'));
    socket->sendMessage(id, m);
    // Copied before the step, which may write this frame and take it off the queue.
    frames.push_back(socket->sendMsgCache.back());
    ASSERT_EQ(100u, frames.back().size());
    const std::size_t queued = socket->sendMsgCache.size();
    step(0);
    sawPartial = socket->remainSendSize > 0;
    if (sawPartial) {
      EXPECT_EQ(queued, socket->sendMsgCache.size());  // still first in the queue
    }
  }
  ASSERT_TRUE(sawPartial);
  const std::size_t rest = socket->remainSendSize;
  const std::string partly = socket->sendingBuffer;
  // The buffer keeps the whole frame, not just its unsent tail; remainSendSize alone tells how
  // much is left. With 40 bytes remaining, the first 60 of the 100 are already out.
  EXPECT_EQ(partly, socket->sendMsgCache.front());

  peer.pauseReading(false);
  ASSERT_TRUE(pumpUntil([&] { return socket->sendMsgCache.empty(); }, 20));
  std::size_t total = 0;
  for (const auto& f : frames) total += f.size();
  // Lost bytes would keep the count below the total and resent ones would push it past, so only an
  // exact match will do.
  ASSERT_TRUE(peer.waitFor([&] { return peer.bytesReceived() == total; }));
  const auto got = peer.frames();
  ASSERT_EQ(frames.size(), got.size());
  // The first 28 bytes of a frame are its header, which leaves 72 of the 100 for the body. Each
  // text starts with its index, so swapped frames show up here.
  for (std::size_t i = 0; i < got.size(); ++i) ASSERT_EQ(frames[i].substr(28), got[i].body) << i;
  EXPECT_GT(rest, 0u);
}

TEST_F(Connection, OneWriteCallPerFrame) {
  connect();
  const std::uint32_t id = idOf("Client2SrvHeartBeatReq");
  for (int i = 0; i < 3; ++i) socket->sendMessage(id, heartbeat(4));
  step(0);
  // Three were queued and one step wrote one of them, so two remain for the next two steps.
  EXPECT_EQ(2u, socket->sendMsgCache.size());
  step(0);
  step(0);
  EXPECT_TRUE(socket->sendMsgCache.empty());
  ASSERT_TRUE(peer.waitFor([&] { return peer.frames().size() == 3; }));
}

}  // namespace
}  // namespace felt::test

namespace felt::test {
namespace {

TEST_F(Connection, DebugLogsNeverShowCredentials) {
  gt.debugMode = true;
  Value login = Value::table();
  login.set("Origin", 3);
  login.set("Password", "hunter2-secret");
  login.set("strSecret", "fb-app-secret");
  login.set("strToken", "fb-access-token");
  socket->sendMessage(idOf("Client2ProxyReqLogin"), login);
  // Shows that the message was logged at all; without this, the checks for absent secrets would
  // pass on an empty log.
  EXPECT_TRUE(
      log.contains("###### >>> socket 发送消息 msgId = " + std::to_string(idOf("Client2ProxyReqLogin"))));
  for (const char* secret : {"hunter2-secret", "fb-app-secret", "fb-access-token"})
    EXPECT_FALSE(log.contains(secret)) << secret;
}

TEST_F(Connection, DebugLogsMaskPersonalDataAtEveryDepth) {
  gt.debugMode = true;
  Value withdraw = Value::table();
  withdraw.set("BankCardNo", "4111111111111111");
  withdraw.set("CreditCvv", "737");
  withdraw.set("CreditValid", "12/29");
  withdraw.set("CardYear", "2029");
  withdraw.set("CardMonth", "12");
  withdraw.set("CertId", "ABCDE1234F");
  withdraw.set("Mobile", "919876543210");
  withdraw.set("Amount", "500");
  // A token far below where a mask of limited depth would stop looking.
  Value deepest = Value::table();
  deepest.set("Token", "deep-session-token");
  Value nested = deepest;
  // Wraps the token table in 40 more tables, each under "inner", so a mask has to descend all the
  // way to reach it.
  for (int level = 0; level < 40; ++level) {
    Value outer = Value::table();
    outer.set("inner", nested);
    nested = outer;
  }
  withdraw.set("extra", nested);
  Value phoneLogin = Value::table();
  phoneLogin.set("modileNum", "9876501234");
  phoneLogin.set("smsCode", "482913");
  socket->sendMessage(idOf("Client2ProxyReqWithDraw"), withdraw);
  socket->sendMessage(idOf("Client2ProxyReqMoblieLogin"), phoneLogin);
  // The card month is not searched for, because "12" also occurs in the masked phone number
  // "***1234" expected below.
  for (const char* secret : {"4111111111111111", "737", "12/29", "2029", "ABCDE1234F", "919876543210",
                             "deep-session-token", "9876501234", "482913"})
    EXPECT_FALSE(log.contains(secret)) << secret;
  // Phone numbers keep their last four digits, so 919876543210 is logged as ***3210, while the
  // amount stays readable.
  EXPECT_TRUE(log.contains(R"("Mobile":"***3210")"));
  EXPECT_TRUE(log.contains(R"("modileNum":"***1234")"));
  EXPECT_TRUE(log.contains(R"("Amount":"500")"));
}

TEST_F(Connection, HeartbeatsStayOutOfTheDebugLogUnlessAskedFor) {
  gt.debugMode = true;
  connect();
  const std::string sentLine =
      "###### >>> socket 发送消息 msgId = " + std::to_string(idOf("Client2SrvHeartBeatReq"));
  const std::string rcvdLine =
      "###### >>> socket 收到消息: m_msgId = " + std::to_string(idOf("Client2SrvHeartBeatAck"));
  peer.answer(idOf("Client2SrvHeartBeatReq"), idOf("Client2SrvHeartBeatAck"));
  for (bool debugHeart : {false, true}) {
    SCOPED_TRACE(debugHeart);
    gt.debugHeart = debugHeart;
    // Clears the lines of the login and the earlier pass, so each pass judges only its own output.
    log.lines.clear();
    logIn();
    socket->sendHeartbeat(true);
    // The countdown is negative while an answer is awaited, so this waits until the
    // acknowledgement was read and its log line could have been written.
    ASSERT_TRUE(pumpUntil([&] { return socket->heartbeatCD >= 0; }));
    EXPECT_EQ(debugHeart, log.contains(sentLine));
    EXPECT_EQ(debugHeart, log.contains(rcvdLine));
  }
}

}  // namespace
}  // namespace felt::test
