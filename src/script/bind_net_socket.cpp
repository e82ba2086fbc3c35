// CCGameSocket and NetState: the modules' socket clients (one per login
// session, kept as gt.gameSocket) with their readable fields, and the host's
// network-state calls.

#include <string>

#include "core/global_state.h"
#include "net/cc_game_socket.h"
#include "net/net_state.h"
#include "platform/native_bridge.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_budget.h"
#include "script/lua_object.h"
#include "script/lua_runtime.h"
#include "script/lua_wire.h"
#include "script/script_context.h"
#include "session/session_services.h"

namespace felt::script {

namespace {

// Puts the socket client and the network-state calls into Lua. CCGameSocket.create wraps a C++
// socket in a handle and attaches a reader, so that field reads go to the live object and other
// names go on to the class methods. Methods take the socket from argument 1, their own arguments
// from 2 on, and forward to the C++ object. A registered handler carries its own reading and
// delivering steps, so an incoming body can become a Lua table directly. The session finds its
// socket through gt.gameSocket, so the gt table has to exist when publishNetSocket runs.
constexpr const char* kClass = "CCGameSocket";

CCGameSocket& socketOf(lua_State* L, const char* method) {
  return self<CCGameSocket, CCGameSocket>(L, method);
}

std::uint32_t argMsgId(lua_State* L, int i) {
  const std::int64_t id = argInteger(L, i);
  // The limit is the largest unsigned 32-bit value, 4294967295; one more would wrap to 0 in the
  // cast below, so it is refused.
  if (id < 0 || id > 0xFFFFFFFFLL) throw ArgError(i, "message id out of range");
  return static_cast<std::uint32_t>(id);
}

void pushText(lua_State* L, std::string_view text) {
  lua_pushlstring(L, text.data(), text.size());
}

// --- readable fields --------------------------------------------------------

// Pushes the field `key` of `s`; false when it is not a field.
bool pushField(lua_State* L, const CCGameSocket& s, std::string_view key) {
  // The comma in the returns below pushes the value first and then gives true. A true result means
  // exactly one value was pushed, a false one that the stack is untouched; readField depends on
  // both.
  const auto boolean = [L](bool b) { lua_pushboolean(L, b); };
  const auto integer = [L](std::int64_t n) { lua_pushinteger(L, n); };
  const auto number = [L](double d) { lua_pushnumber(L, d); };
  // A constant, not a member of the socket; publishNetSocket puts the same value on the class.
  if (key == "useTimeReconnect") return boolean(true), true;
  if (key == "tcpConnection") return boolean(s.tcpConnection != nullptr), true;
  if (key == "isConnectSucc") return boolean(s.isConnectSucc), true;
  if (key == "serverIp") return pushText(L, s.serverIp), true;
  if (key == "serverPort") return pushText(L, s.serverPort), true;
  if (key == "isBlock") return boolean(s.isBlock), true;
  if (key == "networkError") return pushText(L, s.networkError), true;
  if (key == "m_msgId") return integer(s.m_msgId), true;
  if (key == "sendingBuffer") return pushText(L, s.sendingBuffer), true;
  if (key == "remainSendSize") return integer(static_cast<std::int64_t>(s.remainSendSize)), true;
  if (key == "recvState")
    return pushText(L, s.recvState == CCGameSocket::RecvState::Head ? "Head" : "Body"), true;
  if (key == "remainRecvSize") return integer(static_cast<std::int64_t>(s.remainRecvSize)), true;
  if (key == "recvingBuffer") return pushText(L, s.recvingBuffer), true;
  if (key == "sendMsgCache") {
    // Each read builds a new Lua array of copies, so changing it leaves the C++ queue alone and
    // repeated reads cost a full copy. The first frame goes to index 1, as ++i runs before the
    // store.
    lua_createtable(L, static_cast<int>(s.sendMsgCache.size()), 0);
    lua_Integer i = 0;
    for (const std::string& frame : s.sendMsgCache) {
      pushText(L, frame);
      lua_rawseti(L, -2, ++i);
    }
    return true;
  }
  if (key == "isStartGame") return boolean(s.isStartGame), true;
  if (key == "closeHeartBeat") return boolean(s.closeHeartBeat), true;
  if (key == "heartbeatCD") return number(s.heartbeatCD), true;
  if (key == "curReplayInterval") return number(s.curReplayInterval), true;
  if (key == "lastReplayInterval") {
    if (s.lastReplayInterval) return number(*s.lastReplayInterval), true;
    // nil counts as found: returning true keeps readField from going on to the class table for
    // this name.
    return lua_pushnil(L), true;
  }
  if (key == "isCheckNet") return boolean(s.isCheckNet), true;
  if (key == "resume_time") return number(s.resume_time), true;
  if (key == "isReconnectFlag") return boolean(s.isReconnectFlag), true;
  if (key == "netWorkChangeFlag") return boolean(s.netWorkChangeFlag), true;
  if (key == "reconnectStartTime") return integer(s.reconnectStartTime), true;
  if (key == "reconnectMaxInterval") return integer(s.reconnectMaxInterval), true;
  if (key == "maxReconnectNum") return integer(s.maxReconnectNum), true;
  if (key == "loginReconnectNum") return integer(s.loginReconnectNum), true;
  if (key == "isPopupNetErrorTips") return boolean(s.isPopupNetErrorTips), true;
  if (key == "playerUUID") return pushValue(L, s.playerUUID), true;
  if (key == "scheduleHandler") return integer(static_cast<std::int64_t>(s.scheduleHandler)), true;
  if (key == "scheduleCheckNetWork") return integer(static_cast<std::int64_t>(s.scheduleCheckNetWork)), true;
  return false;
}

bool readSocketField(lua_State* L, void* root, std::string_view key) {
  return pushField(L, *static_cast<const CCGameSocket*>(root), key);
}

// --- methods ----------------------------------------------------------------

int create(lua_State* L) {
  pushObject(L, contextOf(L).createGameSocket());
  // Fields written from Lua stay Lua fields; reads of the declared fields go
  // to the C++ object, so `socket.isConnectSucc` is always current.
  detail::attachFieldReader(L, -1, readSocketField);
  return 1;
}

int connect(lua_State* L) {
  CCGameSocket& s = socketOf(L, "connect");
  const std::string ip = optText(L, 2, "");
  const Value port = isNoneOrNil(L, 3) ? Value() : argValue(L, 3);
  const bool isBlock = optBool(L, 4, false);
  bool connected = false;
  {
    const BudgetPause waitingOnTheNetwork(detail::runtimeOf(L).budget);
    connected = s.connect(ip, port, isBlock);
  }
  lua_pushboolean(L, connected);
  return 1;
}

int close(lua_State* L) {
  socketOf(L, "close").close(optBool(L, 2, false));
  return 0;
}

int sendMessage(lua_State* L) {
  CCGameSocket& s = socketOf(L, "sendMessage");
  lua_pushboolean(L, s.sendMessage(argMsgId(L, 2), argValue(L, 3)));
  return 1;
}

int send(lua_State* L) {
  lua_pushboolean(L, socketOf(L, "send").send());
  return 1;
}

int receive(lua_State* L) {
  lua_pushboolean(L, socketOf(L, "receive").receive());
  return 1;
}

// A received message as its Lua table, built from the body at read time.
class LuaReadMessage final : public ReadMessage {
 public:
  explicit LuaReadMessage(LuaRef table) : table_(std::move(table)) {}
  const LuaRef& ref() const { return table_; }
  // For receivers that want a C++ value: the Lua table is converted on each call, which the Lua
  // handlers avoid through ref(). Once the script host is gone, an empty table is returned.
  Value table() const override {
    ScriptHost* host = table_.host();
    if (!host) return Value::table();
    table_.push(host->state());
    return host->popResult();
  }

 private:
  LuaRef table_;
};

// The handler is called as msgFunc(msgTarget, msgTbl) with a fresh Lua table,
// which the socket builds straight from the body; a node target that was
// destroyed is never called.
int registerMsgListener(lua_State* L) {
  CCGameSocket& s = socketOf(L, "registerMsgListener");
  const std::uint32_t id = argMsgId(L, 2);
  LuaFunction fn = argFunction(L, 4);
  LifeWatch life;
  // Only a target that is a native handle gets a life watch; for a plain table or nil, life stays
  // as constructed.
  if (detail::Handle* handle = detail::toHandle(L, 3)) life = handle->ops->watch(handle->object);
  // lua_topointer gives null for nil, booleans and numbers, so such targets share one identity.
  const void* identity = lua_topointer(L, 3);
  lua_pushvalue(L, 3);
  LuaRef target = LuaRef::fromTop(L);
  // This callback takes a message that is already a Value. The captured copies of fn and target
  // keep both usable after this call has returned.
  MsgListener listener{identity, std::move(life), [fn, target](const Value& msgTbl) { fn(target, msgTbl); }};
  // Reading turns the body into a Lua table without a Value in between. The function's reference
  // is captured to find the host at that time; a missing host or a body that cannot be unpacked
  // gives a null pointer.
  listener.read = [state = fn.ref()](const MsgProbuf& probuf, std::uint32_t msgId,
                                     std::string_view body) -> std::unique_ptr<ReadMessage> {
    ScriptHost* host = state.host();
    if (!host || !pushUnpacked(host->state(), probuf, msgId, body)) return nullptr;
    return std::make_unique<LuaReadMessage>(LuaRef::fromTop(host->state()));
  };
  // A message made by the reader above hands over its table as it is; another kind of ReadMessage
  // is converted through table().
  listener.deliver = [fn, target](ReadMessage& msg) {
    if (const auto* table = dynamic_cast<const LuaReadMessage*>(&msg)) {
      fn(target, table->ref());
    } else {
      fn(target, msg.table());
    }
  };
  s.registerMsgListener(id, std::move(listener));
  return 0;
}

int unregisterMsgListener(lua_State* L) {
  socketOf(L, "unregisterMsgListener").unregisterMsgListener(argMsgId(L, 2));
  return 0;
}

int dispatchMessage(lua_State* L) {
  CCGameSocket& s = socketOf(L, "dispatchMessage");
  lua_pushboolean(L, s.dispatchMessage(argValue(L, 2)));
  return 1;
}

int replaceToLogin(lua_State* L) {
  socketOf(L, "replaceToLogin").replaceToLogin();
  return 0;
}

int getNetworkError(lua_State* L) {
  pushText(L, socketOf(L, "getNetworkError").getNetworkError());
  return 1;
}

int getNetworkErrorEx(lua_State* L) {
  pushText(L, socketOf(L, "getNetworkErrorEx").getNetworkErrorEx());
  return 1;
}

int initSocketBuffer(lua_State* L) {
  socketOf(L, "initSocketBuffer").initSocketBuffer();
  return 0;
}

int setIsStartGame(lua_State* L) {
  socketOf(L, "setIsStartGame").setIsStartGame(argBool(L, 2));
  return 0;
}

int setIsCloseHeartBeat(lua_State* L) {
  socketOf(L, "setIsCloseHeartBeat").setIsCloseHeartBeat(argBool(L, 2));
  return 0;
}

int setPlayerUUID(lua_State* L) {
  socketOf(L, "setPlayerUUID").setPlayerUUID(argValue(L, 2));
  return 0;
}

int getPlayerUUID(lua_State* L) {
  pushValue(L, socketOf(L, "getPlayerUUID").getPlayerUUID());
  return 1;
}

int sendHeartbeat(lua_State* L) {
  socketOf(L, "sendHeartbeat").sendHeartbeat(optBool(L, 2, false));
  return 0;
}

int onRcvHeartbeat(lua_State* L) {
  // A call without an answer table is treated as an empty answer, so the C++ handler is not given
  // nil.
  socketOf(L, "onRcvHeartbeat").onRcvHeartbeat(isNoneOrNil(L, 2) ? Value::table() : argValue(L, 2));
  return 0;
}

int getLastReplayInterval(lua_State* L) {
  const std::optional<double> interval = socketOf(L, "getLastReplayInterval").getLastReplayInterval();
  // Without a measured interval the call has no result at all, whereas the field
  // lastReplayInterval gives an explicit nil.
  if (!interval) return 0;
  lua_pushnumber(L, *interval);
  return 1;
}

int update(lua_State* L) {
  socketOf(L, "update").update(optFloat(L, 2, 0));
  return 0;
}

int updateNetWork(lua_State* L) {
  socketOf(L, "updateNetWork").updateNetWork(optFloat(L, 2, 0));
  return 0;
}

int reloginServer(lua_State* L) {
  socketOf(L, "reloginServer").reloginServer(optText(L, 2, ""));
  return 0;
}

int SendRelogin(lua_State* L) {
  socketOf(L, "SendRelogin").SendRelogin();
  return 0;
}

int networkErrorEvt(lua_State* L) {
  CCGameSocket& s = socketOf(L, "networkErrorEvt");
  s.networkErrorEvt(isNoneOrNil(L, 2) ? Value() : argValue(L, 2), optText(L, 3, ""));
  return 0;
}

int showRetryUi(lua_State* L) {
  socketOf(L, "showRetryUi").showRetryUi(optText(L, 2, ""), optText(L, 3, ""));
  return 0;
}

const Binding kStatics[] = {
    {"create", create, "(): CCGameSocket",
     "A new socket client for one login session; keep it as gt.gameSocket, then "
     "NetManager:getInstance():registerAllMsgListener(). Its fields read the C++ state."},
};

// The names repeat the texts passed to socketOf, so a renamed method must be changed in both
// places.
const Binding kMethods[] = {
    {"connect", connect, "(serverIp: string, serverPort: string|integer, isBlock: boolean): boolean",
     "Connects (waiting up to 7 s when isBlock); false after NETWORK_ERROR was published."},
    {"close", close, "(noSendMsg?: boolean)", "Closes; publishes \"SocketClosed\" unless noSendMsg."},
    {"sendMessage", sendMessage, "(msgId: integer, msgTbl: table): boolean",
     "Queues the framed message; false (one log line naming the field) when the table does not fit."},
    {"send", send, "(): boolean", "Writes queued bytes, one write call."},
    {"receive", receive, "(): boolean", "Reads and dispatches what arrived."},
    {"registerMsgListener", registerMsgListener, "(msgId: integer, msgTarget: any, msgFunc: function)",
     "The one handler of the id: msgFunc(msgTarget, msgTbl)."},
    {"unregisterMsgListener", unregisterMsgListener, "(msgId: integer)", "Removes the id's handler."},
    {"dispatchMessage", dispatchMessage, "(msgTbl: table): boolean",
     "Hands a message table to the handler of its m_msgId; false when there is none."},
    {"replaceToLogin", replaceToLogin, "()",
     "Stops the timers, closes and shows the login scene; the next login needs a new socket client."},
    {"getNetworkError", getNetworkError, "(): string", "The last connection failure text."},
    {"getNetworkErrorEx", getNetworkErrorEx, "(): string", "The failure text with the resolver's answer."},
    {"initSocketBuffer", initSocketBuffer, "()", "Empties the send and receive buffers."},
    {"setIsStartGame", setIsStartGame, "(isStartGame: boolean)", "Marks the session logged in."},
    {"setIsCloseHeartBeat", setIsCloseHeartBeat, "(isCloseHeartBeat: boolean)",
     "Switches heartbeats off or on."},
    {"setPlayerUUID", setPlayerUUID, "(playerUUID: any)", "The UserID of heartbeat requests."},
    {"getPlayerUUID", getPlayerUUID, "(): any", "The UserID of heartbeat requests."},
    {"sendHeartbeat", sendHeartbeat, "(isCheckNet: boolean)", "Sends one heartbeat request."},
    {"onRcvHeartbeat", onRcvHeartbeat, "(msgTbl: table)", "The heartbeat answer's handler."},
    {"getLastReplayInterval", getLastReplayInterval, "(): number?", "Seconds the last answer took."},
    {"update", update, "(delta: number)", "The per-frame tick (scheduled by the client itself)."},
    {"updateNetWork", updateNetWork, "(delta: number)", "The one-second network watch."},
    {"reloginServer", reloginServer, "(desc: string)", "Closes and runs a reconnection series."},
    {"SendRelogin", SendRelogin, "()", "Asks the session manager to log in again."},
    {"networkErrorEvt", networkErrorEvt, "(eventType: any, errorInfo: string)",
     "Records a connection failure text."},
    {"showRetryUi", showRetryUi, "(content: string, desc: string)", "Shows the small retry popup."},
};

// --- NetState ---------------------------------------------------------------

NetState netState(lua_State* L) {
  // A NetState is built for each call and dropped after it, so nothing can be kept in it between
  // beginNetListener and stopNetListener.
  ScriptContext& c = contextOf(L);
  return NetState(c.host, c.gt.isIOSPlatform());
}

// The value is pushed also when ok is false, so scripts must test the first result before relying
// on the second.
int pushResult(lua_State* L, const NativeResult& r) {
  lua_pushboolean(L, r.ok);
  pushValue(L, r.value);
  return 2;
}

int beginNetListener(lua_State* L) {
  netState(L).beginNetListener();
  return 0;
}

int stopNetListener(lua_State* L) {
  netState(L).stopNetListener();
  return 0;
}

int getNetWorkType(lua_State* L) {
  return pushResult(L, netState(L).getNetWorkType());
}

int isNetworkAvailable(lua_State* L) {
  pushText(L, netState(L).isNetworkAvailable());
  return 1;
}

int isNetwork(lua_State* L) {
  return pushResult(L, netState(L).isNetwork());
}

int isWifi(lua_State* L) {
  return pushResult(L, netState(L).isWifi());
}

int isWAN(lua_State* L) {
  return pushResult(L, netState(L).isWAN());
}

const Binding kNetState[] = {
    {"beginNetListener", beginNetListener, "()", "The host starts watching the network."},
    {"stopNetListener", stopNetListener, "()", "The host stops watching the network."},
    {"getNetWorkType", getNetWorkType, "(): boolean, string",
     "The call's success and the network type; \"deviceNONetWork\" means none."},
    {"isNetworkAvailable", isNetworkAvailable, "(): string", "\"networkAble\", answered without the host."},
    {"isNetwork", isNetwork, "(): boolean, any", "The host's answer."},
    {"isWifi", isWifi, "(): boolean, any", "The host's answer."},
    {"isWAN", isWAN, "(): boolean, any", "The host's answer."},
};

// The session works with the socket client the modules keep as
// gt.gameSocket; before one is kept there, with the newest one alive.
void locateSocketThroughGt(lua_State* L) {
  SessionServices& session = contextOf(L).session;
  lua_getglobal(L, "gt");
  // The table itself is kept, not the name: if a script later assigned another table to the global
  // gt, the lookup would still read this one.
  LuaRef gt = LuaRef::fromTop(L);
  // The previous lookup is copied into fallback before the assignment replaces it; reading
  // session.gameSocket inside the lambda instead would make it call itself.
  session.gameSocket = [gt, fallback = session.gameSocket]() -> CCGameSocket* {
    ScriptHost* host = gt.host();
    if (host) {
      lua_State* S = host->state();
      gt.push(S);
      if (lua_istable(S, -1)) {
        lua_pushliteral(S, "gameSocket");
        lua_rawget(S, -2);
        detail::Handle* handle = detail::toHandle(S, -1);
        CCGameSocket* socket = nullptr;
        // The static_cast is valid only after these tests: the owner is set and the root type is
        // exactly CCGameSocket. Otherwise socket stays null and the fallback answers.
        if (handle && handle->owner && *handle->root == typeid(CCGameSocket)) {
          socket = static_cast<CCGameSocket*>(handle->object);
        }
        // Removes the field and gt, since the lookup may run in the middle of other work on the
        // same Lua stack.
        lua_pop(S, 2);
        if (socket) return socket;
      } else {
        lua_pop(S, 1);
      }
    }
    // fallback may be an empty function, which must not be called.
    return fallback ? fallback() : nullptr;
  };
}

}  // namespace

void publishNetSocket(lua_State* L) {
  registerType<CCGameSocket, CCGameSocket>(L, kClass);
  publishClass(L, {kClass, nullptr, kMethods, kStatics, ""});
  // The class carries the constant too, so scripts can read CCGameSocket.useTimeReconnect without
  // a socket.
  publishValue(L, kClass, "useTimeReconnect", Value(true),
               "Reconnection series are time-limited (3 attempts and 5 seconds before giving up).");
  publishFunctions(L, "NetState", kNetState);
  locateSocketThroughGt(L);
}

}  // namespace felt::script
