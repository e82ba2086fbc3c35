#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/line_sink.h"
#include "base/liveness.h"
#include "base/trace.h"
#include "base/value.h"
#include "core/event_bus.h"
#include "core/global_state.h"
#include "engine/scheduler.h"
#include "net/msg_probuf.h"
#include "net/net_state.h"
#include "platform/clock.h"
#include "platform/native_bridge.h"
#include "platform/tcp_socket.h"

namespace felt {

// A message a handler read from the body in a form of its own (a Lua
// handler's table, built straight from the wire); the socket keeps it from
// the read to the dispatch.
class ReadMessage {
 public:
  virtual ~ReadMessage() = default;
  // The message as a C++ table, for a handler that takes one (the handler
  // was replaced between the read and the dispatch).
  virtual Value table() const = 0;
};

// The handler of one message id: its target's identity, the target's
// liveness (a destroyed scene-graph node is never called) and the call.
struct MsgListener {
  const void* target = nullptr;
  LifeWatch life;
  std::function<void(const Value& msgTbl)> call;
  // A handler may read bodies itself: `read` gives its form of the message
  // (m_msgId set), or null when the body does not decode, logged as
  // unpackData logs; `deliver` then takes that in place of `call`. A message
  // the debug log shows is read as a table and goes to `call`.
  std::function<std::unique_ptr<ReadMessage>(const MsgProbuf& probuf, std::uint32_t msgId,
                                             std::string_view body)>
      read = {};
  std::function<void(ReadMessage& msg)> deliver = {};
};

// The retry notice as the socket asks for it; the UI kit's CommonPopup shows
// it. The popup removes itself when its button is pressed, then calls
// `onPressed`.
struct RetryPopupRequest {
  std::string title = "notice";
  std::string text;
  int fontSize = 32;
  bool centred = true;
  std::string middleButtonText;
  bool greenMiddleButton = true;
  bool smallLayout = true;
  int maskOpacity = 160;
  bool hideCloseButton = true;
  std::function<void()> onPressed;
};

// What the socket needs from layers above it; the app fills these in.
struct GameSocketSeams {
  // TipInfo text by key; by default the key itself.
  std::function<std::string(std::string_view key)> tipInfo;
  std::function<void(const std::string& text)> showLoadingTips;
  std::function<void()> removeLoadingTips;
  std::function<void(RetryPopupRequest)> showCommonPopup;
  // The session manager's reLogin: resend the saved login message.
  std::function<void()> reLogin;
  // Class name of the running scene ("CCLoginScene" for the login scene).
  std::function<std::string()> runningSceneClassName;
  // Creates the login scene of "llogin/CCLoginScene" and runs it.
  std::function<void()> showLoginScene;
  // gt's parseProbufMsg, applied to received messages that are logged.
  std::function<void(const Value& msgTbl, std::string_view msgBodyName)> parseProbufMsg;
  // Opens the connection's socket; by default a system one (TcpSocket::create).
  std::function<std::unique_ptr<TcpSocket>(TcpSocket::Family family, std::string* error)> openSocket;
  // Looks the proxy's host up; by default the system's resolver (resolveHost).
  std::function<Resolution(const std::string& host)> resolveHost;
};

// The services a socket client works with; all outlive it.
struct GameSocketServices {
  GlobalState& gt;
  EventBus& bus;
  Scheduler& scheduler;
  const Clock& clock;
  LineSink& log;
  NativeBridge& host;
  const MsgProbuf& probufLib;
};

// The client's one connection to the game proxy: framed, non-blocking sends
// and receives driven by a per-frame tick, a heartbeat while logged in, a
// network watch and a reconnection series after a loss.
class CCGameSocket {
 public:
  explicit CCGameSocket(GameSocketServices services, GameSocketSeams seams = {});
  ~CCGameSocket();
  CCGameSocket(const CCGameSocket&) = delete;
  CCGameSocket& operator=(const CCGameSocket&) = delete;

  static std::unique_ptr<CCGameSocket> create(GameSocketServices services, GameSocketSeams seams = {}) {
    return std::make_unique<CCGameSocket>(services, std::move(seams));
  }

  GameSocketSeams& seams() { return seams_; }

  // --- connection -----------------------------------------------------------
  bool connect(const std::string& serverIp, const Value& serverPort, bool isBlock);
  // The same connect without blocking the loop: the per-frame tick picks up
  // the outcome, within the same time limit, and calls `done` (true when the
  // connection is up). A later connect or `close` drops a pending one
  // without calling its `done`.
  void beginConnect(const std::string& serverIp, const Value& serverPort, std::function<void(bool ok)> done);
  bool isConnecting() const { return pendingConnect_.has_value(); }
  void close(bool noSendMsg = false);
  // Queues the frame; false (with one log line naming the field) when the
  // table does not fit its schema or is not a table: nothing is queued then.
  bool sendMessage(std::uint32_t msgId, const Value& msgTbl);
  bool send();
  bool receive();
  void registerMsgListener(std::uint32_t msgId, MsgListener listener);
  void unregisterMsgListener(std::uint32_t msgId);
  bool dispatchMessage(const Value& msgTbl);
  void replaceToLogin();
  const std::string& getNetworkError() const { return networkError; }
  std::string getNetworkErrorEx() const;
  void initSocketBuffer();

  // Test and tuning knobs: the connect wait (7 s), the largest frame a peer
  // may announce (16 MiB, header included) and the reading one tick may do
  // before it dispatches and yields to the frame: reading and decoding for
  // up to kReadSecondsPerTick, measured on the read clock (a steady clock
  // unless set), within kReadBytesPerTick. A flood the client decodes within
  // that time is read whole every tick, so nothing queues in front of the
  // heartbeat's answer; a heavier one waits in the kernel for the next tick.
  void setConnectTimeout(double seconds) { connectTimeout_ = seconds; }
  static constexpr std::size_t kReadBytesPerTick = 256 * 1024;
  static constexpr double kReadSecondsPerTick = 0.008;
  void setReadBudget(std::size_t bytesPerTick, double secondsPerTick) {
    readBytesPerTick_ = std::max<std::size_t>(bytesPerTick, 1);
    readSecondsPerTick_ = secondsPerTick;
  }
  // The clock must outlive the socket.
  void setReadClock(const Clock& clock) { readClock_ = &clock; }
  // Connects, frames sent and frames received go to the run trace ("connect",
  // "send", "recv": message id, type name, body size; never the body), and
  // so do dropped frames ("recv_dropped": id, type, size and why), closes
  // ("socket_closed") and the steps of a reconnection ("reconnect": why and
  // attempt, or gaveUp with the attempts made).
  void setTrace(Trace* trace) { trace_ = trace; }
  void setMaxFrameSize(std::uint32_t bytes) { maxFrameSize_ = bytes; }

  // --- heartbeat, watch and reconnection ------------------------------------
  void setIsStartGame(bool isStartGame);
  void setIsCloseHeartBeat(bool isCloseHeartBeat);
  // The login answer's UserID, sent as the heartbeat's UserID.
  void setPlayerUUID(Value playerUUID) { this->playerUUID = std::move(playerUUID); }
  const Value& getPlayerUUID() const { return playerUUID; }
  void sendHeartbeat(bool isCheckNet);
  void onRcvHeartbeat(const Value& msgTbl);
  std::optional<double> getLastReplayInterval() const { return lastReplayInterval; }
  void update(float delta);
  void updateNetWork(float delta);
  void reloginServer(const std::string& desc);
  void SendRelogin();
  void networkErrorEvt(const Value& eventType, const std::string& errorInfo);
  void showRetryUi(const std::string& content, const std::string& desc);

  // --- fields ---------------------------------------------------------------
  std::unique_ptr<TcpSocket> tcpConnection;
  bool isConnectSucc = false;
  std::string serverIp;
  std::string serverPort;
  bool isBlock = false;
  std::string networkError;
  std::int64_t m_msgId = -1;

  std::deque<std::string> sendMsgCache;
  std::string sendingBuffer;
  std::size_t remainSendSize = 0;

  enum class RecvState { Head, Body };
  RecvState recvState = RecvState::Head;
  std::size_t remainRecvSize = kMessageHeadSize;
  std::string recvingBuffer;

  bool isStartGame = false;
  bool closeHeartBeat = true;
  double heartbeatCD = 4;
  double curReplayInterval = 0;
  std::optional<double> lastReplayInterval;
  bool isCheckNet = false;
  double resume_time = 5;
  bool isReconnectFlag = false;
  bool netWorkChangeFlag = false;
  std::int64_t reconnectStartTime = 0;
  std::int64_t reconnectMaxInterval = 5;
  int maxReconnectNum = 3;
  int loginReconnectNum = 0;
  bool isPopupNetErrorTips = false;
  Value playerUUID = "";
  Scheduler::Handle scheduleHandler = 0;
  Scheduler::Handle scheduleCheckNetWork = 0;

  // Process-wide: the host of the last resolution and the resolver's answer.
  static std::optional<std::string> lastResolvedHost;
  static std::optional<Resolution> lastResolution;

 private:
  enum class ReadOutcome { Ok, Failed };
  struct ConnectTarget {
    std::string addr;
    std::uint16_t port = 0;
  };
  struct PendingConnect {
    double deadline = 0;
    std::function<void(bool ok)> done;
  };
  // A login request and the answer that ends its wait, with what this
  // connection has seen of them.
  struct LoginPair {
    std::uint32_t request = 0;
    std::uint32_t answer = 0;
    std::size_t awaited = 0;
    bool answered = false;
  };

  ReadOutcome receiveMessage();
  void readBody(const std::string& body);
  void dropFrame(std::uint32_t msgId, std::size_t bodySize, const std::string& why);
  std::optional<ConnectTarget> prepareConnect(const std::string& ip, const Value& port, bool block);
  void finishConnect(const std::string& error, std::function<void(bool)> done);
  void pollPendingConnect();
  void dropPendingConnect();
  void connectSucceeded();
  void forgetLoginRequests();
  void noteLoginRequest(std::uint32_t msgId);
  // False for a repeated login answer no request waits for.
  bool takeLoginAnswer(std::uint32_t msgId);
  void watchLoginAnswer(float delta);
  bool logsMessage(std::uint32_t msgId, std::uint32_t heartbeatId) const;
  void failConnect(const std::string& logLine, const std::string& error);
  void traceConnect(const std::string& error) const;
  void traceRow(const char* kind, const Value& fields) const;
  void traceFrame(const char* kind, std::uint32_t msgId, std::size_t bodySize) const;
  void onNetworkErrorEvent(const Value& eventType, std::span<const Value> args);
  void scheduleOnce(std::function<void()> fn, float delay);
  std::string tip(std::string_view key) const;
  std::int64_t wallSecond() const;

  GlobalState& gt_;
  EventBus& bus_;
  Scheduler& scheduler_;
  const Clock& clock_;
  LineSink& log_;
  const MsgProbuf& probufLib;
  NetState netState_;
  GameSocketSeams seams_;
  Trace* trace_ = nullptr;

  std::unordered_map<std::uint32_t, std::shared_ptr<const MsgListener>> rcvMsgListeners;
  // Complete messages of the running receive, dispatched when its reading ends.
  struct Received {
    std::uint32_t id = 0;
    Value msg;  // the table, unless the handler read the body itself
    std::unique_ptr<ReadMessage> read;
  };
  void dispatchReceived(const Received& message);
  // The handler of `id`, held while it runs (it may unregister itself);
  // null, with the log line, when there is none (`known` false) or its
  // target was destroyed.
  std::shared_ptr<const MsgListener> handlerFor(std::int64_t id, bool& known);
  std::vector<Received> received_;
  std::vector<Scheduler::Handle> pendingOnce_;
  double connectTimeout_ = TcpSocket::kConnectTimeout;
  std::optional<PendingConnect> pendingConnect_;
  std::uint32_t maxFrameSize_ = kDefaultMaxFrameSize;
  std::size_t readBytesPerTick_ = kReadBytesPerTick;
  double readSecondsPerTick_ = kReadSecondsPerTick;
  const Clock* readClock_ = nullptr;
  std::vector<LoginPair> loginPairs_;
  // Login requests sent on this connection and not answered yet, and how
  // long the oldest has waited (frame time).
  std::size_t loginAnswersAwaited_ = 0;
  double loginWait_ = 0;
  std::uint32_t heartBeatReqId_;
  std::uint32_t heartBeatAckId_;
  // Seen by callbacks that may outlive the socket (the retry popup's button).
  LifeToken life_;
};

}  // namespace felt
