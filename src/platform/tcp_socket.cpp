/*
 * Wraps non-blocking TCP sockets and host name lookup, reporting outcomes as short texts instead
 * of errno values. A connection begins in startConnect and is finished by pollConnect, or by
 * connect, which waits for it. Outgoing data goes straight to the kernel, while incoming data
 * passes through an inbox that fill loads and receive drains. The bytes between inboxBegin_ and
 * inboxEnd_ have been read from the system but not yet handed out, so waitReadable looks there
 * before it asks the kernel.
 */
#include "platform/tcp_socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace felt {
namespace {

// Large enough that a burst of frames arrives in one system read.
constexpr std::size_t kInboxSize = 64 * 1024;

// Maps the codes that callers compare against to fixed words and lowercases the system's text for
// the rest.
std::string errorText(int err) {
  switch (err) {
    // Where EWOULDBLOCK equals EAGAIN, a second case label with the same value would not compile,
    // hence the preprocessor test.
    case EAGAIN:
#if EWOULDBLOCK != EAGAIN
    case EWOULDBLOCK:
#endif
    case ETIMEDOUT:
      return "timeout";
    case ECONNREFUSED:
      return "connection refused";
    default:
      break;
  }
  std::string text = std::strerror(err);
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool setBlocking(int fd, bool blocking) {
  int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0) return false;
  flags = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

// Waits at most `ms` for the handshake: "" when it completed, kInProgress
// when it is still running, else its error.
std::string awaitConnect(int fd, int ms) {
  pollfd p{fd, POLLOUT, 0};
  int rc;
  do {
    rc = ::poll(&p, 1, ms);
  } while (rc < 0 && errno == EINTR);
  if (rc == 0) return TcpSocket::kInProgress;
  if (rc < 0) return errorText(errno);
  // poll also wakes when the handshake fails, so being writable proves nothing by itself; SO_ERROR
  // holds the actual result, 0 meaning connected.
  int err = 0;
  socklen_t errLen = sizeof err;
  ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &errLen);
  return err == 0 ? "" : errorText(err);
}

}  // namespace

const ResolvedAddress* Resolution::first(std::string_view family) const {
  for (const auto& a : addresses)
    if (a.family == family) return &a;
  return nullptr;
}

Resolution resolveHost(const std::string& host) {
  Resolution result;
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // Without a socket type the resolver may list the same address once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &list);
  if (rc != 0) {
    result.error = (rc == EAI_NONAME) ? "host not found" : ::gai_strerror(rc);
    return result;
  }
  std::vector<ResolvedAddress> v4, v6;
  for (addrinfo* ai = list; ai; ai = ai->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    if (ai->ai_family == AF_INET) {
      ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(ai->ai_addr)->sin_addr, text, sizeof text);
      v4.push_back({"inet", text});
    } else if (ai->ai_family == AF_INET6) {
      ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(ai->ai_addr)->sin6_addr, text, sizeof text);
      v6.push_back({"inet6", text});
    }
  }
  ::freeaddrinfo(list);
  // IPv4 goes first whatever order the resolver chose, and the resolver's order is kept within
  // each family.
  result.addresses = std::move(v4);
  result.addresses.insert(result.addresses.end(), v6.begin(), v6.end());
  return result;
}

TcpSocket::~TcpSocket() {
  close();
}

std::unique_ptr<TcpSocket> TcpSocket::create(Family family, std::string* error) {
  int fd = ::socket(family == Family::Inet ? AF_INET : AF_INET6, SOCK_STREAM, 0);
  if (fd < 0) {
    if (error) *error = errorText(errno);
    return nullptr;
  }
#ifdef SO_NOSIGPIPE
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  return std::unique_ptr<TcpSocket>(new TcpSocket(fd));
}

bool TcpSocket::setNoDelay() {
  int one = 1;
  return ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one) == 0;
}

bool TcpSocket::setSendBufferSize(int bytes) {
  return ::setsockopt(fd_, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes) == 0;
}

// Accepts numeric addresses only, so it never waits for a name lookup. The address family must
// match the one the socket was created with, or the system refuses the connect.
std::string TcpSocket::startConnect(const std::string& addr, std::uint16_t port) {
  if (fd_ < 0) return "closed";
  sockaddr_storage ss{};
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&ss);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&ss);
  // Both pointers view the same storage, which is large enough for either family; the text is
  // tried as IPv4 first, then as IPv6.
  if (::inet_pton(AF_INET, addr.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    len = sizeof *v4;
  } else if (::inet_pton(AF_INET6, addr.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(port);
    len = sizeof *v6;
  } else {
    return "invalid address";
  }
  // Must come before connect, which would otherwise block for the whole handshake. The descriptor
  // is left non-blocking afterwards.
  setBlocking(fd_, false);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&ss), len) == 0) return "";
  if (errno != EINPROGRESS) return errorText(errno);
  return kInProgress;
}

std::string TcpSocket::pollConnect() {
  if (fd_ < 0) return "closed";
  return awaitConnect(fd_, 0);
}

std::string TcpSocket::connect(const std::string& addr, std::uint16_t port, double timeout) {
  std::string started = startConnect(addr, port);
  if (started != kInProgress) return started;
  if (timeout <= 0) return "timeout";
  // Rounding up keeps a tiny timeout from becoming a zero wait: 0.0004 s gives 1 ms, where
  // truncation would give 0.
  std::string done = awaitConnect(fd_, static_cast<int>(std::ceil(timeout * 1000.0)));
  return done == kInProgress ? "timeout" : done;
}

// Bytes and error can both be set: if the kernel takes 600 of 1000 bytes, the result is 600 with
// "timeout", and the caller still has the last 400 to send.
IoResult TcpSocket::send(std::string_view data) {
  IoResult r;
  if (fd_ < 0) {
    r.error = "closed";
    return r;
  }
  if (data.empty()) return r;
#ifdef MSG_NOSIGNAL
  // Writing to a connection the peer has closed would otherwise raise SIGPIPE, which ends the
  // process by default; with the flag it is just an EPIPE error.
  constexpr int flags = MSG_NOSIGNAL;
#else
  constexpr int flags = 0;
#endif
  ssize_t n;
  do {
    n = ::send(fd_, data.data(), data.size(), flags | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  if (n < 0) {
    r.error = (errno == EPIPE || errno == ECONNRESET) ? "closed" : errorText(errno);
    return r;
  }
  r.bytes = static_cast<std::size_t>(n);
  // A short non-blocking write means the kernel buffer is full.
  if (r.bytes < data.size()) r.error = "timeout";
  return r;
}

// Call only when the inbox is drained, because it resets both indexes and overwrites the buffer.
// The buffer is allocated on the first read, so a socket that never receives doesn't pay for it.
std::string TcpSocket::fill() {
  if (inbox_.empty()) inbox_.resize(kInboxSize);
  inboxBegin_ = inboxEnd_ = 0;
  ++receiveCalls_;
  ssize_t n;
  do {
    n = ::recv(fd_, inbox_.data(), inbox_.size(), MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  // The buffer is never empty here, so zero bytes can only mean that the peer has finished
  // sending.
  if (n == 0) return "closed";
  if (n < 0) return errorText(errno);
  inboxEnd_ = static_cast<std::size_t>(n);
  return "";
}

// Bytes gathered before an error stay in out and are counted in the result. Asking for 10 with 4
// in the inbox takes those 4 and calls fill; if that brings 100, 6 complete the request and 94
// wait for the next call.
IoResult TcpSocket::receive(std::size_t n, std::string& out) {
  IoResult r;
  if (fd_ < 0) {
    r.error = "closed";
    return r;
  }
  while (r.bytes < n) {
    if (inboxBegin_ == inboxEnd_) {
      std::string err = fill();
      if (!err.empty()) {
        r.error = std::move(err);
        return r;
      }
    }
    std::size_t take = std::min(n - r.bytes, inboxEnd_ - inboxBegin_);
    out.append(inbox_.data() + inboxBegin_, take);
    inboxBegin_ += take;
    r.bytes += take;
  }
  return r;
}

bool TcpSocket::waitReadable(double seconds) {
  // Surplus bytes have already left the kernel, so poll would not report them.
  if (inboxBegin_ != inboxEnd_) return true;
  if (fd_ < 0) return false;
  pollfd p{fd_, POLLIN, 0};
  int n;
  do {
    n = ::poll(&p, 1, static_cast<int>(std::ceil(seconds * 1000.0)));
  } while (n < 0 && errno == EINTR);
  return n > 0;
}

void TcpSocket::close() {
  if (fd_ >= 0) ::close(fd_);
  // Marks the socket closed, so that a second call, such as the destructor's, cannot close a
  // descriptor number the system has since reused. Unread inbox bytes are dropped as well.
  fd_ = -1;
  inboxBegin_ = inboxEnd_ = 0;
}

}  // namespace felt
