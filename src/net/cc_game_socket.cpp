/*
 * Runs the proxy connection from name lookup to message dispatch. Both connect forms go through
 * prepareConnect, which clears old state, resolves the host and opens the socket, and end in
 * connectSucceeded or failConnect. Outgoing tables become frames queued by sendMessage and written
 * piecemeal by send. Incoming bytes are gathered header then body by receiveMessage, decoded by
 * readBody, and dispatched by receive only after reading ends. Login requests and answers are
 * counted across both directions so that a repeated answer is dropped. Messages must be queued
 * after a connect begins, because starting one empties the queue.
 */
#include "net/cc_game_socket.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "base/json.h"
#include "net/message_dump.h"
#include "net/msg_ids.h"

namespace felt {

// prepareConnect writes both and getNetworkErrorEx reads them. A failed lookup keeps the host but
// clears the resolution, so the error text then names the host with no addresses.
std::optional<std::string> CCGameSocket::lastResolvedHost;
std::optional<Resolution> CCGameSocket::lastResolution;

namespace {

// A name the table lacks becomes id 0 rather than stopping the constructor.
std::uint32_t idOf(std::string_view name) {
  return findMsgId(name).value_or(0);
}

// Gives a port in 1 to 65535 from a number or a text, or nullopt.
std::optional<std::uint16_t> parsePort(const Value& port) {
  // A whole float (30202.0) is the port it equals; a fraction is no port.
  if (port.isNumber()) {
    if (port.asNumber() != std::floor(port.asNumber())) return std::nullopt;
    auto p = port.asInteger();
    if (p > 0 && p <= 65535) return static_cast<std::uint16_t>(p);
    return std::nullopt;
  }
  const std::string& text = port.asText();
  unsigned value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text has to be digits: "30202" passes, "30202x" stops before its end, and "70000"
  // parses but is out of range.
  if (ec != std::errc() || end != text.data() + text.size() || value == 0 || value > 65535)
    return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// One clock shared by the sockets, created on first use. It is static because readClock_ keeps a
// pointer to it.
const Clock& steadyClock() {
  static const SteadyClock clock;
  return clock;
}

}  // namespace

// State is reset before the callbacks are scheduled, so the first tick starts with empty buffers
// and a reader waiting for a header.
CCGameSocket::CCGameSocket(GameSocketServices services, GameSocketSeams seams)
    : gt_(services.gt),
      bus_(services.bus),
      scheduler_(services.scheduler),
      clock_(services.clock),
      log_(services.log),
      probufLib(services.probufLib),
      netState_(services.host, services.gt.isIOSPlatform()),
      seams_(std::move(seams)),
      heartBeatReqId_(idOf("Client2SrvHeartBeatReq")),
      heartBeatAckId_(idOf("Client2SrvHeartBeatAck")) {
  // Each suffix completes both a request and an answer name, so "TokenLogin" pairs
  // Client2ProxyReqTokenLogin with Client2ProxyAckTokenLogin. Names are looked up exactly as spelt
  // here.
  for (const char* kind : {"Login", "MoblieLogin", "TokenLogin"}) {
    const std::string name(kind);
    loginPairs_.push_back({idOf("Client2ProxyReq" + name), idOf("Client2ProxyAck" + name)});
  }
  readClock_ = &steadyClock();
  initSocketBuffer();
  // Interval 0 runs update every frame; interval 1 runs the network watch once a second.
  scheduleHandler = scheduler_.scheduleScriptFunc([this](float dt) { update(dt); }, 0, false);
  scheduleCheckNetWork = scheduler_.scheduleScriptFunc([this](float dt) { updateNetWork(dt); }, 1, false);
  bus_.registerEventListener(Value(EventType::NETWORK_ERROR),
                             memberListener<&CCGameSocket::onNetworkErrorEvent>(*this));
  if (gt_.isAndroidPlatform() || gt_.isIOSPlatform()) netState_.beginNetListener();
}

// Unlike close(), this sends no "SocketClosed" event, and a pending connect ends without its
// `done` being called.
CCGameSocket::~CCGameSocket() {
  // The scheduler and the bus outlive this object; nothing may call back into it.
  scheduler_.unscheduleScriptEntry(scheduleHandler);
  scheduler_.unscheduleScriptEntry(scheduleCheckNetWork);
  for (auto h : pendingOnce_) scheduler_.unscheduleScriptEntry(h);
  bus_.removeTargetAllEventListener(this);
}

// Puts both directions back at a frame boundary. Without this, half a frame left from the last
// connection would be taken as the start of the next one's header. Frames queued but not sent are
// lost, and the login counts start again.
void CCGameSocket::initSocketBuffer() {
  forgetLoginRequests();
  sendMsgCache.clear();
  sendingBuffer.clear();
  remainSendSize = 0;
  recvState = RecvState::Head;
  remainRecvSize = kMessageHeadSize;
  recvingBuffer.clear();
}

// An empty error means success: the row then has ok = true and no "error" field.
void CCGameSocket::traceConnect(const std::string& error) const {
  if (!trace_ || !trace_->enabled()) return;
  Value fields = Value::table();
  fields.set("ip", serverIp);
  fields.set("port", serverPort);
  fields.set("ok", error.empty());
  if (!error.empty()) fields.set("error", error);
  trace_->emit("connect", fields);
}

void CCGameSocket::traceRow(const char* kind, const Value& fields) const {
  if (trace_ && trace_->enabled()) trace_->emit(kind, fields);
}

// `bodySize` leaves out the message header.
void CCGameSocket::traceFrame(const char* kind, std::uint32_t msgId, std::size_t bodySize) const {
  if (!trace_ || !trace_->enabled()) return;
  Value fields = Value::table();
  fields.set("id", static_cast<std::int64_t>(msgId));
  fields.set("type", std::string(getMsgNameById(msgId)));
  fields.set("size", static_cast<std::int64_t>(bodySize));
  trace_->emit(kind, fields);
}

// Reports one failed attempt to the trace, the log and the bus. This object listens for
// NETWORK_ERROR too, so its own failure comes back through onNetworkErrorEvent while that listener
// is registered.
void CCGameSocket::failConnect(const std::string& logLine, const std::string& error) {
  traceConnect(error);
  log_.line(logLine);
  bus_.dispatchEvent(Value(EventType::NETWORK_ERROR), Value(error));
}

// The steps shared by connect and beginConnect. On nullopt the failure has already been reported
// through failConnect, so callers only pass the result on.
std::optional<CCGameSocket::ConnectTarget> CCGameSocket::prepareConnect(const std::string& ip,
                                                                        const Value& port, bool block) {
  // Goes first because a pending attempt is polled on tcpConnection, which is replaced below; its
  // `done` would otherwise get the new socket's outcome.
  dropPendingConnect();
  initSocketBuffer();
  serverIp = ip;
  serverPort = port.toText();
  isBlock = block;

  // Stored before the lookup so that the error text names this host even when resolving fails.
  lastResolvedHost = ip;
  Resolution answer = seams_.resolveHost ? seams_.resolveHost(ip) : resolveHost(ip);
  if (!answer.ok()) {
    lastResolution.reset();
    failConnect("Connect failed when creating socket | " + answer.error, answer.error);
    return std::nullopt;
  }
  lastResolution = answer;
  // IPv4 is preferred and IPv6 is tried only when there is no "inet" entry. `addr` points into
  // `answer`, which has to stay alive until the address is copied into the returned target.
  const ResolvedAddress* addr = answer.first("inet");
  TcpSocket::Family family = TcpSocket::Family::Inet;
  if (!addr) {
    addr = answer.first("inet6");
    family = TcpSocket::Family::Inet6;
  }
  if (!addr) {
    log_.line("------->>> no ipv4 and ipv6");
    const std::string error = "no ipv4 or ipv6 address";
    failConnect("Connect failed when creating socket | " + error, error);
    return std::nullopt;
  }
  std::string error;
  auto socket = seams_.openSocket ? seams_.openSocket(family, &error) : TcpSocket::create(family, &error);
  if (!socket) {
    failConnect("Connect failed when creating socket | " + error, error);
    return std::nullopt;
  }
  tcpConnection = std::move(socket);
  // Turns off the delay TCP may add to gather small writes, so short frames such as heartbeats
  // leave at once.
  tcpConnection->setNoDelay();

  auto portNumber = parsePort(port);
  if (!portNumber) {
    error = "invalid port " + serverPort;
    failConnect(std::string("Socket ") + (block ? "Blocked" : "") + " Connect failed | " + error, error);
    return std::nullopt;
  }
  return ConnectTarget{addr->addr, *portNumber};
}

// Ends a running reconnection by clearing its flag and the last error. loginReconnectNum is left
// as it is.
void CCGameSocket::connectSucceeded() {
  isConnectSucc = true;
  isReconnectFlag = false;
  networkError.clear();
  traceConnect("");
}

// A missing host or port returns false silently, with no trace, log line or event; later failures
// are all reported by failConnect. Only a blocking connect passes connectTimeout_, the other
// passes 0.
bool CCGameSocket::connect(const std::string& ip, const Value& port, bool block) {
  if (ip.empty() || port.isNil() || (port.isText() && port.asText().empty())) return false;
  std::optional<ConnectTarget> target = prepareConnect(ip, port, block);
  if (!target) return false;
  const std::string error = tcpConnection->connect(target->addr, target->port, block ? connectTimeout_ : 0);
  if (!error.empty()) {
    failConnect(std::string("Socket ") + (block ? "Blocked" : "") + " Connect failed | " + error, error);
    return false;
  }
  connectSucceeded();
  return true;
}

// `done` may run before this returns: on missing arguments, on a failed preparation, or when the
// peer answers at once. Callers must have their own state ready before the call.
void CCGameSocket::beginConnect(const std::string& ip, const Value& port, std::function<void(bool ok)> done) {
  if (ip.empty() || port.isNil() || (port.isText() && port.asText().empty())) {
    if (done) done(false);
    return;
  }
  std::optional<ConnectTarget> target = prepareConnect(ip, port, true);
  if (!target) {
    if (done) done(false);
    return;
  }
  std::string error = tcpConnection->startConnect(target->addr, target->port);
  // A near peer often answers within the call; no need to wait a frame then.
  if (error == TcpSocket::kInProgress) error = tcpConnection->pollConnect();
  if (error == TcpSocket::kInProgress) {
    // With the clock at 100 and a limit of 7 seconds the deadline is 107; a poll at 107 or later
    // that is still in progress becomes a timeout.
    pendingConnect_ = PendingConnect{clock_.now() + connectTimeout_, std::move(done)};
    return;
  }
  finishConnect(error, std::move(done));
}

// State and events are settled before `done` runs, so on success it already finds isConnectSucc
// set, and on failure the NETWORK_ERROR event has gone out first.
void CCGameSocket::finishConnect(const std::string& error, std::function<void(bool)> done) {
  if (error.empty()) {
    connectSucceeded();
  } else {
    failConnect("Socket Blocked Connect failed | " + error, error);
  }
  if (done) done(error.empty());
}

void CCGameSocket::pollPendingConnect() {
  if (!pendingConnect_) return;
  // The socket is asked before the deadline is checked, so a connection that completed late but
  // before this poll still counts as a success.
  std::string error = tcpConnection ? tcpConnection->pollConnect() : "closed";
  if (error == TcpSocket::kInProgress) {
    if (clock_.now() < pendingConnect_->deadline) return;
    error = "timeout";
  }
  // The pending entry is emptied before `done` runs, since `done` may begin another connect, whose
  // entry a later reset would wipe out.
  std::function<void(bool)> done = std::move(pendingConnect_->done);
  pendingConnect_.reset();
  finishConnect(error, std::move(done));
}

void CCGameSocket::dropPendingConnect() {
  if (!pendingConnect_) return;
  pendingConnect_.reset();
  // The dropped attempt was the one the series waited for.
  isReconnectFlag = false;
}

// Works without an open connection too, and sends "SocketClosed" then as well unless `noSendMsg`
// is true. A half-received frame is not cleared here; initSocketBuffer does that at the next
// connect.
void CCGameSocket::close(bool noSendMsg) {
  dropPendingConnect();
  if (tcpConnection && trace_ && trace_->enabled()) {
    Value fields = Value::table();
    fields.set("ip", serverIp);
    fields.set("port", serverPort);
    trace_->emit("socket_closed", fields);
  }
  if (tcpConnection) tcpConnection->close();
  tcpConnection.reset();
  isConnectSucc = false;
  sendMsgCache.clear();
  sendingBuffer.clear();
  remainSendSize = 0;
  forgetLoginRequests();
  closeHeartBeat = true;
  isStartGame = false;
  // Sent last, so listeners find the connection already gone and the queue empty.
  if (!noSendMsg) bus_.dispatchEvent(Value("SocketClosed"), Value::table());
}

// Nothing is logged outside debug mode, and heartbeats need debugHeart as well. Senders pass the
// request's id as `heartbeatId`, receivers the answer's.
bool CCGameSocket::logsMessage(std::uint32_t msgId, std::uint32_t heartbeatId) const {
  return gt_.debugMode && (msgId != heartbeatId || gt_.debugHeart);
}

// True means queued, not sent: send() does the writing, and this does not check for a connection.
bool CCGameSocket::sendMessage(std::uint32_t msgId, const Value& msgTbl) {
  if (!msgTbl.isTable()) {
    log_.line("sendMessage needs a message table, msgId = " + std::to_string(msgId));
    return false;
  }
  if (logsMessage(msgId, heartBeatReqId_)) {
    log_.line("###### >>> socket 发送消息 msgId = " + std::to_string(msgId));
    log_.line("###### >>> socket 发送消息名称  = " + std::string(getMsgNameById(msgId)));
    log_.line("发送内容:" + dumpMessage(msgTbl));
  }
  std::optional<std::string> body = probufLib.packData(msgId, msgTbl);
  if (!body) return false;  // the codec logged why; a half-built request is never sent
  std::string frame = getMessageHead(msgId, *body);
  frame += *body;
  traceFrame("send", msgId, body->size());
  sendMsgCache.push_back(std::move(frame));
  // Counted only once the frame is queued, so a login that failed to pack leaves no answer
  // awaited.
  noteLoginRequest(msgId);
  return true;
}

// Makes at most one write, for the front frame. True also covers an empty queue and a write that
// would have to wait; false means no connection or a real socket error.
bool CCGameSocket::send() {
  if (!isConnectSucc || !tcpConnection) return false;
  if (sendMsgCache.empty()) return true;
  // Zero means no frame is under way. The frame is copied out but stays at the front of the queue
  // until its last byte is written.
  if (remainSendSize == 0) {
    sendingBuffer = sendMsgCache.front();
    remainSendSize = sendingBuffer.size();
  }
  std::string_view rest(sendingBuffer);
  // Skips what earlier calls wrote: with 70 of 100 bytes remaining, the first 30 are dropped from
  // the view.
  rest.remove_prefix(sendingBuffer.size() - remainSendSize);
  IoResult r = tcpConnection->send(rest);
  if (!r.error.empty() && r.error != "timeout") return false;
  remainSendSize -= r.bytes;
  if (remainSendSize == 0) {
    sendMsgCache.pop_front();
    sendingBuffer.clear();
  }
  return true;
}

// Reads at most one tick's budget of time and bytes, so a peer that keeps
// sending slows the client down instead of holding the frame: the rest waits
// in the kernel (whose full buffer slows the peer) for the next tick. Time,
// not a count of frames, ends a tick's reading: small frames the client
// reads faster than they come never pile up in front of the heartbeat.
CCGameSocket::ReadOutcome CCGameSocket::receiveMessage() {
  std::size_t bytesLeft = readBytesPerTick_;
  const double readUntil = readClock_->now() + readSecondsPerTick_;
  bool timeLeft = true;
  while (bytesLeft > 0 && timeLeft) {
    // Never asks for more than the current header or body still lacks, so bytes of the next frame
    // stay in the kernel. With 1000 bytes of body due and 300 of budget left, 300 are read and the
    // other 700 wait for the next tick.
    IoResult r = tcpConnection->receive(std::min(remainRecvSize, bytesLeft), recvingBuffer);
    remainRecvSize -= r.bytes;
    bytesLeft -= r.bytes;
    // No more bytes for now. The partial data and its remaining count are kept, and the next call
    // goes on from there.
    if (r.error == "timeout") {
      if (r.bytes > 0 && gt_.debugMode)
        log_.line("recv timeout, but had other content. size:" + std::to_string(r.bytes));
      return ReadOutcome::Ok;
    }
    if (!r.error.empty()) {
      log_.line("Recv failed errorinfo:" + r.error);
      return ReadOutcome::Failed;
    }
    if (remainRecvSize > 0) continue;  // the budget ran out inside a header or body
    if (recvState == RecvState::Head) {
      HeadRead head = readMessageHead(recvingBuffer, maxFrameSize_);
      if (!head.ok()) {
        // The next frame boundary is lost; only a fresh connection recovers.
        log_.line("Recv failed errorinfo:" + describeHeadRead(head, maxFrameSize_));
        return ReadOutcome::Failed;
      }
      m_msgId = head.head.dwMsgID;
      remainRecvSize = head.head.bodySize();
      recvingBuffer.clear();
      recvState = RecvState::Body;
      if (logsMessage(head.head.dwMsgID, heartBeatAckId_)) {
        log_.line("###### >>> socket 收到消息: m_msgId = " + std::to_string(m_msgId));
        log_.line("###### >>> socket 消息名称: " + std::string(getMsgNameById(head.head.dwMsgID)) +
                  "  包体长度: " + std::to_string(remainRecvSize));
        if (remainRecvSize == 0)
          log_.line("###### >>> 提示这是一条空消息，可能有问题 ！！！！！！！！！！！！ ");
      }
    } else {
      // The reader moves past the frame before it is decoded: a decode or a
      // handler that fails (out of memory) never brings the frame back.
      std::string body;
      body.swap(recvingBuffer);
      remainRecvSize = kMessageHeadSize;
      recvState = RecvState::Head;
      readBody(body);
      // The clock is checked only after a whole frame, so even a time budget of 0 lets one frame
      // through per tick, bytes permitting.
      timeLeft = readClock_->now() < readUntil;
      body.clear();
      recvingBuffer.swap(body);  // its room serves the next frame
    }
  }
  return ReadOutcome::Ok;
}

// Only writes the trace row; the caller or the codec writes the log line. The frame has already
// been consumed, so the connection carries on with the next one.
void CCGameSocket::dropFrame(std::uint32_t msgId, std::size_t bodySize, const std::string& why) {
  if (!trace_ || !trace_->enabled()) return;
  Value fields = Value::table();
  fields.set("id", static_cast<std::int64_t>(msgId));
  fields.set("type", std::string(getMsgNameById(msgId)));
  fields.set("size", static_cast<std::int64_t>(bodySize));
  fields.set("why", why);
  traceRow("recv_dropped", fields);
}

// A complete body: decoded and kept for dispatch when a handler waits for it.
void CCGameSocket::readBody(const std::string& body) {
  const auto id = static_cast<std::uint32_t>(m_msgId);
  traceFrame("recv", id, body.size());
  auto it = rcvMsgListeners.find(id);
  // Without a handler the body is not decoded, yet a login answer still has to end its request's
  // wait.
  if (it == rcvMsgListeners.end()) {
    takeLoginAnswer(id);
    return;
  }
  // Held while it reads: a script handler's read may run a finalizer.
  const std::shared_ptr<const MsgListener> handler = it->second;
  const bool logged = logsMessage(id, heartBeatAckId_);
  Received message{id, Value(), nullptr};
  // A body that does not decode is no message: a handler would read defaults
  // as if the server had sent them (a login as user 0). The codec logged why.
  try {
    if (handler->read && !logged) {
      message.read = handler->read(probufLib, id, body);
      if (!message.read) return dropFrame(id, body.size(), "undecodable");
    } else {
      message.msg = probufLib.unpackData(id, body);
      if (message.msg["m_decodeError"].truthy()) return dropFrame(id, body.size(), "undecodable");
    }
  } catch (const std::bad_alloc&) {
    log_.line("Recv: " + std::string(getMsgNameById(id)) + " dropped, out of memory decoding it");
    return dropFrame(id, body.size(), "out of memory");
  }
  // Asked only after decoding succeeded, so an undecodable login answer neither ends the wait nor
  // makes a later good one look like a repeat.
  if (!takeLoginAnswer(id)) {
    log_.line("Recv: " + std::string(getMsgNameById(id)) + " dropped, a repeat no login request waits for");
    return dropFrame(id, body.size(), "repeated login answer");
  }
  // `msg` is filled here, because a logged message always takes the unpackData branch above.
  if (logged) {
    if (seams_.parseProbufMsg) seams_.parseProbufMsg(message.msg, getMsgNameById(id));
    log_.line("收到内容:" + dumpMessage(message.msg));
  }
  received_.push_back(std::move(message));
}

// Rebuilding each pair from its two ids resets its count and its answered flag to their defaults.
void CCGameSocket::forgetLoginRequests() {
  for (LoginPair& pair : loginPairs_) pair = LoginPair{pair.request, pair.answer};
  loginAnswersAwaited_ = 0;
  loginWait_ = 0;
}

void CCGameSocket::noteLoginRequest(std::uint32_t msgId) {
  for (LoginPair& pair : loginPairs_) {
    if (pair.request != msgId) continue;
    ++pair.awaited;
    // The wait restarts only when nothing was awaited. A second request sent 3 seconds after the
    // first leaves loginWait_ alone, so it keeps measuring from the older one.
    if (loginAnswersAwaited_++ == 0) loginWait_ = 0;
    return;
  }
}

// Each login request takes one answer. Beyond those, the first answer of its
// kind on a connection is taken (the proxy may answer a login the socket did
// not queue) and any later one is a repeat: handling it would start the
// whole session again.
bool CCGameSocket::takeLoginAnswer(std::uint32_t msgId) {
  for (LoginPair& pair : loginPairs_) {
    if (pair.answer != msgId) continue;
    // One request and two answers: the first finds awaited = 1 and is taken, the second finds
    // awaited = 0 with answered set and is refused. An unrequested first answer finds answered
    // still false and is taken.
    const bool repeat = pair.awaited == 0 && pair.answered;
    if (pair.awaited > 0) {
      --pair.awaited;
      --loginAnswersAwaited_;
    }
    // Even a refused repeat restarts the wait.
    loginWait_ = 0;
    pair.answered = true;
    return !repeat;
  }
  return true;
}

// Reads first and dispatches afterwards. If reading fails, messages completed earlier in the same
// call are discarded undelivered and reconnection starts.
bool CCGameSocket::receive() {
  if (!isConnectSucc || !tcpConnection) return false;
  received_.clear();
  if (receiveMessage() == ReadOutcome::Failed) {
    received_.clear();
    reloginServer(isStartGame ? "receive_1" : "receive_2");
    return false;
  }
  // Handlers may re-enter the socket; dispatch from a batch of our own and
  // hand its storage back afterwards.
  std::vector<Received> batch;
  batch.swap(received_);
  for (const Received& message : batch) dispatchReceived(message);
  batch.clear();
  // The storage goes back only if a nested call left nothing in received_, so that its messages
  // are not swapped away.
  if (received_.empty()) received_.swap(batch);
  return true;
}

// A later registration for the same id replaces the earlier one. Messages already decoded look
// their handler up again at dispatch, so they go to the new one.
void CCGameSocket::registerMsgListener(std::uint32_t msgId, MsgListener listener) {
  rcvMsgListeners[msgId] = std::make_shared<const MsgListener>(std::move(listener));
}

void CCGameSocket::unregisterMsgListener(std::uint32_t msgId) {
  rcvMsgListeners.erase(msgId);
}

std::shared_ptr<const MsgListener> CCGameSocket::handlerFor(std::int64_t id, bool& known) {
  auto it = rcvMsgListeners.find(static_cast<std::uint32_t>(id));
  // The sign test keeps a negative id from matching after the cast: -1 would become 4294967295.
  known = id >= 0 && it != rcvMsgListeners.end();
  if (!known) {
    log_.line("=======>>> 提示: Socket 不能分发消息 m_msgId = " + std::to_string(id));
    return nullptr;
  }
  // `known` stays true for a destroyed target, and its entry stays registered.
  if (it->second->life.destroyed()) {
    log_.line("=======>>> 提示: Socket 分发消息异常 m_msgId = " + std::to_string(id));
    return nullptr;
  }
  return it->second;
}

// Returns whether the id has a registration, not whether a handler ran. A table without m_msgId
// gets -1 and so counts as unknown.
bool CCGameSocket::dispatchMessage(const Value& msgTbl) {
  bool known = false;
  const std::shared_ptr<const MsgListener> handler = handlerFor(msgTbl["m_msgId"].asInteger(-1), known);
  if (handler && handler->call) handler->call(msgTbl);
  return known;
}

// Looks the handler up afresh, as an earlier message of the same batch may have removed or
// replaced it.
void CCGameSocket::dispatchReceived(const Received& message) {
  if (!message.read) {
    dispatchMessage(message.msg);
    return;
  }
  bool known = false;
  const std::shared_ptr<const MsgListener> handler = handlerFor(message.id, known);
  if (!handler) return;
  if (handler->deliver) {
    handler->deliver(*message.read);
  } else if (handler->call) {
    handler->call(message.read->table());
  }
}

// Stops everything that drives this socket before closing it, and shows the login scene last.
// Nothing here schedules the ticks or registers the listener again, so afterwards this object no
// longer reads, watches or reconnects by itself.
void CCGameSocket::replaceToLogin() {
  scheduler_.unscheduleScriptEntry(scheduleHandler);
  scheduler_.unscheduleScriptEntry(scheduleCheckNetWork);
  scheduleHandler = scheduleCheckNetWork = 0;
  // A pending reconnect attempt would otherwise log in again behind the login scene.
  for (auto h : pendingOnce_) scheduler_.unscheduleScriptEntry(h);
  pendingOnce_.clear();
  isReconnectFlag = false;
  bus_.removeTargetAllEventListener(this);
  close();
  loginReconnectNum = 0;
  isCheckNet = false;
  if (seams_.showLoginScene) seams_.showLoginScene();
}

// Joins the last error with the process-wide lookup record. Before any connect this gives "
// netHost=nil netAddrInfo=nil"; after a successful lookup the address list follows as JSON, with
// family and addr for each entry.
std::string CCGameSocket::getNetworkErrorEx() const {
  std::string text = networkError + " netHost=" + lastResolvedHost.value_or("nil") + " netAddrInfo=";
  if (!lastResolution) return text + "nil";
  Value list = Value::table();
  for (const auto& a : lastResolution->addresses) {
    Value entry = Value::table();
    entry.set("family", a.family);
    entry.set("addr", a.addr);
    list.asTable()->append(entry);
  }
  return text + toJson(list);
}

}  // namespace felt
