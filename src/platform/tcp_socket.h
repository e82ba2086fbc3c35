#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace felt {

// One address of a resolver answer: family "inet" or "inet6" and the numeric
// address text.
struct ResolvedAddress {
  std::string family;
  std::string addr;
};

// What the resolver said for a host name. `error` is "" when it answered.
struct Resolution {
  std::string error;
  std::vector<ResolvedAddress> addresses;

  bool ok() const { return error.empty(); }
  // First address of the given family, or nullptr.
  const ResolvedAddress* first(std::string_view family) const;
};

// Resolves a host name or address text; IPv4 answers are listed before IPv6.
Resolution resolveHost(const std::string& host);

// Outcome of one send or receive: how many bytes moved and why it stopped.
// `error` is "" when the whole request was served, "timeout" when the rest
// would block, "closed" when the peer closed, any other text a failure.
struct IoResult {
  std::size_t bytes = 0;
  std::string error;
};

// A TCP client socket. Only this class knows the operating system's socket
// calls, so the rest of the client stays portable. Its I/O is virtual so a
// run can be recorded or replayed through a socket that stands in for it.
class TcpSocket {
 public:
  // Default wait for a blocking connect, in seconds.
  static constexpr double kConnectTimeout = 7.0;

  enum class Family { Inet, Inet6 };

  TcpSocket(const TcpSocket&) = delete;
  TcpSocket& operator=(const TcpSocket&) = delete;
  virtual ~TcpSocket();

  // A new socket of the family; nullptr with `error` set when the system
  // refuses one.
  static std::unique_ptr<TcpSocket> create(Family family, std::string* error);

  // Switches off the small-packet send delay.
  virtual bool setNoDelay();
  // Kernel send buffer size in bytes (used to provoke partial writes).
  bool setSendBufferSize(int bytes);

  // Connects to a numeric address. `timeout` > 0 waits at most that long;
  // 0 tries once without waiting. Returns "" on success, else "timeout",
  // "connection refused" or the system's text.
  virtual std::string connect(const std::string& addr, std::uint16_t port, double timeout);

  // A connect that never waits: `startConnect` returns "" when the connection
  // is up at once, kInProgress while the handshake runs, else the error; then
  // `pollConnect` answers the same way without waiting. The caller keeps the
  // time limit.
  static constexpr const char* kInProgress = "in progress";
  virtual std::string startConnect(const std::string& addr, std::uint16_t port);
  virtual std::string pollConnect();

  // One non-blocking write of up to `data.size()` bytes.
  virtual IoResult send(std::string_view data);

  // Non-blocking read of exactly `n` bytes appended to `out`; partial results
  // come back with "timeout". Reads from the system in large chunks and keeps
  // the surplus, so draining many small frames costs one system call.
  virtual IoResult receive(std::size_t n, std::string& out);

  // Waits at most `seconds` for bytes to read (or the peer's close); true
  // when a receive would find something.
  bool waitReadable(double seconds);

  virtual void close();
  virtual bool isOpen() const { return fd_ >= 0; }

  // System receive calls made so far (for measuring the idle tick).
  std::uint64_t receiveCalls() const { return receiveCalls_; }

 protected:
  // A stand-in that holds no system socket.
  TcpSocket() = default;

 private:
  friend class TcpListener;  // hands over accepted connections
  explicit TcpSocket(int fd) : fd_(fd) {}
  // One system read into the surplus buffer; "" when bytes arrived.
  std::string fill();

  int fd_ = -1;
  std::vector<char> inbox_;
  std::size_t inboxBegin_ = 0;
  std::size_t inboxEnd_ = 0;
  std::uint64_t receiveCalls_ = 0;
};

}  // namespace felt
