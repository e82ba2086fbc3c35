/*
 * Serves loopback TCP connections from one thread that sleeps in poll, while other threads steer
 * it through state shared under mutex_. Calls that need the loop's attention also write to a pipe
 * to wake it; the loop does the accepting, reading and sending itself. Incoming bytes are cut into
 * frames, recorded, and answered from answers_ by message id. A connection that ends gets fd -1
 * and is erased at the end of the loop's round.
 */
#include "devserver/proxy_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "net/msg_probuf.h"

namespace felt::devserver {

namespace {

// One thread serves the sockets while holding mutex_, so a blocking read or write would stall the
// other connections and the callers as well.
void setNonBlocking(int fd) {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL, 0) | O_NONBLOCK);
}

}  // namespace

ProxyPeer::ProxyPeer() = default;

ProxyPeer::~ProxyPeer() {
  stop();
}

std::string ProxyPeer::frame(std::uint32_t msgId, std::string_view body) {
  std::string bytes = getMessageHead(msgId, body);
  bytes.append(body);
  return bytes;
}

// Sets port_ and listenFd_ on success alone. Runs either before the thread exists or with mutex_
// held, since the loop reads listenFd_.
bool ProxyPeer::openListener(std::uint16_t port, std::string* error) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return false;
  }
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(port);
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
    if (error) *error = std::strerror(errno);
    ::close(fd);
    return false;
  }
  // With port 0 the kernel picks the number, so it is read back; listenAgain binds the same one
  // later.
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  setNonBlocking(fd);
  listenFd_ = fd;
  return true;
}

bool ProxyPeer::start(std::uint16_t port, std::string* error) {
  if (running_) return true;
  if (!openListener(port, error)) return false;
  refusing_ = false;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) {
    if (error) *error = std::strerror(errno);
    ::close(listenFd_);
    listenFd_ = -1;
    return false;
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];
  setNonBlocking(wakeRead_);
  setNonBlocking(wakeWrite_);
  // Set before the thread starts, as run leaves its loop when this is false.
  running_ = true;
  thread_ = std::thread([this] { run(); });
  return true;
}

void ProxyPeer::stop() {
  // The exchange lets one caller through, so the destructor's call after an explicit stop does
  // nothing.
  if (!running_.exchange(false)) return;
  wake();
  // Joined before mutex_ is taken: the loop needs that lock to finish its round, so the reverse
  // order could deadlock.
  thread_.join();
  std::lock_guard lock(mutex_);
  for (auto& c : connections_) ::close(c->fd);
  connections_.clear();
  if (listenFd_ >= 0) ::close(listenFd_);
  listenFd_ = -1;
  ::close(wakeRead_);
  ::close(wakeWrite_);
  wakeRead_ = wakeWrite_ = -1;
}

void ProxyPeer::wake() {
  char b = 1;
  // The result is ignored: the pipe does not block, and when it is full a wake-up is already
  // waiting.
  [[maybe_unused]] auto n = ::write(wakeWrite_, &b, 1);
}

void ProxyPeer::answer(std::uint32_t requestId, std::uint32_t answerId, std::string body) {
  std::lock_guard lock(mutex_);
  answers_[requestId] = {answerId, std::move(body)};
}

void ProxyPeer::silence(std::uint32_t requestId) {
  std::lock_guard lock(mutex_);
  answers_.erase(requestId);
}

void ProxyPeer::refuse() {
  std::lock_guard lock(mutex_);
  // Shut down, not closed: the port stays bound, so no client socket can be
  // given it as its own port and connect to itself; connects are refused at
  // once even while the peer's thread still polls the socket.
  if (listenFd_ >= 0 && !refusing_) ::shutdown(listenFd_, SHUT_RDWR);
  refusing_ = true;
  wake();
}

bool ProxyPeer::listenAgain() {
  std::lock_guard lock(mutex_);
  if (!refusing_) return true;
  // A shut-down socket cannot listen again; a fresh one takes the same port.
  ::close(listenFd_);
  listenFd_ = -1;
  // A failure leaves refusing_ set, so the loop keeps the listener out of its poll set and a later
  // call can try again.
  bool ok = openListener(port_, nullptr);
  refusing_ = !ok;
  wake();
  return ok;
}

void ProxyPeer::closeConnections() {
  std::lock_guard lock(mutex_);
  // Just a request; the loop closes the sockets, so none goes away while poll is using it.
  closeAll_ = true;
  wake();
}

// Needs mutex_ held by the caller. Connections accepted later do not get these pieces.
void ProxyPeer::queueToAll(std::vector<std::string> pieces) {
  for (auto& c : connections_)
    for (const auto& piece : pieces) c->out.push_back(piece);
  wake();
}

void ProxyPeer::push(std::uint32_t msgId, std::string body) {
  std::lock_guard lock(mutex_);
  queueToAll({frame(msgId, body)});
}

void ProxyPeer::pushRaw(std::string bytes, std::vector<std::size_t> splitAt) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  for (std::size_t at : splitAt) {
    // Offsets that do not move forward or that reach the end are skipped: 10 bytes cut at 3, 3 and
    // 12 become pieces of 3 and 7.
    if (at <= from || at >= bytes.size()) continue;
    pieces.push_back(bytes.substr(from, at - from));
    from = at;
  }
  pieces.push_back(bytes.substr(from));
  std::lock_guard lock(mutex_);
  queueToAll(std::move(pieces));
}

void ProxyPeer::pushGarbage(std::size_t n) {
  // 0xff everywhere makes the size field announce about 4 GiB.
  pushRaw(std::string(n, '\xff'));
}

void ProxyPeer::pauseReading(bool paused) {
  std::lock_guard lock(mutex_);
  paused_ = paused;
  wake();
}

void ProxyPeer::pauseAccepting(bool paused) {
  std::lock_guard lock(mutex_);
  notAccepting_ = paused;
  wake();
}

void ProxyPeer::throttleWrites(std::size_t maxBytesPerWrite) {
  std::lock_guard lock(mutex_);
  throttle_ = maxBytesPerWrite;
}

std::vector<PeerFrame> ProxyPeer::frames() const {
  std::lock_guard lock(mutex_);
  return frames_;
}

std::size_t ProxyPeer::bytesReceived() const {
  std::lock_guard lock(mutex_);
  return bytesReceived_;
}

std::size_t ProxyPeer::bytesSent() const {
  std::lock_guard lock(mutex_);
  return bytesSent_;
}

std::size_t ProxyPeer::connectionsAccepted() const {
  std::lock_guard lock(mutex_);
  return accepted_;
}

std::size_t ProxyPeer::openConnections() const {
  std::lock_guard lock(mutex_);
  return connections_.size();
}

bool ProxyPeer::waitFor(const std::function<bool()>& pred, double seconds) const {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Called without the lock, because the observations pred may use take the non-recursive mutex_
    // themselves.
    if (pred()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    // Woken after each round of the peer's loop; the short bound covers a
    // change that landed between the check and the wait.
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, std::chrono::milliseconds(20));
  }
}

void ProxyPeer::acceptOne() {
  int fd = ::accept(listenFd_, nullptr, nullptr);
  if (fd < 0) return;
  setNonBlocking(fd);
  // Without this the kernel may hold back small pieces to join them, which would undo the cuts of
  // pushRaw.
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  auto c = std::make_unique<Connection>();
  c->fd = fd;
  connections_.push_back(std::move(c));
  ++accepted_;
}

void ProxyPeer::readFrom(Connection& c) {
  char buf[16 * 1024];
  ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
  // Zero means the client closed its end; EAGAIN and EINTR just mean trying again in a later
  // round.
  if (n <= 0) {
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    ::close(c.fd);
    c.fd = -1;
    return;
  }
  bytesReceived_ += static_cast<std::size_t>(n);
  c.in.append(buf, static_cast<std::size_t>(n));
  // One read may hold several frames or part of one, so whole frames are taken off the front and
  // the rest stays in c.in for the next read.
  while (c.in.size() >= kMessageHeadSize) {
    HeadRead head = readMessageHead(c.in, kMaxFrameSize);
    if (!head.ok()) {
      ::close(c.fd);
      c.fd = -1;
      return;
    }
    std::uint32_t id = head.head.dwMsgID;
    std::uint32_t size = head.head.dwSize;
    if (c.in.size() < size) break;
    PeerFrame f{id, c.in.substr(kMessageHeadSize, size - kMessageHeadSize)};
    c.in.erase(0, size);
    auto a = answers_.find(id);
    if (a != answers_.end()) c.out.push_back(frame(a->second.first, a->second.second));
    frames_.push_back(std::move(f));
  }
}

void ProxyPeer::writeTo(Connection& c) {
  if (c.out.empty()) return;
  std::string& piece = c.out.front();
  // A 10-byte piece with a throttle of 4 goes out as 4, 4 and 2 bytes, one send per loop round.
  std::size_t len = throttle_ ? std::min(throttle_, piece.size()) : piece.size();
  ssize_t n = ::send(c.fd, piece.data(), len, MSG_NOSIGNAL);
  if (n < 0) {
    if (errno == EAGAIN || errno == EINTR) return;
    ::close(c.fd);
    c.fd = -1;
    return;
  }
  bytesSent_ += static_cast<std::size_t>(n);
  piece.erase(0, static_cast<std::size_t>(n));
  if (piece.empty()) c.out.pop_front();
}

void ProxyPeer::run() {
  std::vector<pollfd> fds;
  while (running_) {
    {
      std::lock_guard lock(mutex_);
      fds.clear();
      fds.push_back({wakeRead_, POLLIN, 0});
      // poll skips a negative fd, so the listener keeps slot 1 even when it is not watched, and
      // the connections start at slot 2.
      fds.push_back({refusing_ || notAccepting_ ? -1 : listenFd_, POLLIN, 0});
      for (auto& c : connections_) {
        // With no events asked for, poll still reports hang-ups and errors.
        short ev = paused_ ? 0 : POLLIN;
        if (!c->out.empty()) ev |= POLLOUT;
        fds.push_back({c->fd, ev, 0});
      }
    }
    // Waits without the lock, so the scripting calls can get in meanwhile.
    if (::poll(fds.data(), fds.size(), 1000) < 0 && errno != EINTR) break;
    std::lock_guard lock(mutex_);
    if (fds[0].revents & POLLIN) {
      char drain[64];
      while (::read(wakeRead_, drain, sizeof drain) > 0) {
      }
    }
    // The flags are checked again, as they may have changed while poll waited.
    if (!refusing_ && !notAccepting_ && fds[1].fd >= 0 && (fds[1].revents & POLLIN)) acceptOne();
    // Connections may have been added since the poll set was built; only the
    // polled ones have events.
    for (std::size_t i = 2; i < fds.size() && i - 2 < connections_.size(); ++i) {
      // Slots and connections match by position: new ones are added at the end, and closed ones
      // stay until the erase after this loop.
      Connection& c = *connections_[i - 2];
      if (c.fd >= 0 && (fds[i].revents & (POLLIN | POLLHUP | POLLERR))) {
        if (!paused_) {
          readFrom(c);
        } else if (fds[i].revents & (POLLHUP | POLLERR)) {
          ::close(c.fd);
          c.fd = -1;
        }
      }
      if (c.fd >= 0 && (fds[i].revents & POLLOUT)) writeTo(c);
    }
    if (closeAll_) {
      for (auto& c : connections_)
        if (c->fd >= 0) {
          ::close(c->fd);
          c->fd = -1;
        }
      closeAll_ = false;
    }
    std::erase_if(connections_, [](const auto& c) { return c->fd < 0; });
    changed_.notify_all();
  }
}

}  // namespace felt::devserver
