#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tcp_socket.h"

namespace felt {

// A listening TCP socket on the loopback address only: development servers
// in the client (the debugger) must not be reachable from the network.
class TcpListener {
 public:
  TcpListener(const TcpListener&) = delete;
  TcpListener& operator=(const TcpListener&) = delete;
  ~TcpListener();

  // Listens on 127.0.0.1:port (0: a free port the system picks); nullptr
  // with `error` set when the port cannot be had.
  static std::unique_ptr<TcpListener> listen(std::uint16_t port, std::string* error);

  // The port listened on.
  std::uint16_t port() const { return port_; }
  // A waiting connection, without blocking; nullptr when none is waiting.
  std::unique_ptr<TcpSocket> accept();

 private:
  TcpListener(int fd, std::uint16_t port) : fd_(fd), port_(port) {}

  int fd_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace felt
