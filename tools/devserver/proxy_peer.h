#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/msg_probuf.h"

namespace felt::devserver {

// One complete frame as the peer read it from a client.
struct PeerFrame {
  std::uint32_t msgId = 0;
  std::string body;
};

// A game-proxy peer on 127.0.0.1 speaking the client's frame format. It runs
// its own thread; every scripting call is safe from any thread and applies to
// the connections open now and those accepted later.
class ProxyPeer {
 public:
  // Frames announcing more than this are treated as a broken client.
  static constexpr std::uint32_t kMaxFrameSize = kDefaultMaxFrameSize;

  ProxyPeer();
  ~ProxyPeer();
  ProxyPeer(const ProxyPeer&) = delete;
  ProxyPeer& operator=(const ProxyPeer&) = delete;

  // Listens on 127.0.0.1:port (0 picks a free port) and starts the thread.
  bool start(std::uint16_t port, std::string* error = nullptr);
  // Closes every socket and joins the thread.
  void stop();
  std::uint16_t port() const { return port_; }

  // Answers each frame of `requestId` with a frame of `answerId` carrying `body`.
  void answer(std::uint32_t requestId, std::uint32_t answerId, std::string body = {});
  // Takes frames of `requestId` without answering (e.g. dropped heartbeats).
  void silence(std::uint32_t requestId);
  // Stops listening: new connects are refused until `listenAgain`.
  void refuse();
  bool listenAgain();
  // Closes every open connection from the peer's side.
  void closeConnections();
  // Sends one frame to every open connection.
  void push(std::uint32_t msgId, std::string body);
  // Sends raw bytes to every open connection, one write per piece: the bytes
  // are cut at the given offsets.
  void pushRaw(std::string bytes, std::vector<std::size_t> splitAt = {});
  // Sends `n` bytes that are not a valid frame header.
  void pushGarbage(std::size_t n);
  // While paused the peer reads nothing, so the client's writes back up.
  void pauseReading(bool paused);
  // While paused the peer accepts nothing; once the kernel's queue is full,
  // connects hang until their time-out.
  void pauseAccepting(bool paused);
  // Writes at most this many bytes per write call (0: no limit).
  void throttleWrites(std::size_t maxBytesPerWrite);

  // Observations.
  std::vector<PeerFrame> frames() const;
  std::size_t bytesReceived() const;
  // Bytes written to connections so far (pushes and answers).
  std::size_t bytesSent() const;
  std::size_t connectionsAccepted() const;
  std::size_t openConnections() const;
  // Waits on the peer's progress until `pred` holds or `seconds` pass; `pred`
  // may call the observations above.
  bool waitFor(const std::function<bool()>& pred, double seconds = 5.0) const;

  // A complete frame: header and body.
  static std::string frame(std::uint32_t msgId, std::string_view body);

 private:
  struct Connection {
    int fd = -1;
    std::string in;
    std::deque<std::string> out;  // pieces, one write each
  };

  void run();
  bool openListener(std::uint16_t port, std::string* error);
  void acceptOne();
  void readFrom(Connection& c);
  void writeTo(Connection& c);
  void queueToAll(std::vector<std::string> pieces);
  void wake();

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::thread thread_;
  std::atomic<bool> running_{false};
  int listenFd_ = -1;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::uint16_t port_ = 0;
  std::vector<std::unique_ptr<Connection>> connections_;
  std::map<std::uint32_t, std::pair<std::uint32_t, std::string>> answers_;
  std::vector<PeerFrame> frames_;
  std::size_t bytesReceived_ = 0;
  std::size_t bytesSent_ = 0;
  std::size_t accepted_ = 0;
  bool paused_ = false;
  std::size_t throttle_ = 0;
  bool closeAll_ = false;
  bool refusing_ = false;
  bool notAccepting_ = false;
};

}  // namespace felt::devserver
