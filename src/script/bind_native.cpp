// The native host page of the Lua API: identity, permissions and location,
// social login and sharing, app control, analytics, the raw static-method
// call, and the scripted host's controls for tests and desktop runs.

#include "core/global_state.h"
#include "core/log.h"
#include "native/analytics.h"
#include "native/app_control.h"
#include "native/identity.h"
#include "native/permissions.h"
#include "native/social.h"
#include "platform/clock.h"
#include "platform/scripted_host.h"
#include "platform/user_default.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "script/script_host.h"
#include "web/location_by_google_api.h"

namespace felt::script {

namespace {

// Pushes by length, so zero bytes inside a text reach Lua.
void pushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
}

int text(lua_State* L, const std::string& value) {
  pushText(L, value);
  return 1;
}

// Without a function the result is an empty NativeCallback, and the receiver has to deal with the
// missing callback. Otherwise the closure holds its own copy of the LuaFunction, so it can be
// called after the binding has returned and its argument slot is gone.
NativeCallback nativeCallbackOf(const std::optional<LuaFunction>& fn) {
  if (!fn) return {};
  return [fn = *fn](const std::string& result) { fn(result); };
}

// Tells a missing text apart from an empty one. Strings and numbers go through argText; nil,
// booleans, tables and functions give nullopt and raise no error.
std::optional<std::string> optionalText(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TSTRING && !lua_isnumber(L, i)) return std::nullopt;
  return argText(L, i);
}

// --- identity ----------------------------------------------------------------

Identity& identity(lua_State* L) {
  // This accessor and the similar ones below fetch their service from the ScriptContext of the
  // calling state, so the bindings keep no state of their own.
  return contextOf(L).identity;
}

int getMetaData(lua_State* L) {
  pushValue(L, identity(L).getMetaData(isNoneOrNil(L, 1) ? Value() : argValue(L, 1)));
  return 1;
}
int getPackUniIdStr(lua_State* L) {
  return text(L, identity(L).getPackUniIdStr());
}
int getPackFacebookId(lua_State* L) {
  return text(L, identity(L).getPackFacebookId());
}
int getPackFacebookSecret(lua_State* L) {
  return text(L, identity(L).getPackFacebookSecret());
}
int getChannelId(lua_State* L) {
  lua_pushinteger(L, identity(L).getChannelId());
  return 1;
}
int getClientVersion(lua_State* L) {
  return text(L, identity(L).getClientVersion());
}
int getAppName(lua_State* L) {
  return text(L, identity(L).getAppName());
}
int getPackageName(lua_State* L) {
  return text(L, identity(L).getPackageName());
}
int getDeviceBrand(lua_State* L) {
  return text(L, identity(L).getDeviceBrand());
}
int getSystemModel(lua_State* L) {
  return text(L, identity(L).getSystemModel());
}
int getKeyHash(lua_State* L) {
  return text(L, identity(L).getKeyHash());
}
int getDeviceBoardName(lua_State* L) {
  return text(L, identity(L).getDeviceBoardName());
}
int getDeviceBootLoader(lua_State* L) {
  return text(L, identity(L).getDeviceBootLoader());
}
int getBaseband_Ver(lua_State* L) {
  return text(L, identity(L).getBaseband_Ver());
}
int getPhoneMccAndMnc(lua_State* L) {
  // Without codes there is no result at all, not an explicit nil. An assignment still gives nil,
  // but as the last argument of a call the value is missing, and tostring(gt.getPhoneMccAndMnc())
  // raises an error.
  const std::optional<std::string> codes = identity(L).getPhoneMccAndMnc();
  return codes ? text(L, *codes) : 0;
}
int getVersionCodeAndName(lua_State* L) {
  identity(L).getVersionCodeAndName();
  return 0;
}
int getDeviceImei(lua_State* L) {
  return text(L, identity(L).getDeviceImei());
}
int getIsSimulator(lua_State* L) {
  // followLuaSimulatorCheck looks gt.getIsSimulator up by name, so a Lua function stored there
  // takes the place of this one for C++ callers as well.
  lua_pushboolean(L, false);
  return 1;
}
int getPlatformNumber(lua_State* L) {
  lua_pushinteger(L, identity(L).getPlatformNumber());
  return 1;
}

// --- permissions and location -------------------------------------------------

Permissions& permissions(lua_State* L) {
  return contextOf(L).permissions;
}

int checkPermission(lua_State* L) {
  lua_pushboolean(L, permissions(L).checkPermission(argText(L, 1)));
  return 1;
}

// The request method is a template argument, so each instance is a plain function that fits a
// Binding row. The five permission rows of kGtNative share this body, and another request with the
// same signature needs just a row.
template <void (Permissions::*request)(NativeCallback)>
int permissionRequest(lua_State* L) {
  (permissions(L).*request)(nativeCallbackOf(optFunction(L, 1)));
  return 0;
}

int setLocation(lua_State* L) {
  permissions(L).setLocation(nativeCallbackOf(optFunction(L, 1)));
  return 0;
}
int getDeviceLocation(lua_State* L) {
  permissions(L).getDeviceLocation();
  return 0;
}
int locationCallback(lua_State* L) {
  permissions(L).locationCallback(optText(L, 1, ""));
  return 0;
}
int isLocationEnabled(lua_State* L) {
  // Three answers reach the script: true, false, or no result when the state is not known. A plain
  // "not" test treats the last two alike; comparing with nil separates them.
  const std::optional<bool> enabled = permissions(L).isLocationEnabled();
  if (!enabled) return 0;
  lua_pushboolean(L, *enabled);
  return 1;
}
int openLocation(lua_State* L) {
  permissions(L).openLocation(nativeCallbackOf(optFunction(L, 1)));
  return 0;
}
int getLocationByGoogleApi(lua_State* L) {
  const std::optional<std::string> result = contextOf(L).location.getLocationByGoogleApi();
  return result ? text(L, *result) : 0;
}

// --- social and app control ---------------------------------------------------

Social& social(lua_State* L) {
  return contextOf(L).social;
}
AppControl& app(lua_State* L) {
  return contextOf(L).appControl;
}

int getFacebookId(lua_State* L) {
  return text(L, social(L).getFacebookId());
}
int getFacebookKey(lua_State* L) {
  return text(L, social(L).getFacebookKey());
}
// A callback that is not a function is refused by Social with a log line.
int registerFBLoginCallback(lua_State* L) {
  // The argument is tested before optFunction sees it. Anything but a function becomes an empty
  // callback and goes on to Social, which can then answer for it.
  social(L).registerFBLoginCallback(
      nativeCallbackOf(lua_isfunction(L, 1) ? optFunction(L, 1) : std::nullopt));
  return 0;
}
int registerFBShareCallback(lua_State* L) {
  social(L).registerFBShareCallback(
      nativeCallbackOf(lua_isfunction(L, 1) ? optFunction(L, 1) : std::nullopt));
  return 0;
}
int getShareContent(lua_State* L) {
  return text(L, social(L).getShareContent());
}
int shareToWhatsapp(lua_State* L) {
  social(L).shareToWhatsapp();
  return 0;
}
int shareToFacebook(lua_State* L) {
  social(L).shareToFacebook();
  return 0;
}
int shareToChooser(lua_State* L) {
  social(L).shareToChooser(optionalText(L, 1));
  return 0;
}
int openWebView(lua_State* L) {
  app(L).openWebView(argText(L, 1), optText(L, 2, ""), argBool(L, 3));
  return 0;
}
int openDownLoadURL(lua_State* L) {
  app(L).openDownLoadURL();
  return 0;
}
int openSevicesURL(lua_State* L) {
  // A missing phone goes on as nullopt and not as an empty text, so AppControl can tell that its
  // default number is wanted.
  app(L).openSevicesURL(optionalText(L, 1));
  return 0;
}
int setClipText(lua_State* L) {
  app(L).setClipText(argText(L, 1));
  return 0;
}
int exitApp(lua_State* L) {
  app(L).exitApp();
  return 0;
}
int restartApp(lua_State* L) {
  app(L).restartApp();
  return 0;
}

// Sdk is used without instances, called with '.' or ':'; the first real
// argument follows the class table when there is one.
int firstArg(lua_State* L) {
  // Sdk:doWhatsShare(link, text) puts the Sdk table at index 1 and link at 2, so the result is 2;
  // Sdk.doWhatsShare(link, text) gives 1. Another table at index 1 also gives 1 and is treated as
  // the first argument.
  if (!lua_istable(L, 1)) return 1;
  lua_getglobal(L, "Sdk");
  const bool onClass = lua_rawequal(L, 1, -1);
  // The callers depend on this pop: a leftover Sdk table would sit in the slot of the first
  // omitted argument and be read as its value.
  lua_pop(L, 1);
  return onClass ? 2 : 1;
}

int sdkDoFaceBookLogin(lua_State* L) {
  social(L).doFaceBookLogin();
  return 0;
}
int sdkDoFaceBookShare(lua_State* L) {
  // Positions count from a: in a colon call the six arguments lie at 2 to 7, in a dot call at 1 to
  // 6. An absent pathType becomes nullopt; the others fall back on 0 or "".
  const int a = firstArg(L);
  social(L).doFaceBookShare(optInteger(L, a, 0), optText(L, a + 1, ""), optText(L, a + 2, ""),
                            optText(L, a + 3, ""), optText(L, a + 4, ""), optionalText(L, a + 5));
  return 0;
}
int sdkChangedActivityOrientation(lua_State* L) {
  app(L).changedActivityOrientation(static_cast<int>(argInteger(L, firstArg(L))));
  return 0;
}
int sdkDoWhatsShare(lua_State* L) {
  const int a = firstArg(L);
  social(L).doWhatsShare(optText(L, a, ""), optText(L, a + 1, ""));
  return 0;
}
int sdkOpenWhatsAppWithId(lua_State* L) {
  social(L).openWhatsAppWithId(argText(L, firstArg(L)));
  return 0;
}

// --- analytics ------------------------------------------------------------------

Analytics& analytics(lua_State* L) {
  return contextOf(L).analytics;
}

int doAppsFlyerTrackEvent(lua_State* L) {
  // Lua sees true or no result, never false, so a script should test for truth and not compare
  // with false.
  if (!analytics(L).doAppsFlyerTrackEvent(optText(L, 1, ""), optText(L, 2, ""))) return 0;
  lua_pushboolean(L, true);
  return 1;
}
int adEvent(lua_State* L) {
  analytics(L).adEvent(isNoneOrNil(L, 1) ? Value() : argValue(L, 1));
  return 0;
}
int adEventRevenue(lua_State* L) {
  analytics(L).adEventRevenue(isNoneOrNil(L, 1) ? Value() : argValue(L, 1), optNumber(L, 2, 0));
  return 0;
}
int getChannelIndex(lua_State* L) {
  lua_pushinteger(L, analytics(L).getChannelIndex());
  return 1;
}
int adEventUpdate(lua_State* L) {
  analytics(L).adEventUpdate();
  return 0;
}
int adEventUpdateFailNetwork(lua_State* L) {
  analytics(L).adEventUpdateFailNetwork();
  return 0;
}
int adEventUpdateFailDownload(lua_State* L) {
  analytics(L).adEventUpdateFailDownload();
  return 0;
}
int dealClicksDataFn(lua_State* L) {
  // dealClicksData is a free function, so the store, clock and log it works with are handed over
  // from the context. UserID is read from userInfo on each call, so a change of player is
  // followed.
  ScriptContext& c = contextOf(L);
  dealClicksData(c.userDefault, c.clock, c.log, c.gt.userInfo.get("UserID"),
                 isNoneOrNil(L, 1) ? Value() : argValue(L, 1), isNoneOrNil(L, 2) ? Value() : argValue(L, 2));
  return 0;
}
int sendClicksDataFn(lua_State* L) {
  sendClicksData(isNoneOrNil(L, 1) ? Value() : argValue(L, 1), optInteger(L, 2, 0), optText(L, 3, ""));
  return 0;
}

// --- the raw static-method call -------------------------------------------------

// One Lua argument as a bridge argument: texts, integers, booleans, numbers
// with a fraction (32-bit floats on the host side) and functions (callback
// handles the host calls with one text).
NativeArg nativeArg(lua_State* L, int i) {
  switch (lua_type(L, i)) {
    case LUA_TSTRING:
      return NativeArg(argText(L, i));
    case LUA_TBOOLEAN:
      return NativeArg(static_cast<bool>(lua_toboolean(L, i)));
    case LUA_TNUMBER:
      // Lua keeps integers and floats apart: 3 is sent as a 64-bit integer, 3.0 as a float. A
      // 32-bit float has 24 bits of precision, so 16777217.0 arrives as 16777216 and 0.1 only
      // approximately; large whole numbers should be passed as integers.
      if (lua_isinteger(L, i)) return NativeArg(static_cast<std::int64_t>(lua_tointeger(L, i)));
      return NativeArg(static_cast<float>(lua_tonumber(L, i)));
    case LUA_TFUNCTION:
      return NativeArg(nativeCallbackOf(argFunction(L, i)));
    default:
      // nil lands here too, so a hole within the counted length of an argument list is refused and
      // does not shift the arguments after it.
      throw ArgError(i,
                     std::string("a text, number, boolean or function expected, got ") + luaL_typename(L, i));
  }
}

int callStaticMethod(lua_State* L) {
  const std::string className = argText(L, 1);
  const std::string methodName = argText(L, 2);
  std::vector<NativeArg> args;
  if (!isNoneOrNil(L, 3)) {
    if (!lua_istable(L, 3)) throw ArgError(3, "a list of arguments expected");
    const lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 3));
    for (lua_Integer k = 1; k <= n; ++k) {
      lua_rawgeti(L, 3, k);
      try {
        args.push_back(nativeArg(L, lua_gettop(L)));
      } catch (const ArgError& e) {
        lua_pop(L, 1);
        throw ArgError(3, "item " + std::to_string(k) + ": " + e.what());
      }
      lua_pop(L, 1);
    }
  }
  const NativeResult result = contextOf(L).host.callStaticMethod(className, methodName, args);
  lua_pushboolean(L, result.ok);
  pushValue(L, result.value);
  return 2;
}

// --- the scripted host -----------------------------------------------------------

ScriptedHost& scripted(lua_State* L) {
  // The host's actual type decides at run time. With any other kind of host the cast gives null
  // and the script gets an error, so scripted answers are set only where something will read them.
  auto* host = dynamic_cast<ScriptedHost*>(&contextOf(L).host);
  if (!host) throw ArgError("no scripted host: run with --platform android or ios");
  return *host;
}

int hostAnswerText(lua_State* L) {
  scripted(L).answerText(argText(L, 1), argText(L, 2));
  return 0;
}
int hostAnswerBool(lua_State* L) {
  scripted(L).answerBool(argText(L, 1), argBool(L, 2));
  return 0;
}
int hostAnswerNothing(lua_State* L) {
  // Success with an empty Value: the host call counts as done, and callStaticMethod passes it on
  // as true and nil.
  scripted(L).answer(argText(L, 1), NativeResult{true, Value()});
  return 0;
}
int hostForget(lua_State* L) {
  scripted(L).forget(argText(L, 1));
  return 0;
}
int hostFireCallback(lua_State* L) {
  lua_pushboolean(L, scripted(L).fireCallback(argText(L, 1), argText(L, 2)));
  return 1;
}
// Turns a recorded argument back into something a test can compare. Callbacks have no such form
// and become one marker text, so a test sees that one was passed but not which.
Value argumentValue(const NativeArg& arg) {
  switch (arg.kind()) {
    case NativeArg::Kind::Text:
      return arg.asText();
    case NativeArg::Kind::Integer:
      return arg.asInteger();
    case NativeArg::Kind::Boolean:
      return arg.asBool();
    case NativeArg::Kind::Float:
      // Widening does not restore lost digits: 0.1 sent from Lua comes back as about 0.1000000015,
      // so such values need a tolerance, while 0.5 is exact.
      return static_cast<double>(arg.asFloat());
    case NativeArg::Kind::Callback:
      return "<callback>";
  }
  return {};
}
// Builds one inner list per recorded call. After calls with ("a", 1) and with nothing, the script
// gets {{"a", 1}, {}}: a call without arguments still counts, so the outer length is the number of
// calls.
int hostCalls(lua_State* L) {
  Value calls = Value::table();
  for (const ScriptedHost::Call& call : scripted(L).callsTo(argText(L, 1))) {
    Value args = Value::table();
    for (const NativeArg& arg : call.args) args.asTable()->append(argumentValue(arg));
    calls.asTable()->append(args);
  }
  pushValue(L, calls);
  return 1;
}

// These rows go into the same gt table as kGtFunctions. The two lists share no name, and that has
// to stay so, because gt holds one function per name.
const Binding kGtNative[] = {
    {"getMetaData", getMetaData, "(key: string): any", "A package metadata entry (Android); \"\" elsewhere."},
    {"getPackUniIdStr", getPackUniIdStr, "(): string", "The UNI_ID entry as text (\"nil\" when absent)."},
    {"getPackFacebookId", getPackFacebookId, "(): string", "The FB_ID entry as text."},
    {"getPackFacebookSecret", getPackFacebookSecret, "(): string", "The FB_SECRET entry as text."},
    {"getChannelId", getChannelId, "(): integer",
     "The app channel id, cached in gt.channelId; 0 off Android."},
    {"getClientVersion", getClientVersion, "(): string", "The installed client version, cached."},
    {"getAppName", getAppName, "(): string", "The app's display name, cached."},
    {"getPackageName", getPackageName, "(): string", "The package name (the build's default off Android)."},
    {"getDeviceBrand", getDeviceBrand, "(): string", "The phone's maker, cached."},
    {"getSystemModel", getSystemModel, "(): string", "The phone model, cached."},
    {"getKeyHash", getKeyHash, "(): string", "The host's key hash; \"nil\" off Android."},
    {"getDeviceBoardName", getDeviceBoardName, "(): string", "The board name or \"\"."},
    {"getDeviceBootLoader", getDeviceBootLoader, "(): string", "The boot loader version or \"\"."},
    {"getBaseband_Ver", getBaseband_Ver, "(): string", "The baseband version or \"\"."},
    {"getPhoneMccAndMnc", getPhoneMccAndMnc, "(): string?", "\"mcc,mnc\" of the network; nil off Android."},
    {"getVersionCodeAndName", getVersionCodeAndName, "()",
     "Logs the host's version code and name (1.1.2 on)."},
    {"getDeviceImei", getDeviceImei, "(): string", "The persistent client mark sent with every login."},
    {"getIsSimulator", getIsSimulator, "(): boolean",
     "False; a module may replace gt.getIsSimulator, and getPlatformNumber and the login use the "
     "replacement."},
    {"getPlatformNumber", getPlatformNumber, "(): integer", "-1 on a simulator (gt.getIsSimulator), else 0."},
    {"checkPermission", checkPermission, "(permission: string): boolean",
     "True when granted; false when refused, on failure and off Android."},
    {"requestCameraPermission", permissionRequest<&Permissions::requestCameraPermission>,
     "(callback: function)", "Asks for the camera; callback(\"name,code\"), code \"0\" granted."},
    {"requestReadStoragePermission", permissionRequest<&Permissions::requestReadStoragePermission>,
     "(callback: function)", "Asks for reading storage."},
    {"requestWriteStoragePermission", permissionRequest<&Permissions::requestWriteStoragePermission>,
     "(callback: function)", "Asks for writing storage."},
    {"requestLocationPermission", permissionRequest<&Permissions::requestLocationPermission>,
     "(callback: function)", "Asks for the location."},
    {"requestLocationPermissionEx", permissionRequest<&Permissions::requestLocationPermissionEx>,
     "(callback: function)", "Asks for the coarse location."},
    {"setLocation", setLocation, "(callback: function)", "Asks the host for the location; callback(text)."},
    {"getDeviceLocation", getDeviceLocation, "()",
     "One second later, asks for the location when fine location is already granted."},
    {"locationCallback", locationCallback, "(location: string)", "Logs a location text."},
    {"isLocationEnabled", isLocationEnabled, "(): boolean?",
     "The host's answer; nil on failure and off Android."},
    {"openLocation", openLocation, "(callback: function)", "Opens the device's location settings."},
    {"getLocationByGoogleApi", getLocationByGoogleApi, "(): string?",
     "Reports the position the geolocation service gives the phone's network codes to the game server; "
     "\"\" at once on client 1.0.0."},
    {"getFacebookId", getFacebookId, "(): string",
     "The package's Facebook app id, else the build's default."},
    {"getFacebookKey", getFacebookKey, "(): string", "The package's Facebook app secret, else the build's."},
    {"registerFBLoginCallback", registerFBLoginCallback, "(callback: function)",
     "The Facebook login outcome callback; a non-function is refused with a log line."},
    {"registerFBShareCallback", registerFBShareCallback, "(callback: function)",
     "The Facebook share outcome callback (\"success\", \"cancel\" or a failure text)."},
    {"getShareContent", getShareContent, "(): string", "The invitation text with the player's id."},
    {"shareToWhatsapp", shareToWhatsapp, "()", "Shares the invitation through WhatsApp."},
    {"shareToFacebook", shareToFacebook, "()", "Has no effect."},
    {"shareToChooser", shareToChooser, "(text?: string)",
     "The system share chooser; nothing without a text."},
    {"openWebView", openWebView, "(url: string, title: string, landscape: boolean)", "The host's web view."},
    {"openDownLoadURL", openDownLoadURL, "()", "The share page with ?channel= in the browser."},
    {"openSevicesURL", openSevicesURL, "(phone?: string)",
     "WhatsApp's click-to-chat for the number (gt.customer by default) in the browser."},
    {"setClipText", setClipText, "(text: string)", "Copies to the clipboard and toasts CopyTextAlready."},
    {"exitApp", exitApp, "()", "Ends the app (Android)."},
    {"restartApp", restartApp, "()", "Restarts the app (Android)."},
    {"doAppsFlyerTrackEvent", doAppsFlyerTrackEvent, "(eventName: string, eventValue: string): boolean?",
     "Reports a tracking event; true when the host took it."},
    {"adEvent", adEvent, "(token: string)", "Reports an attribution event; an empty token only logs."},
    {"adEventRevenue", adEventRevenue, "(token: string, revenue: number)", "Reports a revenue event."},
    {"getChannelIndex", getChannelIndex, "(): integer", "The channel id / 10000, 0 counting as 1."},
    {"adEventUpdate", adEventUpdate, "()", "The update-started event of the channel index."},
    {"adEventUpdateFailNetwork", adEventUpdateFailNetwork, "()", "The update-failed (network) event."},
    {"adEventUpdateFailDownload", adEventUpdateFailDownload, "()", "The update-failed (download) event."},
    {"dealClicksData", dealClicksDataFn, "(gameId: any, productId?: any)",
     "Counts one opening of a game (and product) in the saved click record."},
    {"sendClicksData", sendClicksDataFn, "(clickId: any, clickCount: integer, message: string)",
     "Sends nothing; kept for its callers."},
};

// The functions here that take arguments find them through firstArg, so Sdk.name(...) and
// Sdk:name(...) both work. A new row with arguments needs the same, or a colon call would shift
// them by one.
const Binding kSdk[] = {
    {"doFaceBookLogin", sdkDoFaceBookLogin, "()",
     "Starts the Facebook login (registerFBLoginCallback reports)."},
    {"doFaceBookShare", sdkDoFaceBookShare,
     "(shareType: integer, url: string, imgPath: string, caption: string, quote: string, pathType?: string)",
     "Shares to Facebook and toasts the outcome."},
    {"changedActivityOrientation", sdkChangedActivityOrientation, "(orientation: integer)",
     "Turns the activity (1 landscape, 2 portrait) and adapts the frame and design size."},
    {"doWhatsShare", sdkDoWhatsShare, "(link: string, text: string)", "Shares through WhatsApp."},
    {"openWhatsAppWithId", sdkOpenWhatsAppWithId, "(id: string)", "Opens a WhatsApp chat."},
};

const Binding kFeltNative[] = {
    {"callStaticMethod", callStaticMethod,
     "(className: string, methodName: string, args?: any[]): boolean, any",
     "Calls the native host: arguments are texts, integers, booleans, fractional numbers (32-bit floats) "
     "and functions (callbacks called later with one text). Returns the success flag and the answer."},
};

// Published whatever host is running. Each function goes through scripted(), so with another kind
// of host the names exist but a call raises an error.
const Binding kScriptedHost[] = {
    {"answerText", hostAnswerText, "(classMethod: string, text: string)",
     "The scripted host answers \"Class.method\" with a text."},
    {"answerBool", hostAnswerBool, "(classMethod: string, value: boolean)", "... with a boolean."},
    {"answerNothing", hostAnswerNothing, "(classMethod: string)", "... successfully, without a value."},
    {"forget", hostForget, "(classMethod: string)", "The method fails again, as one the host lacks."},
    {"fireCallback", hostFireCallback, "(classMethod: string, text: string): boolean",
     "Queues text for the last callback handed to the method; it runs on the next frame."},
    {"calls", hostCalls, "(classMethod: string): any[][]",
     "The argument lists of every call made to the method (callbacks as \"<callback>\")."},
};

// The replaceable gt.getIsSimulator, as C++ callers (the login body) see it.
void followLuaSimulatorCheck(lua_State* L) {
  // The closure keeps the gt table and not the function in it. The lookup is repeated on each
  // call, so a module may replace gt.getIsSimulator at any time after publishing.
  lua_getglobal(L, "gt");
  LuaRef gt = LuaRef::fromTop(L);
  contextOf(L).identity.getIsSimulator = [gt] {
    // The closure is stored in Identity and may be called when the reference has no host left; the
    // answer is then the default, false.
    ScriptHost* host = gt.host();
    if (!host) return false;
    lua_State* S = host->state();
    gt.push(S);
    lua_getfield(S, -1, "getIsSimulator");
    // Takes gt out from beneath the looked-up value, so the function alone is on top for
    // protectedCall, with no arguments above it.
    lua_remove(S, -2);
    if (!lua_isfunction(S, -1)) {
      // An entry that was cleared or holds something else counts as false. Its value is popped so
      // that the stack does not grow with each check.
      lua_pop(S, 1);
      return false;
    }
    // The result is popped only after a successful call. An error in the Lua function counts as
    // false, so a broken replacement does not stop the C++ caller.
    return host->protectedCall(0, 1) && host->popResult().truthy();
  };
}

}  // namespace

// followLuaSimulatorCheck comes last because it picks up the global gt, which has to exist by
// then. publishGtState keeps an existing gt table, so the reference taken here stays on the table
// that scripts use.
void publishNative(lua_State* L) {
  publishFunctions(L, "gt", kGtNative);
  publishFunctions(L, "Sdk", kSdk);
  publishFunctions(L, "felt", kFeltNative);
  publishFunctions(L, "felt.ScriptedHost", kScriptedHost);
  followLuaSimulatorCheck(L);
}

}  // namespace felt::script
