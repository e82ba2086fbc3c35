/*
 * Drives the console's input over a real loopback TCP socket and checks how bytes become lines,
 * how replies travel back and what happens when a client leaves or a port is taken. The tests open
 * the input on port 0, which lets the system pick a free one, and read the choice back through
 * `port()`. What a `Client` sends is gathered by `linesOf`, which has to ask repeatedly because
 * `lines()` returns at once with whatever is complete.
 */
#include "app/console_input.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace felt {
namespace {

// A client of the console's loopback port.
struct Client {
  int fd = -1;
  explicit Client(int port) {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  }
  ~Client() { ::close(fd); }
  void send(const std::string& text) const {
    // MSG_NOSIGNAL makes a write to a closed connection return an error here instead of raising
    // SIGPIPE, which would end the whole test process.
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size()));
  }
  std::string receive() const {
    pollfd p{fd, POLLIN, 0};
    // Two seconds bound the wait, so a reply that never comes gives "" and a failed comparison,
    // not a hung test.
    if (::poll(&p, 1, 2000) <= 0) return "";
    char buffer[256];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
  }
};

// Reads until `count` lines came; each read waits only for the bytes sent,
// never for the console, which itself never waits.
std::vector<std::string> linesOf(ConsoleInput& input, std::size_t count) {
  std::vector<std::string> all;
  // 200 tries with 5 ms pauses give up after about a second; the caller then compares the lines
  // that did come.
  for (int tries = 0; tries < 200 && all.size() < count; ++tries) {
    for (std::string& line : input.lines()) all.push_back(std::move(line));
    if (all.size() < count) ::poll(nullptr, 0, 5);
  }
  return all;
}

TEST(ConsoleInput, LoopbackLinesArriveWholeAndAnswersGoBack) {
  std::string error;
  auto input = ConsoleInput::loopback(0, error);
  ASSERT_TRUE(input) << error;
  ASSERT_GT(input->port(), 0);
  EXPECT_TRUE(input->lines().empty());  // nobody connected: nothing, at once

  Client client(input->port());
  // The first send stops inside a word: "1 + 1" is complete and loses its "\r\n", while "gt.Ga"
  // must be held until "meID\n" completes it. The second newline then makes an empty line, which
  // is delivered too.
  client.send("1 + 1\r\ngt.Ga");
  EXPECT_EQ(linesOf(*input, 1), std::vector<std::string>{"1 + 1"});
  client.send("meID\n\n");
  EXPECT_EQ(linesOf(*input, 2), (std::vector<std::string>{"gt.GameID", ""}));
  ASSERT_TRUE(input->connected());
  input->reply("= 2\n");
  EXPECT_EQ(client.receive(), "= 2\n");
}

TEST(ConsoleInput, AnOverlongLineIsDroppedAndTheNextOneStillComes) {
  std::string error;
  auto input = ConsoleInput::loopback(0, error);
  ASSERT_TRUE(input) << error;
  Client client(input->port());
  // Ten characters over the limit; `kTooLong` stands in the dropped line's place, so the order of
  // lines is kept.
  client.send(std::string(ConsoleInput::kMaxLine + 10, 'x') + "\nprint(1)\n");
  EXPECT_EQ(linesOf(*input, 2), (std::vector<std::string>{ConsoleInput::kTooLong, "print(1)"}));
}

TEST(ConsoleInput, AClientThatLeavesMakesRoomForTheNext) {
  std::string error;
  auto input = ConsoleInput::loopback(0, error);
  ASSERT_TRUE(input) << error;
  {
    Client first(input->port());
    first.send("a = 1\nhalf a li");
    EXPECT_EQ(linesOf(*input, 1), std::vector<std::string>{"a = 1"});
  }
  // The first socket closed with its scope, but the input has to notice that, so it is read up to
  // 50 times before the second client connects.
  for (int i = 0; i < 50 && input->connected(); ++i) {
    input->lines();
    ::poll(nullptr, 0, 5);
  }
  EXPECT_FALSE(input->connected());
  Client second(input->port());
  second.send("b = 2\n");
  // The first client's half line is not glued to the second's.
  EXPECT_EQ(linesOf(*input, 1), std::vector<std::string>{"b = 2"});
}

TEST(ConsoleInput, ATakenPortIsAReasonNotACrash) {
  std::string error;
  auto first = ConsoleInput::loopback(0, error);
  ASSERT_TRUE(first);
  // `first` is still open and holds the port, so this bind has to fail.
  auto second = ConsoleInput::loopback(first->port(), error);
  EXPECT_FALSE(second);
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace felt
