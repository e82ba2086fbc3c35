#include "support/silent_listener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace felt::test {

SilentListener::SilentListener() {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 0) != 0)
    return;
  socklen_t len = sizeof addr;
  ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Fill the accept queue until a connect hangs.
  for (int i = 0; i < 64 && !ready_; ++i) {
    queued_.push_back(TcpSocket::create(TcpSocket::Family::Inet, nullptr));
    ready_ = queued_.back() && queued_.back()->connect("127.0.0.1", port_, 0.05) == "timeout";
  }
}

SilentListener::~SilentListener() {
  queued_.clear();
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace felt::test
