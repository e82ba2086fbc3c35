#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "base/json.h"
#include "replay/tape_http.h"
#include "replay/tape_resolver.h"
#include "replay/tape_socket.h"
#include "support/loopback_http_server.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt::replay {
namespace {

using test::TempDir;

// A loopback peer that takes one connection, reads "ping" and answers
// "hello world", then closes.
class HelloPeer {
 public:
  HelloPeer() {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd_, 1);
    socklen_t size = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &size);
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] {
      const int peer = ::accept(fd_, nullptr, nullptr);
      if (peer < 0) return;
      char ping[4];
      if (::recv(peer, ping, sizeof ping, MSG_WAITALL) == 4) ::send(peer, "hello world", 11, 0);
      ::close(peer);
    });
  }
  ~HelloPeer() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  std::thread thread_;
};

template <typename Done>
void waitFor(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

const MessageSchema* noSchemas(std::uint32_t) {
  return nullptr;
}

TapeReader openTape(const TempDir& dir) {
  std::string error;
  std::optional<TapeReader> reader = TapeReader::open(dir.file("tape"), error);
  EXPECT_TRUE(reader) << error;
  return std::move(*reader);
}

TEST(SocketDoor, WhatTheRealPeerSaidComesBackInTheReplay) {
  TempDir dir;
  std::string received;
  {
    HelloPeer peer;
    TapeWriter writer;
    ASSERT_TRUE(writer.open(dir.file("tape"), Value::table(), false));
    writer.beginTick(0, 1, 0.1);
    RecordingSocket socket(TcpSocket::create(TcpSocket::Family::Inet, nullptr), writer, noSchemas);
    ASSERT_EQ(socket.connect("127.0.0.1", peer.port(), 2), "");
    ASSERT_EQ(socket.send("ping").bytes, 4u);
    waitFor([&] {
      IoResult r = socket.receive(11 - received.size(), received);
      return received.size() == 11 || (!r.error.empty() && r.error != "timeout");
    });
    ASSERT_EQ(received, "hello world");
    writer.finish();
  }
  TapeReader reader = openTape(dir);
  ASSERT_TRUE(reader.beginTick(0));
  ReplayingSocket socket(reader);
  EXPECT_EQ(socket.connect("127.0.0.1", 1, 2), "");
  EXPECT_EQ(socket.send("ping").bytes, 4u);
  std::string replayed;
  while (replayed.size() < 11) {
    IoResult r = socket.receive(11 - replayed.size(), replayed);
    ASSERT_GT(r.bytes, 0u) << r.error;
  }
  EXPECT_EQ(replayed, received);
  // Nothing more was recorded: no data, as a quiet network.
  EXPECT_EQ(socket.receive(1, replayed).error, "timeout");
  EXPECT_FALSE(reader.difference());
}

TEST(SocketDoor, AnOutcomeTheTapeDoesNotHoldIsADifferenceAndAFailure) {
  TempDir dir;
  {
    TapeWriter writer;
    ASSERT_TRUE(writer.open(dir.file("tape"), Value::table(), false));
    writer.beginTick(0, 1, 0.1);
    writer.finish();
  }
  TapeReader reader = openTape(dir);
  ASSERT_TRUE(reader.beginTick(0));
  ReplayingSocket socket(reader);
  EXPECT_EQ(socket.startConnect("127.0.0.1", 1), "not in the recording");
  ASSERT_TRUE(reader.difference());
  EXPECT_EQ(reader.difference()->got, "tcp start");
}

TEST(ResolverDoor, TheRecordedAnswerComesBackAndAnotherHostIsADifference) {
  TempDir dir;
  Resolution recorded;
  {
    TapeWriter writer;
    ASSERT_TRUE(writer.open(dir.file("tape"), Value::table(), false));
    writer.beginTick(0, 1, 0.1);
    recorded = recordedResolution(writer, "localhost");
    writer.finish();
  }
  ASSERT_TRUE(recorded.ok()) << recorded.error;
  ASSERT_FALSE(recorded.addresses.empty());
  TapeReader reader = openTape(dir);
  ASSERT_TRUE(reader.beginTick(0));
  const Resolution replayed = replayedResolution(reader, "localhost");
  ASSERT_EQ(replayed.addresses.size(), recorded.addresses.size());
  EXPECT_EQ(replayed.addresses.front().family, recorded.addresses.front().family);
  EXPECT_EQ(replayed.addresses.front().addr, recorded.addresses.front().addr);
  EXPECT_FALSE(reader.difference());
  EXPECT_EQ(replayedResolution(reader, "proxy.example").error, "not in the recording");
  ASSERT_TRUE(reader.difference());
  EXPECT_EQ(reader.difference()->got, "a look-up of proxy.example");
}

TEST(HttpDoor, AnswersReplayMaskedAndRequestsAreCompared) {
  test::LoopbackHttpServer server;
  server.server.Get("/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"token":"t0k3n","Gold":5})", "application/json");
  });
  server.start();
  TempDir dir;
  test::RecordingSink log;
  HttpResponse recorded;
  {
    TapeWriter writer;
    ASSERT_TRUE(writer.open(dir.file("tape"), Value::table(), false));
    writer.beginTick(0, 1, 0.1);
    RecordingHttpClient client(log, writer);
    bool done = false;
    client.send({.url = server.url("/login")}, [&](const HttpResponse& r) {
      recorded = r;
      done = true;
    });
    waitFor([&] {
      client.pump();
      return done;
    });
    ASSERT_TRUE(done);
    writer.finish();
  }
  EXPECT_EQ(recorded.body, R"({"token":"t0k3n","Gold":5})");

  TapeReader reader = openTape(dir);
  ASSERT_TRUE(reader.beginTick(0));
  ReplayingHttpClient client(log, reader);
  std::optional<HttpResponse> replayed;
  client.send({.url = server.url("/login")}, [&](const HttpResponse& r) { replayed = r; });
  client.pump();
  ASSERT_TRUE(replayed);
  EXPECT_FALSE(reader.difference());
  EXPECT_EQ(replayed->status, 200);
  const Value body = parseJson(replayed->body).value_or(Value());
  // A placeholder of the token's length, so the module handles it alike.
  EXPECT_EQ(body.get("token").toText().size(), 5u);
  EXPECT_NE(body.get("token").toText(), "t0k3n");
  EXPECT_EQ(body.get("Gold").asInteger(), 5);

  // The same tape asked by a run that requests another address.
  TapeReader other = openTape(dir);
  ASSERT_TRUE(other.beginTick(0));
  ReplayingHttpClient changed(log, other);
  changed.send({.url = server.url("/logout")}, [](const HttpResponse&) {});
  ASSERT_TRUE(other.difference());
  EXPECT_NE(other.difference()->expected.find("/login"), std::string::npos);
  EXPECT_NE(other.difference()->got.find("/logout"), std::string::npos);
}

}  // namespace
}  // namespace felt::replay
