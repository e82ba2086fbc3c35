/*
 * Produces the traffic for the receive benchmarks: message tables filled from a fixed random
 * sequence, encoded by a codec that already knows the schema text here, then framed back to back
 * into one string. The loopback pair carries that string over a real TCP connection. Its
 * constructor only listens, so a client has to connect to the chosen port before accept runs, and
 * writeAll needs the descriptor that accept stores.
 */
#include "receive_bodies.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>

#include "base/value.h"
#include "net/msg_ids.h"
#include "net/msg_probuf.h"
#include "net/proto_codec.h"

namespace felt::bench {

const char* const kReceiveProto = R"(
syntax = "proto3";
message UserInfo {
  int64 UserID = 1; string NickName = 2; string HeaderURL = 3;
  int64 GoldCoin = 4; int64 Diamond = 5; int32 Sex = 6;
}
message PlayerInfo {
  int64 UserID = 1; string NickName = 2; string HeaderURL = 3; int64 Chip = 4; int64 Diamond = 5;
  int32 Sex = 6; int32 SeatNo = 7; int64 FrontConnID = 8; int32 PlayStatus = 9; int32 SofaStatus = 10;
}
message Client2ProxyPushSysMsg { string Msg = 1; int32 Type = 2; }
message Client2ProxyAckGetBalance {
  int32 Ret = 1; int64 Gold = 2; int64 Deposit = 3; int64 Withdraw = 4; int64 UserID = 5; string Currency = 6;
}
// Shaped as a login answer; a socket takes one login answer per connection, so
// the repeating mix uses another answer of that shape.
message Client2ProxyAckEnterGame { int32 Ret = 1; UserInfo User = 2; string Token = 3; int64 ServerTime = 4; }
message Client2ProxyAckPlayerArrive { int32 Ret = 1; repeated PlayerInfo Players = 2; int32 DeskNo = 3; }
)";

namespace {

// Draws seven numbers from the caller's generator in a fixed order, so adding, dropping or moving
// a draw changes the bodies that follow.
Value player(std::mt19937& rng, int seat) {
  Value p = Value::table();
  p.set("UserID", static_cast<std::int64_t>(10000000 + rng() % 9000000));
  p.set("NickName", "Player" + std::to_string(rng() % 100000));
  p.set("HeaderURL", "https://cdn.example/avatar/" + std::to_string(rng() % 1000) + ".png");
  p.set("Chip", static_cast<std::int64_t>(rng() % 5000000));
  p.set("Diamond", static_cast<std::int64_t>(rng() % 1000));
  p.set("Sex", static_cast<int>(rng() % 2));
  p.set("SeatNo", seat);
  p.set("FrontConnID", static_cast<std::int64_t>(rng()));
  p.set("PlayStatus", 1);
  return p;
}

}  // namespace

// A realistic mix: short pushes and balance answers, user answers, and
// table arrivals with several players, 20 to 400 bytes each.
std::vector<Body> makeBodies(const ProtoCodec& codec) {
  std::mt19937 rng(42);
  std::vector<Body> bodies;
  // The attempt number picks the type, so a rejected body is not retried and its type waits for
  // its next turn four attempts later. The cap ends the loop with fewer than 256 bodies if too few
  // fit the size limits.
  for (unsigned attempt = 0; bodies.size() < 256 && attempt < 100000; ++attempt) {
    Value m = Value::table();
    std::string type;
    switch (attempt % 4) {
      case 0:
        type = "Client2ProxyPushSysMsg";
        // Gives 10 to 209 characters, and the shortest fall out below: 10 characters take 12 bytes
        // with tag and length, Type adds 2, and 14 is under the limit.
        m.set("Msg", std::string(10 + rng() % 200, 'm'));
        m.set("Type", 2);
        break;
      case 1:
        type = "Client2ProxyAckGetBalance";
        m.set("Ret", 0);
        m.set("Gold", static_cast<std::int64_t>(rng() % 100000000));
        m.set("Deposit", static_cast<std::int64_t>(rng() % 100000000));
        m.set("Withdraw", static_cast<std::int64_t>(rng() % 100000000));
        m.set("UserID", static_cast<std::int64_t>(10000000 + rng() % 9000000));
        m.set("Currency", "INR");
        break;
      case 2: {
        type = "Client2ProxyAckEnterGame";
        Value u = player(rng, 0);
        Value user = Value::table();
        for (const char* k : {"UserID", "NickName", "HeaderURL", "Diamond", "Sex"}) user.set(k, u[k]);
        user.set("GoldCoin", static_cast<std::int64_t>(rng() % 100000000));
        m.set("Ret", 0);
        m.set("User", user);
        m.set("Token", std::string(32, 't'));
        m.set("ServerTime", static_cast<std::int64_t>(1796083200));
        break;
      }
      default: {
        type = "Client2ProxyAckPlayerArrive";
        Value players = Value::table();
        const int n = 1 + static_cast<int>(rng() % 5);
        for (int s = 0; s < n; ++s) players.asTable()->append(player(rng, s));
        m.set("Ret", 0);
        m.set("Players", players);
        m.set("DeskNo", 17);
        break;
      }
    }
    std::string bytes = codec.encode(type, m).value();
    if (bytes.size() < 20 || bytes.size() > 400) continue;
    bodies.push_back({findMsgId(type).value(), type, std::move(bytes)});
  }
  return bodies;
}

LoopbackPair::LoopbackPair() {
  listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
  // sin_port stays zero, so the kernel picks a free port at bind; getsockname then reads it back
  // for the client.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  ::listen(listenFd, 1);
  socklen_t len = sizeof a;
  ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
}

// Blocks until a client has connected. The kernel completes a connect through the listen backlog,
// so one thread can connect first and accept afterwards.
void LoopbackPair::accept() {
  serverFd = ::accept(listenFd, nullptr, nullptr);
}

// A write may take only part of the data, so the loop goes on from the bytes already sent; an
// error ends it with the rest unsent. It blocks while the socket buffers are full, so a caller
// that reads the other end on the same thread must keep the batch within them.
void LoopbackPair::writeAll(const std::string& bytes) const {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(serverFd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

LoopbackPair::~LoopbackPair() {
  if (serverFd >= 0) ::close(serverFd);
  ::close(listenFd);
}

// The four types makeBodies emits. The receive benchmark waits until every body has been handled,
// so a type missing here would keep it waiting.
const char* const kReceiveTypes[4] = {"Client2ProxyPushSysMsg", "Client2ProxyAckGetBalance",
                                      "Client2ProxyAckEnterGame", "Client2ProxyAckPlayerArrive"};

std::string frameBatch(const std::vector<Body>& bodies) {
  std::string batch;
  for (const Body& b : bodies) batch += getMessageHead(b.id, b.bytes) + b.bytes;
  return batch;
}

}  // namespace felt::bench
