#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/tcp_socket.h"

namespace felt::test {

// A loopback port whose connects neither succeed nor fail: it listens but
// never accepts, and once its queue is full the kernel drops every further
// connection request, as a host that drops packets does. Connects to it end
// only by their own time limit.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  // False when the queue could not be filled (the port would answer).
  bool ready() const { return ready_; }
  std::uint16_t port() const { return port_; }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
  bool ready_ = false;
  std::vector<std::unique_ptr<TcpSocket>> queued_;
};

}  // namespace felt::test
