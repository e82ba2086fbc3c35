/*
 * Feeds raw bytes from a local peer to the socket and checks how they are cut into frames, decoded
 * and dispatched. A frame is a 28-byte header followed by a body whose length comes from the
 * header's size field, and the reader switches between a Head and a Body state. An id without a
 * handler is dropped while reading; kept messages are dispatched afterwards, where the handler is
 * looked up again. A bad size or a closed connection ends in a reconnection.
 */
#include <gtest/gtest.h>

#include "socket_fixture.h"

namespace felt::test {
namespace {

Value sysMsg(std::string text, int type = 0) {
  Value m = Value::table();
  m.set("Msg", std::move(text));
  m.set("Type", type);
  return m;
}

class FrameReader : public SocketTest {
 protected:
  const std::uint32_t sys = idOf("Client2ProxyPushSysMsg");
  const std::uint32_t balance = idOf("Client2ProxyAckGetBalance");

  void SetUp() override {
    SocketTest::SetUp();
    connect();
    // connect can return before the peer has accepted, and bytes pushed earlier than that would
    // have no connection to go to.
    ASSERT_TRUE(peer.waitFor([&] { return peer.openConnections() == 1; }));
  }
};

TEST_F(FrameReader, ReadsTwoFramesOfOneWriteBeforeDispatchingEither) {
  // Needed although this handler is never called: with it in place at reading time, the second
  // frame is decoded and kept.
  record(balance);
  // The first handler drops the second's: the second frame was already kept,
  // so it reaches dispatch and is reported as not dispatchable.
  socket->registerMsgListener(sys, {this, {}, [this](const Value& m) {
                                      dispatched.push_back(m);
                                      socket->unregisterMsgListener(balance);
                                    }});
  Value ack = Value::table();
  ack.set("Ret", 0);
  ack.set("Gold", 42);
  // One write carries both frames, so both can be read before the first handler runs and removes
  // the second one's.
  peer.pushRaw(frameOf("Client2ProxyPushSysMsg", sysMsg("first")) +
               frameOf("Client2ProxyAckGetBalance", ack));
  ASSERT_TRUE(pumpUntil([&] { return !dispatched.empty(); }));
  ASSERT_EQ(1u, dispatched.size());
  EXPECT_EQ("first", dispatched[0]["Msg"].asText());
  // The id is not part of the body; the socket adds it to the decoded table as m_msgId.
  EXPECT_EQ(sys, dispatched[0]["m_msgId"].asInteger());
  EXPECT_TRUE(log.contains("=======>>> 提示: Socket 不能分发消息 m_msgId = " + std::to_string(balance)));
}

TEST_F(FrameReader, DispatchesBothFramesOfOneReadInArrivalOrderInOneFrame) {
  record(sys);
  peer.pushRaw(frameOf("Client2ProxyPushSysMsg", sysMsg("a")) +
               frameOf("Client2ProxyPushSysMsg", sysMsg("b")));
  ASSERT_TRUE(pumpUntil([&] { return dispatched.size() == 2; }));
  EXPECT_EQ("a", dispatched[0]["Msg"].asText());
  EXPECT_EQ("b", dispatched[1]["Msg"].asText());
  // Equal frame numbers show that the second message did not wait for another frame.
  EXPECT_EQ(dispatchFrames[0], dispatchFrames[1]);
}

TEST_F(FrameReader, CompletesAHeaderSplitAcrossThreeReads) {
  record(sys);
  const std::string frame = frameOf("Client2ProxyPushSysMsg", sysMsg("split"));
  // Offsets and lengths: 10 + 10 + 8 = 28, so the header is complete with the third piece and not
  // before.
  const std::vector<std::pair<std::size_t, std::size_t>> pieces{{0, 10}, {10, 10}, {20, 8}};
  for (const auto& piece : pieces) {
    const std::size_t end = piece.first + piece.second;
    peer.pushRaw(frame.substr(piece.first, piece.second));
    // After the first two pieces the buffer holds 10 and then 20 bytes. The third completes the
    // header and the reader moves on, so the state is tested as well as the size.
    ASSERT_TRUE(pumpUntil([&] {
      return socket->recvingBuffer.size() == end || socket->recvState == CCGameSocket::RecvState::Body;
    }));
    EXPECT_TRUE(dispatched.empty());
  }
  // The 28th byte moved the reader on to the body.
  EXPECT_EQ(CCGameSocket::RecvState::Body, socket->recvState);
  peer.pushRaw(frame.substr(28));
  ASSERT_TRUE(pumpUntil([&] { return !dispatched.empty(); }));
  EXPECT_EQ("split", dispatched[0]["Msg"].asText());
  EXPECT_EQ(CCGameSocket::RecvState::Head, socket->recvState);
  // Ready for the next frame: the count is back to a full header.
  EXPECT_EQ(28u, socket->remainRecvSize);
}

TEST_F(FrameReader, EmptyBodiesCompleteAtOnceWithOrWithoutAHandler) {
  record(balance);
  record(sys);
  // An empty frame without a handler, one with a handler, then a normal one.
  peer.pushRaw(devserver::ProxyPeer::frame(idOf("Client2ProxyPushGoldChange"), "") +
               devserver::ProxyPeer::frame(balance, "") + frameOf("Client2ProxyPushSysMsg", sysMsg("after")));
  ASSERT_TRUE(pumpUntil([&] { return dispatched.size() == 2; }));
  EXPECT_EQ(balance, dispatched[0]["m_msgId"].asInteger());
  // The default of -1 tells a missing field from a zero one: an empty body decodes to a table in
  // which the fields are present with the value 0.
  EXPECT_EQ(0, dispatched[0]["Ret"].asInteger(-1));
  EXPECT_EQ(0, dispatched[0]["Gold"].asInteger(-1));
  EXPECT_EQ("after", dispatched[1]["Msg"].asText());
}

TEST_F(FrameReader, BodiesOfIdsWithoutAHandlerAreNeverDecoded) {
  record(sys);
  // Not a valid body for its type: decoding it would log a decode failure.
  peer.pushRaw(devserver::ProxyPeer::frame(balance, "\xff\xff\xff\xff") +
               frameOf("Client2ProxyPushSysMsg", sysMsg("kept")));
  ASSERT_TRUE(pumpUntil([&] { return !dispatched.empty(); }));
  EXPECT_EQ("kept", dispatched[0]["Msg"].asText());
  // Noted before the second bad body, so that growth of the log can be put down to its failed
  // decode.
  const std::size_t linesBefore = log.lines.size();
  record(balance);
  // With a handler the body is decoded; one that does not decode reaches no handler.
  peer.pushRaw(devserver::ProxyPeer::frame(balance, "\xff\xff\xff\xff") +
               frameOf("Client2ProxyPushSysMsg", sysMsg("after")));
  ASSERT_TRUE(pumpUntil([&] { return dispatched.size() == 2; }));
  EXPECT_EQ("after", dispatched[1]["Msg"].asText());
  EXPECT_GT(log.lines.size(), linesBefore);
  // A body that does not decode costs just that message. The size field was valid, so the frame
  // boundary is intact and the connection stays up.
  EXPECT_TRUE(socket->isConnectSucc);
}

TEST_F(FrameReader, OnlyTheLastRegisteredHandlerOfAnIdIsCalled) {
  int first = 0, second = 0;
  socket->registerMsgListener(sys, {this, {}, [&](const Value&) { ++first; }});
  socket->registerMsgListener(sys, {this, {}, [&](const Value&) { ++second; }});
  peer.pushRaw(frameOf("Client2ProxyPushSysMsg", sysMsg("x")));
  ASSERT_TRUE(pumpUntil([&] { return second == 1; }));
  // Registering again replaces the earlier handler; it does not add to a list.
  EXPECT_EQ(0, first);
}

TEST_F(FrameReader, HandlersOfDestroyedTargetsAreLoggedNotCalled) {
  LifeToken node;
  int calls = 0;
  socket->registerMsgListener(sys, {&node, node.watch(), [&](const Value&) { ++calls; }});
  // Ends the target's life while its handler is still registered, which is the state the
  // dispatcher has to notice through the watch.
  node.end();
  Value msg = sysMsg("late");
  // The message bypasses the reader, so the id that the reader would have added is set by hand.
  msg.set("m_msgId", sys);
  // The result is true even though no handler ran, so callers cannot read it as proof of delivery.
  EXPECT_TRUE(socket->dispatchMessage(msg));
  EXPECT_EQ(0, calls);
  EXPECT_TRUE(log.contains("=======>>> 提示: Socket 分发消息异常 m_msgId = " + std::to_string(sys)));
}

// A size field outside [28, limit] loses the frame boundary: the reader
// reconnects instead of trusting it, and never reserves the announced size.
TEST_F(FrameReader, ImpossibleSizeFieldsStartAReconnection) {
  socket->setMaxFrameSize(4096);
  struct Case {
    const char* name;
    std::uint32_t size;
  };
  // The first three sizes sit at or just past the edges: 27 is one below the header length, and
  // 4097 is one above the limit set here.
  for (const Case& c :
       {Case{"below header", 27}, Case{"zero", 0}, Case{"above limit", 4097}, Case{"garbage", 0xffffffffu}}) {
    SCOPED_TRACE(c.name);
    closedAt.clear();
    // The first case uses the connection from SetUp. Each later one starts after a reconnection
    // was triggered, so the flag is cleared and a new connection made.
    if (!socket->isConnectSucc) {
      const auto accepted = peer.connectionsAccepted();
      socket->isReconnectFlag = false;
      connect();
      // Waits for a newly accepted connection that is also the only open one, so the bad header
      // goes to the new connection.
      ASSERT_TRUE(
          peer.waitFor([&] { return peer.connectionsAccepted() > accepted && peer.openConnections() == 1; }));
    }
    std::string head = devserver::ProxyPeer::frame(sys, "");
    // Overwrites bytes 8 to 11, lowest byte first: 4097 is 0x1001 and becomes 01 10 00 00.
    for (int i = 0; i < 4; ++i) head[8 + i] = static_cast<char>((c.size >> (8 * i)) & 0xff);
    peer.pushRaw(head + std::string(64, 'x'));
    ASSERT_TRUE(pumpUntil([&] { return !closedAt.empty(); }));
    EXPECT_TRUE(log.contains("Recv failed errorinfo:"));
    EXPECT_TRUE(socket->isReconnectFlag);
    EXPECT_FALSE(socket->isConnectSucc);
    // The capacity stays below the limit even for the two oversized cases, so the announced size
    // was checked before memory was set aside.
    EXPECT_LT(socket->recvingBuffer.capacity(), std::size_t{4096});
  }
}

TEST_F(FrameReader, APeerClosingTheConnectionStartsAReconnection) {
  peer.closeConnections();
  ASSERT_TRUE(pumpUntil([&] { return !closedAt.empty(); }));
  EXPECT_TRUE(log.contains("Recv failed errorinfo:closed"));
  EXPECT_TRUE(log.contains("reloginServer desc:receive_2"));
  // The first attempt of the series comes half a second later.
  const auto accepted = peer.connectionsAccepted();
  // Five steps of 0.1 seconds reach the half second exactly, and just one more connection and one
  // new login are expected by then.
  stepFor(0.5, 0.1f);
  ASSERT_TRUE(peer.waitFor([&] { return peer.connectionsAccepted() == accepted + 1; }));
  EXPECT_EQ(1u, reLoginAt.size());
}

}  // namespace
}  // namespace felt::test
