// NetManager, CCManager and Controller: the shell's session singletons for
// the modules (getInstance answers the one the shell owns), and
// felt.devOptions, the development inputs of the login module.

#include <array>
#include <utility>

#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "session/cc_manager.h"
#include "session/controller.h"
#include "session/dev_options.h"
#include "session/net_manager.h"
#include "session/net_senders.h"
#include "session/net_tables.h"

namespace felt::script {

namespace {

// Each singleton is its global table: `NetManager:getInstance()` returns
// NetManager, and its functions are called with ':' or '.' alike.
int argStart(lua_State* L, const char* global) {
  // A first argument that is not a table, or no argument at all, cannot be the singleton, so the
  // script's own arguments start at 1.
  if (!lua_istable(L, 1)) return 1;
  lua_getglobal(L, global);
  // Being a table is not enough, because a message passed with '.' is a table too. Raw equality
  // compares identity and runs no __eq. `NetManager:sendTokenLogin(t)` gives 2, while
  // `NetManager.sendTokenLogin(t)` gives 1, since t is not the global.
  const bool self = lua_rawequal(L, 1, -1);
  // The stack must be left as found. After `NetManager:sendTokenLogin()` only slot 1 is used, and
  // a leftover global in slot 2 would be read as the missing message.
  lua_pop(L, 1);
  return self ? 2 : 1;
}

// A missing or nil argument becomes a new empty table. Any other value goes through argValue, with
// no check here that it is a table.
Value optTable(lua_State* L, int i) {
  return isNoneOrNil(L, i) ? Value::table() : argValue(L, i);
}

// --- NetManager ---------------------------------------------------------------

constexpr const char* kNet = "NetManager";

// Fetched from the context on every call, so the bindings keep no pointer to the manager between
// calls.
NetManager& net(lua_State* L) {
  return contextOf(L).net;
}

// Reads the global at the time of the call. Arguments are ignored, so ':' and '.' need no telling
// apart here.
int netGetInstance(lua_State* L) {
  lua_getglobal(L, kNet);
  return 1;
}

int registerAllMsgListener(lua_State* L) {
  net(L).registerAllMsgListener();
  return 0;
}

// Leaves m_msgId on the caller's table, as the C++ sender does.
int netSendMessage(lua_State* L) {
  // The id is at i and the message at i + 1: slots 1 and 2 for a '.' call, 2 and 3 for a ':' call.
  const int i = argStart(L, kNet);
  const std::int64_t id = argInteger(L, i);
  // Must come before the cast to 32 bits, which would wrap silently: 0x100000000 would become 0
  // and -1 would become 4294967295. Both ends of the range, 0 and 0xFFFFFFFF, are accepted.
  if (id < 0 || id > 0xFFFFFFFFLL) throw ArgError(i, "message id out of range");
  if (lua_istable(L, i + 1)) {
    // Written before optTable reads the argument below, so the value handed to the manager carries
    // the id as well. The field stays on the caller's table even when sendMessage then answers
    // false. With a nil message there is no caller's table to mark.
    lua_pushinteger(L, id);
    lua_setfield(L, i + 1, "m_msgId");
  }
  lua_pushboolean(L, net(L).sendMessage(static_cast<std::uint32_t>(id), optTable(L, i + 1)));
  return 1;
}

int netSendTokenLogin(lua_State* L) {
  // A call without a message sends an empty table, and the manager's answer goes back to the
  // script as a boolean.
  lua_pushboolean(L, net(L).sendTokenLogin(optTable(L, argStart(L, kNet))));
  return 1;
}

// Defines one Lua function per entry of FELT_NET_SENDERS. `name` serves as both the function here
// and the NetManager method it calls, so the two must match. `message` is not used in this
// expansion, but the list is expanded again for the binding rows, which put it in the description.
#define FELT_SENDER_FN(name, message)                                \
  int name(lua_State* L) {                                           \
    lua_pushboolean(L, net(L).name(optTable(L, argStart(L, kNet)))); \
    return 1;                                                        \
  }
FELT_NET_SENDERS(FELT_SENDER_FN)
#undef FELT_SENDER_FN

// The 120 handlers, by position in the registration table: each calls the
// handler the socket would call, with the message table.
constexpr std::size_t kRouteCount = 120;

// A plain Lua C function has no room for a route number of its own, so the position is a template
// argument and each route gets its own instantiation.
template <std::size_t I>
int routeHandler(lua_State* L) {
  // The index is fixed at compile time but the table is read at run time. at() checks the bound,
  // and handlerRows publishes no position beyond the table's end.
  const MsgRoute& route = msgRoutes().at(I);
  // The handler is looked up by name on every call rather than when the rows are built. If the
  // manager answers an empty one, the call does nothing and its argument is not read.
  const auto handler = net(L).handler(route.handler);
  if (handler) handler(argValue(L, argStart(L, kNet)));
  return 0;
}

// The pack expands in index order, so element i of the array is routeHandler<i>. handlerRows
// relies on this to pair a function with the name at the same position.
template <std::size_t... I>
std::array<BindingFn, kRouteCount> routeFunctions(std::index_sequence<I...>) {
  return {&routeHandler<I>...};
}

const std::vector<Binding>& handlerRows() {
  // Built by the first call and kept for the life of the process, so later calls return the same
  // rows.
  static const std::vector<Binding> rows = [] {
    const auto fns = routeFunctions(std::make_index_sequence<kRouteCount>());
    std::vector<Binding> out;
    // Both limits are needed: kRouteCount bounds fns and size() bounds the route table. With 118
    // routes 118 rows are made; with 125 the last five get no row, because no function was
    // instantiated for them. Raising the number of routes therefore means raising kRouteCount too.
    for (std::size_t i = 0; i < kRouteCount && i < msgRoutes().size(); ++i) {
      out.push_back({msgRoutes()[i].handler.c_str(), fns[i], "(msgTbl: table)",
                     "Republishes the message as its MsgEvents event (what the socket calls)."});
    }
    return out;
  }();
  return rows;
}

// The fixed rows come first, then one row per sender from the same list that defined the
// functions, so a new entry there gets both. #name makes the Lua name. The description is joined
// from adjacent literals, so `message` has to be a string literal.
const Binding kNetFunctions[] = {
    {"getInstance", netGetInstance, "(): NetManager", "The shell's one NetManager."},
    {"registerAllMsgListener", registerAllMsgListener, "()",
     "Registers the 120 handlers with the socket client in gt.gameSocket; call it after every creation."},
    {"sendMessage", netSendMessage, "(msgId: integer, msgTbl?: table): boolean",
     "Queues msgTbl (a new table when nil) under msgId and sets its m_msgId; false when not queued."},
    {"sendTokenLogin", netSendTokenLogin, "(message: table): boolean", "The same as sendReqTokenLogin."},
#define FELT_SENDER_ROW(name, message) \
  {#name, name, "(body: table): boolean", "Queues " message "; false when not queued (the log says why)."},
    FELT_NET_SENDERS(FELT_SENDER_ROW)
#undef FELT_SENDER_ROW
};

// Keys and texts are copied into std::string, so the script's table does not refer to the storage
// of the native one.
Value stringTable(const StringTable& table) {
  Value t = Value::table();
  for (const auto& [key, text] : table) t.set(std::string(key), std::string(text));
  return t;
}

// Keeps the order of the codes but moves them by one, as Lua lists count from 1: table[0] is found
// at key 1 and table[4] at key 5.
Value errorTable(const ErrorCodeTable& table) {
  Value t = Value::table();
  for (std::size_t i = 0; i < table.size(); ++i)
    t.set(static_cast<std::int64_t>(i + 1), std::string(table[i]));
  return t;
}

// Builds a new table on each call from name and number pairs; used for the enumerations, so
// scripts can write NetManager.GameID.Poker.
Value record(std::initializer_list<std::pair<const char*, int>> fields) {
  Value t = Value::table();
  for (const auto& [key, value] : fields) t.set(key, value);
  return t;
}

// Everything here is read once, while the tables are published. This differs from the Controller's
// members, which are looked up at each access.
void publishNetTables(lua_State* L) {
  NetManager& n = net(L);
  publishValue(L, kNet, "LOGINTYPE",
               record({{"None", LOGINTYPE::None},
                       {"Guest", LOGINTYPE::Guest},
                       {"WeChat", LOGINTYPE::WeChat},
                       {"Account", LOGINTYPE::Account},
                       {"FaceBook", LOGINTYPE::FaceBook},
                       {"Mobile", LOGINTYPE::Mobile}}),
               "Login kinds.");
  publishValue(L, kNet, "GameID",
               record({{"Poker", GameID::Poker},
                       {"Rummy", GameID::Rummy},
                       {"ThreeCard", GameID::ThreeCard},
                       {"RummyPool", GameID::RummyPool},
                       {"Treasure", GameID::Treasure},
                       {"DealeRummy", GameID::DealeRummy},
                       {"LHD", GameID::LHD},
                       {"TenRummy", GameID::TenRummy},
                       {"PokerWar", GameID::PokerWar}}),
               "Game ids on the wire.");
  publishValue(L, kNet, "TokenExpireId", Value(TokenExpireId), "The result code of an expired token.");
  publishValue(L, kNet, "FreeModeID", Value(FreeModeID), "The free tournament mode.");
  publishValue(L, kNet, "NormalModeID", Value(NormalModeID), "The normal mode.");
  publishValue(L, kNet, "ErrorCode_En", errorTable(ErrorCode_En()), "Result code texts, English.");
  publishValue(L, kNet, "ErrorCode_Ind", errorTable(ErrorCode_Ind()), "Result code texts, Hindi.");
  // The English and Hindi tables come from free functions, but this one is the manager's choice.
  // It is asked for once, so the language has to be settled before this runs; the same goes for
  // TipInfo below.
  publishValue(L, kNet, "ErrorCode", errorTable(n.ErrorCode()), "Result code texts of the run's language.");
  publishValue(L, kNet, "TipInfo_En", stringTable(TipInfo_En()), "Tip texts, English.");
  publishValue(L, kNet, "TipInfo_Ind", stringTable(TipInfo_Ind()), "Tip texts, Hindi.");
  publishValue(L, kNet, "TipInfo", stringTable(n.TipInfo()), "Tip texts of the run's language.");
  publishValue(L, kNet, "MsgEvents", stringTable(MsgEvents()),
               "Event key -> the bus event of a server message.");
  publishValue(L, kNet, "UI_MsgEvents", stringTable(UI_MsgEvents()), "Event key -> UI event name.");
  // This and the next two are the manager's members as they stand now. Nothing here refreshes the
  // script's fields if the members change later.
  publishValue(L, kNet, "firstSendTime", Value(n.firstSendTime), "Wall-clock seconds at start-up.");
  publishValue(L, kNet, "realServTime", Value(n.realServTime), "The same in milliseconds.");
  publishValue(L, kNet, "outTime", Value(n.outTime), "5.");
  // Created once per publish, so all scripts share this one table through NetManager.
  publishValue(L, kNet, "outtimeSchedulers", Value::table(), "An empty table for the scenes.");
}

// --- CCManager ----------------------------------------------------------------

constexpr const char* kManager = "CCManager";

CCManager& manager(lua_State* L) {
  return contextOf(L).manager;
}

int managerGetInstance(lua_State* L) {
  lua_getglobal(L, kManager);
  return 1;
}

int resetData(lua_State* L) {
  manager(L).resetData();
  return 0;
}

int reLogin(lua_State* L) {
  manager(L).reLogin();
  return 0;
}

int sendReqMoblieLoginM(lua_State* L) {
  // The same pattern as the NetManager senders: nil becomes an empty table, and the result tells
  // the script whether the message was queued.
  lua_pushboolean(L, manager(L).sendReqMoblieLogin(optTable(L, argStart(L, kManager))));
  return 1;
}

int sendTokenLoginM(lua_State* L) {
  lua_pushboolean(L, manager(L).sendTokenLogin(optTable(L, argStart(L, kManager))));
  return 1;
}

int sendMobileLoginM(lua_State* L) {
  lua_pushboolean(L, manager(L).sendMobileLogin(optTable(L, argStart(L, kManager))));
  return 1;
}

int saveLoginData(lua_State* L) {
  // Read with argValue, not optTable as in the three senders above, so a missing message is not
  // replaced by an empty table.
  manager(L).saveLoginData(argValue(L, argStart(L, kManager)));
  return 0;
}

int getLoginMsgTab(lua_State* L) {
  // Goes through pushValue because the message is held as a Value, not as a Lua table of the
  // script.
  pushValue(L, manager(L).getLoginMsgTab());
  return 1;
}

int destroy(lua_State* L) {
  manager(L).destroy();
  return 0;
}

int getMoblieLoginMessageBody(lua_State* L) {
  pushValue(L, manager(L).getMoblieLoginMessageBody());
  return 1;
}

int getLoginMessageBody(lua_State* L) {
  pushValue(L, manager(L).getLoginMessageBody());
  return 1;
}

int getWithDrawMessageBody(lua_State* L) {
  pushValue(L, manager(L).getWithDrawMessageBody());
  return 1;
}

// The callbacks run when the connect finishes (they take no arguments).
int connectGameSocket(lua_State* L) {
  // Five arguments follow from here, i to i + 4. Called with ':' they are slots 2 to 6, called
  // with '.' slots 1 to 5.
  const int i = argStart(L, kManager);
  // A missing tip is passed as an empty Value, not as an empty table or string, so the manager can
  // tell it from a given one. The last argument is treated the same way.
  const Value loadingStr = isNoneOrNil(L, i) ? Value() : argValue(L, i);
  std::optional<LuaFunction> success = optFunction(L, i + 1);
  std::optional<LuaFunction> fail = optFunction(L, i + 2);
  // These stay empty when the script gives no function. Calling an empty std::function throws, so
  // the receiver has to test them first.
  std::function<void()> onSuccess, onFail;
  // The lambda holds its own copy of the function reference, because the connect can finish after
  // this binding has returned and its locals are gone.
  if (success) onSuccess = [fn = *success] { fn(); };
  if (fail) onFail = [fn = *fail] { fn(); };
  manager(L).connectGameSocket(loadingStr, std::move(onSuccess), std::move(onFail), optText(L, i + 3, ""),
                               isNoneOrNil(L, i + 4) ? Value() : argValue(L, i + 4));
  return 0;
}

// The first item of a row is the name scripts use. The C++ functions ending in M are therefore
// published without it, for example sendTokenLoginM as sendTokenLogin.
const Binding kManagerFunctions[] = {
    {"getInstance", managerGetInstance, "(): CCManager", "The shell's one session manager."},
    {"resetData", resetData, "()", "Makes sure the controller exists."},
    {"reLogin", reLogin, "()", "Sends the saved login again (a token login after a phone login)."},
    {"sendReqMoblieLogin", sendReqMoblieLoginM, "(message: table): boolean",
     "Saves and sends the phone login; false when not queued."},
    {"sendTokenLogin", sendTokenLoginM, "(message: table): boolean", "Saves and sends the token login."},
    {"sendMobileLogin", sendMobileLoginM, "(message: table): boolean",
     "Saves and sends the general login (Client2ProxyReqLogin)."},
    {"saveLoginData", saveLoginData, "(message: table)", "Saves the login to resend without sending it."},
    {"getLoginMsgTab", getLoginMsgTab, "(): table?", "The saved login message."},
    {"destroy", destroy, "()", "Does nothing."},
    {"getMoblieLoginMessageBody", getMoblieLoginMessageBody, "(): table", "A new phone-login body."},
    {"getLoginMessageBody", getLoginMessageBody, "(): table", "A new general-login body."},
    {"getWithDrawMessageBody", getWithDrawMessageBody, "(): table", "A new withdrawal body."},
    {"connectGameSocket", connectGameSocket,
     "(loadingStr?: string, successFunc?: function, failFunc?: function, connectDesc?: string, "
     "popupFailReason?: any)",
     "Connects gt.gameSocket to gt.LoginServer with the loading tip; on failure the small popup, the "
     "click report and the next address."},
};

// --- Controller ---------------------------------------------------------------

constexpr const char* kController = "Controller";

// The controller is reached through the manager on every call, so no reference to it is kept
// between calls.
Controller& controller(lua_State* L) {
  return contextOf(L).manager.controller();
}

int getIsEnterMainScene(lua_State* L) {
  // A static function, so this is the one Controller binding here that neither fetches the
  // controller nor depends on its state.
  lua_pushboolean(L, Controller::getIsEnterMainScene(argInteger(L, argStart(L, kController))));
  return 1;
}

int getLocation(lua_State* L) {
  controller(L).getLocation();
  return 0;
}

int reqAllGameCount(lua_State* L) {
  controller(L).reqAllGameCount();
  return 0;
}

int controllerSendReqTime(lua_State* L) {
  controller(L).sendReqTime();
  return 0;
}

int stopSheduleReqTime(lua_State* L) {
  controller(L).stopSheduleReqTime();
  return 0;
}

// The controller's members read its current state. Reads only, never raises.
int controllerIndex(lua_State* L) {
  // Slot 1 is the table and slot 2 the key, as Lua passes them to __index. lua_tostring gives null
  // for a key such as `true` or a table.
  const char* key = lua_tostring(L, 2);
  const Controller& c = controller(L);
  // A string_view must not be built from null, so such a key becomes the empty string, matches no
  // member and ends as nil.
  const std::string_view k = key ? key : "";
  if (k == "scheduleReqTime") {
    lua_pushinteger(L, static_cast<lua_Integer>(c.scheduleReqTime));
  } else if (k == "timeSameTimes") {
    lua_pushinteger(L, c.timeSameTimes);
  } else if (k == "curTimestamp") {
    lua_pushinteger(L, c.curTimestamp);
  } else if (k == "isReqGetCumulativeDays") {
    lua_pushboolean(L, c.isReqGetCumulativeDays);
  } else {
    // An unknown name reads as nil, just like a missing entry of an ordinary table.
    lua_pushnil(L);
  }
  return 1;
}

const Binding kControllerFunctions[] = {
    {"getIsEnterMainScene", getIsEnterMainScene, "(gameId: integer): boolean", "True exactly for game id 0."},
    {"getLocation", getLocation, "()",
     "Asks for the device location a second from now (clients from 1.0.8)."},
    {"reqAllGameCount", reqAllGameCount, "()", "Seven game-count requests."},
    {"sendReqTime", controllerSendReqTime, "()", "Starts the 3-second time synchronisation."},
    {"stopSheduleReqTime", stopSheduleReqTime, "()", "Stops it."},
};

void publishControllerMembers(lua_State* L) {
  // Both globals must exist before this function runs, since it changes the tables and does not
  // create them.
  lua_getglobal(L, kController);
  lua_createtable(L, 0, 1);
  lua_pushcfunction(L, controllerIndex);
  // Lua asks __index only for keys the table itself lacks. Published functions are therefore found
  // directly, and a script that assigns Controller.curTimestamp creates a plain entry that hides
  // the live value from then on.
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  // setmetatable has taken the metatable off the stack, so one pop removes the Controller table
  // and restores the balance.
  lua_pop(L, 1);
  // CCManager.Controller is the controller itself.
  lua_getglobal(L, kManager);
  lua_getglobal(L, kController);
  // Stores the same table, not a copy. argStart's identity test therefore also recognises a ':'
  // call made through CCManager.Controller.
  lua_setfield(L, -2, "Controller");
  lua_pop(L, 1);
}

int devInputs(lua_State* L) {
  const DevOptions& options = contextOf(L).devOptions;
  Value t = Value::table();
  // Empty texts are left out, so a script can test `if inputs.proxy`.
  if (!options.proxy.empty()) t.set("proxy", options.proxy);
  if (!options.login.empty()) t.set("login", options.login);
  // Set even when false, unlike the others: with no options given the result is {tour = false}.
  t.set("tour", options.tour);
  // Zero and negative ids count as not given, so the key is missing for them.
  if (options.enterGame > 0) t.set("enterGame", options.enterGame);
  pushValue(L, t);
  return 1;
}

const Binding kFelt[] = {
    {"devInputs", devInputs, "(): table",
     "Development inputs of the command line: proxy (\"HOST:PORT\" of --proxy), login (\"guest\" or "
     "\"mobile:NUMBER:CODE\" of --login), tour (--tour), enterGame (the game id of --enter-game); "
     "absent when not given."},
};

}  // namespace

// NetManager's table is filled in three steps: fixed functions and senders, route handlers, then
// constants. publishControllerMembers has to follow the rows of both CCManager and Controller,
// because it links the two global tables.
void publishSession(lua_State* L) {
  publishFunctions(L, kNet, kNetFunctions);
  publishFunctions(L, kNet, handlerRows());
  publishNetTables(L);
  publishFunctions(L, kManager, kManagerFunctions);
  publishFunctions(L, kController, kControllerFunctions);
  publishControllerMembers(L);
  publishFunctions(L, "felt", kFelt);
}

}  // namespace felt::script
