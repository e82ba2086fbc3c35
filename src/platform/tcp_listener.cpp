/*
 * Opens a loopback listening socket and hands each accepted connection over as a TcpSocket that
 * owns its descriptor. Both the listener and the accepted sockets are non-blocking, so a caller
 * can poll accept from a loop.
 */
#include "platform/tcp_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace felt {

namespace {

bool makeNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

}  // namespace

TcpListener::~TcpListener() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TcpListener> TcpListener::listen(std::uint16_t port, std::string* error) {
  // Reads errno before closing, since close may change it.
  auto fail = [error](int fd) {
    if (error) *error = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return nullptr;
  };
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return fail(fd);
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return fail(fd);
  if (::listen(fd, 4) != 0 || !makeNonBlocking(fd)) return fail(fd);
  // With port 0 the system picks the port at bind, so the real number has to be read back from the
  // socket.
  socklen_t length = sizeof addr;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) return fail(fd);
  return std::unique_ptr<TcpListener>(new TcpListener(fd, ntohs(addr.sin_port)));
}

std::unique_ptr<TcpSocket> TcpListener::accept() {
  int fd;
  do {
    fd = ::accept(fd_, nullptr, nullptr);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  // On Linux an accepted socket does not inherit O_NONBLOCK from its listener, so it is set again
  // here.
  if (!makeNonBlocking(fd)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<TcpSocket>(new TcpSocket(fd));
}

}  // namespace felt
