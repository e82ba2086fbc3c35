/*
 * Checks address lookup and the blocking calls of TcpSocket against a loopback peer. Results come
 * back as text, where "timeout" and "closed" are ordinary outcomes that a caller has to tell
 * apart. Bytes and errors can also arrive together, so both need looking at.
 */
#include "platform/tcp_socket.h"

#include <gtest/gtest.h>

#include "devserver/proxy_peer.h"

namespace felt {
namespace {

TEST(TcpSocket, ResolvesLoopbackNamesWithTheirFamilies) {
  Resolution r = resolveHost("127.0.0.1");
  ASSERT_TRUE(r.ok());
  ASSERT_EQ(1u, r.addresses.size());
  EXPECT_EQ("inet", r.addresses[0].family);
  EXPECT_EQ("127.0.0.1", r.addresses[0].addr);
  Resolution v6 = resolveHost("::1");
  ASSERT_TRUE(v6.ok());
  EXPECT_EQ("inet6", v6.addresses[0].family);
  // A lookup that gave only IPv6 has no "inet" entry, and first() says so with a null pointer.
  EXPECT_EQ(nullptr, v6.first("inet"));
}

TEST(TcpSocket, ReceiveGivesPartialBytesWithTimeoutAndKeepsTheRest) {
  devserver::ProxyPeer peer;
  ASSERT_TRUE(peer.start(0));
  std::string error;
  auto s = TcpSocket::create(TcpSocket::Family::Inet, &error);
  ASSERT_TRUE(s);
  ASSERT_EQ("", s->connect("127.0.0.1", peer.port(), TcpSocket::kConnectTimeout));
  ASSERT_TRUE(peer.waitFor([&] { return peer.openConnections() == 1; }));
  std::string out;
  EXPECT_EQ("timeout", s->receive(4, out).error);
  peer.pushRaw("abcdefgh");
  IoResult r;
  // The pushed bytes may not have arrived yet, so time-outs are retried; any other error ends the
  // wait and fails the check below.
  ASSERT_TRUE(peer.waitFor([&] {
    r = s->receive(3, out);
    return r.bytes > 0 || (!r.error.empty() && r.error != "timeout");
  }));
  EXPECT_EQ("", r.error);
  EXPECT_EQ("abc", out);
  // Only five of the ten requested bytes exist. They are delivered along with "timeout", bytes
  // counts just this call's five, and out grows from "abc" to "abcdefgh".
  r = s->receive(10, out);
  EXPECT_EQ("timeout", r.error);
  EXPECT_EQ(5u, r.bytes);
  EXPECT_EQ("abcdefgh", out);
  peer.closeConnections();
  ASSERT_TRUE(peer.waitFor([&] { return s->receive(1, out).error == "closed"; }));
  // Writing into a closed connection reports an error instead of raising SIGPIPE.
  IoResult w;
  // The first write after the peer has closed can still be accepted by the kernel, so sending
  // repeats until an error comes back.
  ASSERT_TRUE(peer.waitFor([&] {
    w = s->send("x");
    return !w.error.empty();
  }));
  EXPECT_NE("timeout", w.error);
  peer.stop();
}

TEST(TcpSocket, ConnectToAClosedPortIsRefused) {
  devserver::ProxyPeer peer;
  ASSERT_TRUE(peer.start(0));
  // The port was bound a moment ago and now has no listener, so the system answers with a refusal
  // instead of silence.
  peer.refuse();
  auto s = TcpSocket::create(TcpSocket::Family::Inet, nullptr);
  EXPECT_EQ("connection refused", s->connect("127.0.0.1", peer.port(), TcpSocket::kConnectTimeout));
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// A listener that never accepts: once its queue is full the kernel drops new
// connection requests, so a connect can only end by its own time-out.
TEST(TcpSocket, BlockingConnectGivesUpAfterItsTimeout) {
  devserver::ProxyPeer peer;
  ASSERT_TRUE(peer.start(0));
  peer.pauseAccepting(true);
  std::vector<std::unique_ptr<TcpSocket>> fillers;
  std::string last;
  // At 0.05 s each, 64 tries take little more than 3 s at worst. The sockets stay in fillers
  // because closing them could free their places in the queue.
  for (int i = 0; i < 64 && last != "timeout"; ++i) {
    fillers.push_back(TcpSocket::create(TcpSocket::Family::Inet, nullptr));
    last = fillers.back()->connect("127.0.0.1", peer.port(), 0.05);
  }
  EXPECT_EQ("timeout", last);
}

}  // namespace
}  // namespace felt
