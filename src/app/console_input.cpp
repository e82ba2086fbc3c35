/*
 * Cuts the bytes of standard input, or of one loopback TCP client, into whole lines without making
 * the frame wait. Each call of lines() first takes a waiting client if none is connected, then
 * makes at most one read; a line whose newline has not come yet stays in partial_ for a later
 * call. reply() writes to a connected client only.
 */
#include "app/console_input.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace felt {

std::unique_ptr<ConsoleInput> ConsoleInput::standardInput() {
  return std::unique_ptr<ConsoleInput>(new ConsoleInput(STDIN_FILENO, -1, 0));
}

std::unique_ptr<ConsoleInput> ConsoleInput::loopback(int port, std::string& error) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::strerror(errno);
    return nullptr;
  }
  const int yes = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  // bind picks the number when port is 0; getsockname then writes it back into addr, so port()
  // reports the real one.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
    // Read before close, which may change errno.
    error = std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ConsoleInput>(new ConsoleInput(-1, fd, ntohs(addr.sin_port)));
}

ConsoleInput::ConsoleInput(int readFd, int listenFd, int port)
    : readFd_(readFd), listenFd_(listenFd), port_(port) {}

ConsoleInput::~ConsoleInput() {
  closeClient();
  if (listenFd_ >= 0) ::close(listenFd_);
}

void ConsoleInput::acceptClient() {
  // While one client is connected, the next stays in the listen queue.
  if (client_ >= 0 || listenFd_ < 0) return;
  const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  client_ = fd;
  partial_.clear();
  overlong_ = false;
}

void ConsoleInput::closeClient() {
  if (client_ >= 0) ::close(client_);
  client_ = -1;
}

std::vector<std::string> ConsoleInput::lines() {
  acceptClient();
  const int fd = listenFd_ >= 0 ? client_ : readFd_;
  std::vector<std::string> out;
  if (fd < 0) return out;
  pollfd p{fd, POLLIN, 0};
  // A zero timeout: standard input is not made non-blocking here, so reading it unasked could
  // stall the frame.
  if (::poll(&p, 1, 0) <= 0) return out;
  char buffer[kReadPerFrame];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) {
    // The end of input: a client may come again; standard input is done.
    if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      // For standard input client_ stays -1, so this matches a client only.
      if (fd == client_)
        closeClient();
      else
        readFd_ = -1;
    }
    return out;
  }
  for (ssize_t i = 0; i < n; ++i) {
    const char c = buffer[i];
    if (c == '\n') {
      // A line ended by "\r\n" comes out the same as one ended by "\n".
      if (!partial_.empty() && partial_.back() == '\r') partial_.pop_back();
      out.push_back(overlong_ ? std::string(kTooLong) : partial_);
      partial_.clear();
      overlong_ = false;
    } else if (partial_.size() < kMaxLine) {
      partial_ += c;
    } else {
      // Byte 65537 of a line sets this; the rest is skipped up to the newline, which yields
      // kTooLong.
      overlong_ = true;
    }
  }
  return out;
}

void ConsoleInput::reply(std::string_view text) {
  while (client_ >= 0 && !text.empty()) {
    const ssize_t sent = ::send(client_, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent <= 0) return;
    text.remove_prefix(static_cast<std::size_t>(sent));
  }
}

}  // namespace felt
