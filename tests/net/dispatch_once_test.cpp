// A frame whose decode or handler fails (out of memory) is gone for good:
// neither the next tick nor a reconnection brings it back.
#include <gtest/gtest.h>

#include <new>

#include "socket_fixture.h"

namespace felt::test {
namespace {

Value sysMsg(std::string text) {
  Value m = Value::table();
  m.set("Msg", std::move(text));
  return m;
}

struct TextMessage final : ReadMessage {
  explicit TextMessage(Value m) : msg(std::move(m)) {}
  Value table() const override { return msg; }
  Value msg;
};

class DispatchOnce : public SocketTest {
 protected:
  const std::uint32_t sys = idOf("Client2ProxyPushSysMsg");

  void SetUp() override {
    SocketTest::SetUp();
    director.getScheduler().setErrorHandler([this](const std::string& what) { errors.push_back(what); });
  }

  // A handler that reads bodies itself, as a script handler does, and fails
  // on allocation while reading the texts in `failReading` or handling those
  // in `failHandling`.
  void listen() {
    MsgListener listener{this, {}, {}};
    listener.read = [this](const MsgProbuf& probuf, std::uint32_t id,
                           std::string_view body) -> std::unique_ptr<ReadMessage> {
      Value m = probuf.unpackData(id, body);
      reads.push_back(m["Msg"].asText());
      if (failReading == m["Msg"].asText()) throw std::bad_alloc();
      return std::make_unique<TextMessage>(m);
    };
    listener.deliver = [this](ReadMessage& msg) {
      const std::string text = msg.table()["Msg"].asText();
      handled.push_back(text);
      if (failHandling == text) throw std::bad_alloc();
    };
    socket->registerMsgListener(sys, std::move(listener));
  }

  void push(const std::string& text) { peer.pushRaw(frameOf("Client2ProxyPushSysMsg", sysMsg(text))); }

  // Frames until `count` bodies were read, then a few more.
  void readUntil(std::size_t count) {
    ASSERT_TRUE(pumpUntil([&] { return reads.size() >= count; }));
    for (int i = 0; i < 5; ++i) step(0);
  }

  std::string failReading;
  std::string failHandling;
  std::vector<std::string> reads;
  std::vector<std::string> handled;
  std::vector<std::string> errors;
};

TEST_F(DispatchOnce, AFrameWhoseDecodeRunsOutOfMemoryIsDroppedOnceAndTheNextOnesGoOn) {
  connect();
  ASSERT_TRUE(peer.waitFor([&] { return peer.openConnections() == 1; }));
  listen();
  failReading = "big";
  push("big");
  push("after");
  readUntil(2);
  EXPECT_EQ(reads, (std::vector<std::string>{"big", "after"}));
  EXPECT_EQ(handled, (std::vector<std::string>{"after"}));
  EXPECT_TRUE(log.contains("Client2ProxyPushSysMsg dropped, out of memory"));
  EXPECT_TRUE(errors.empty());

  // A reconnection starts from a clean reader and brings nothing back.
  socket->close(true);
  connect();
  ASSERT_TRUE(peer.waitFor([&] { return peer.openConnections() >= 1; }));
  push("fresh");
  readUntil(3);
  EXPECT_EQ(reads, (std::vector<std::string>{"big", "after", "fresh"}));
  EXPECT_EQ(handled, (std::vector<std::string>{"after", "fresh"}));
}

TEST_F(DispatchOnce, AHandlerThatRunsOutOfMemoryIsNotCalledAgainForItsFrame) {
  connect();
  ASSERT_TRUE(peer.waitFor([&] { return peer.openConnections() == 1; }));
  listen();
  failHandling = "big";
  push("big");
  readUntil(1);
  ASSERT_EQ(errors.size(), 1u) << "the failure reached the loop's error handler";
  push("after");
  readUntil(2);
  EXPECT_EQ(handled, (std::vector<std::string>{"big", "after"}));
  EXPECT_EQ(reads, (std::vector<std::string>{"big", "after"}));
}

}  // namespace
}  // namespace felt::test
