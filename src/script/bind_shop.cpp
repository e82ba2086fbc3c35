// The commerce page of the Lua API: payment channels, the back end's service
// configurations, the shop view and the native payment sheets.

#include <typeinfo>

#include "engine/director.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_object.h"
#include "script/script_context.h"
#include "script/script_host.h"
#include "shop/pay_channels.h"
#include "shop/payment_sheets.h"
#include "shop/service_configs.h"
#include "shop/shop_view.h"

namespace felt::script {

namespace {

// Passes the length along, so text with embedded zero bytes arrives whole; lua_pushstring would
// stop at the first one.
void pushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
}

// No function gives an empty callback. Otherwise the closure keeps its own copy of the Lua
// function, so it can still run after the binding has returned.
NativeCallback nativeCallbackOf(const std::optional<LuaFunction>& fn) {
  if (!fn) return {};
  return [fn = *fn](const std::string& result) { fn(result); };
}

// A text argument that may come as a number (amounts, ids).
std::string textOf(lua_State* L, int i) {
  // Missing and nil both become empty text, so trailing text arguments may be left out without an
  // error here.
  return isNoneOrNil(L, i) ? std::string() : argValue(L, i).toText();
}

int isNewPayTypeFn(lua_State* L) {
  lua_pushboolean(L, isNewPayType(contextOf(L).gt));
  return 1;
}

int getNewPayTypeIdFn(lua_State* L) {
  const std::optional<std::string> id = getNewPayTypeId(contextOf(L).gt);
  // Returns no value at all rather than a nil. An assignment still reads nil, but as the last
  // argument of another call it adds no argument, so `tostring(gt.getNewPayTypeId())` would raise
  // an error.
  if (!id) return 0;
  pushText(L, *id);
  return 1;
}

int getWithdrawalTypeFn(lua_State* L) {
  pushValue(L, getWithdrawalType(contextOf(L).gt));
  return 1;
}

int updateSeviceNumber(lua_State* L) {
  contextOf(L).serviceConfigs.updateSeviceNumber();
  return 0;
}

int getShopViewConfig(lua_State* L) {
  contextOf(L).serviceConfigs.getShopViewConfig();
  return 0;
}

int getBankConfig(lua_State* L) {
  contextOf(L).serviceConfigs.getBankConfig();
  return 0;
}

// The view of an updated module: require(module), then its create() (called
// with the module as its first argument, so `M.create` and `M:create` both
// work). Null, with the error at the trap, when either fails.
ViewFactory moduleViews(lua_State* L) {
  lua_getglobal(L, "require");
  // `require` is looked up now and held by reference, because the factory runs later, when L's
  // stack has moved on.
  LuaRef require = LuaRef::fromTop(L);
  return [require](const std::string& module) -> Node::Ptr {
    // Without a host there is no Lua state to run in, so the factory gives null and has nowhere to
    // report it.
    ScriptHost* host = require.host();
    if (!host) return nullptr;
    // Uses the host's state instead of capturing L, which may be a coroutine that has ended by the
    // time the factory runs.
    lua_State* S = host->state();
    require.push(S);
    lua_pushlstring(S, module.data(), module.size());
    // One argument, the module name, and one result, the module. The early return pops nothing, so
    // it counts on protectedCall to clean up after a failure.
    if (!host->protectedCall(1, 1)) return nullptr;
    if (!lua_istable(S, -1) || lua_getfield(S, -1, "create") != LUA_TFUNCTION) {
      lua_pop(S, lua_istable(S, -1) ? 2 : 1);
      host->report(module + " has no create function", "");
      return nullptr;
    }
    lua_insert(S, -2);  // create, module
    if (!host->protectedCall(1, 1)) return nullptr;
    Node::Ptr view;
    // `object` is an untyped pointer, so the cast below is valid only when the handle's root type
    // is exactly Node. A plain table, a handle without an owner or one of another root leaves view
    // null and is reported below.
    if (detail::Handle* handle = detail::toHandle(S, -1);
        handle && handle->owner && *handle->root == typeid(Node)) {
      // Shares the owner's reference count while pointing at the Node. The view therefore stays
      // alive after the pop, even if Lua then collects the handle.
      view = std::shared_ptr<Node>(handle->owner, static_cast<Node*>(handle->object));
    }
    lua_pop(S, 1);
    if (!view) host->report(module + ".create returned no view", "");
    return view;
  };
}

// Arguments are read from index 1 with no check for self, here and in the other gt functions that
// take any, so they are called with '.'. After ':' the gt table would be taken for parentView.
int showShopViewFn(lua_State* L) {
  Node::Ptr parentView = optObject<Node>(L, 1);
  Node::Ptr removeView = optObject<Node>(L, 2);
  // Only the factory is handed over; the module is not loaded until the factory is called.
  showShopView(contextOf(L).director.getScheduler(), moduleViews(L), parentView, removeView);
  return 0;
}

PaymentSheets& sheets(lua_State* L) {
  return contextOf(L).paymentSheets;
}

// payType must be an integer, while the three texts may come as numbers or be missing. Without a
// callback the sheet gets an empty one.
int startPayForSDK_B_Pay(lua_State* L) {
  sheets(L).startPayForSDK_B_Pay(argInteger(L, 1), textOf(L, 2), textOf(L, 3), textOf(L, 4),
                                 nativeCallbackOf(optFunction(L, 5)));
  return 0;
}

int preloadRazorpaySdk(lua_State* L) {
  sheets(L).preloadRazorpaySdk();
  return 0;
}

int reqRazorPayKey(lua_State* L) {
  sheets(L).reqRazorPayKey();
  return 0;
}

int reqRazorPayOrderID(lua_State* L) {
  sheets(L).reqRazorPayOrderID(argNumber(L, 1));
  return 0;
}

// Ten texts at 1 to 10, the logo flag at 11 and the callback at 12, matched purely by position. A
// parameter added in the middle shifts the flag and the callback, and the signature in kGtShop has
// to follow. The amount goes through textOf like the rest, so a script may pass it as a number.
int startKZRazorpay(lua_State* L) {
  sheets(L).startKZRazorpay(textOf(L, 1), textOf(L, 2), textOf(L, 3), textOf(L, 4), textOf(L, 5),
                            textOf(L, 6), textOf(L, 7), textOf(L, 8), textOf(L, 9), textOf(L, 10),
                            argBool(L, 11), nativeCallbackOf(optFunction(L, 12)));
  return 0;
}

const Binding kGtShop[] = {
    {"isNewPayType", isNewPayTypeFn, "(): boolean",
     "False only for the old payment interface (payChannel 0)."},
    {"getNewPayTypeId", getNewPayTypeIdFn, "(): string?",
     "The newPayIdList id of payChannel; nil when none."},
    {"getWithdrawalType", getWithdrawalTypeFn, "(): any", "withdrawChannel, as the back end sent it."},
    {"updateSeviceNumber", updateSeviceNumber, "()",
     "At most every five minutes, picks gt.customer from the back end's service list."},
    {"getShopViewConfig", getShopViewConfig, "()", "Fetches the deposit promotion and amounts into gt."},
    {"getBankConfig", getBankConfig, "()", "Fetches the channel's payment and withdrawal codes into gt."},
    {"showShopView", showShopViewFn, "(parentView: Node, removeView?: Node)",
     "Next frame: lmain/shop/ShopView's create() is added to parentView and removeView detached."},
    {"startPayForSDK_B_Pay", startPayForSDK_B_Pay,
     "(payType: integer, hashStr: string, partnerIdStr: string, txtnIdStr: string, callback: function)",
     "Opens the SDK payment sheet (Android, client 1.1.0 on); callback(result) once."},
    {"preloadRazorpaySdk", preloadRazorpaySdk, "()", "Prepares the Razorpay checkout, once per run."},
    {"reqRazorPayKey", reqRazorPayKey, "()", "Asks the game server for the Razorpay key."},
    {"reqRazorPayOrderID", reqRazorPayOrderID, "(amount: number)",
     "Keeps the amount and asks for the key; the order follows the key answer (client 1.1.2 on)."},
    {"startKZRazorpay", startKZRazorpay,
     "(razorpayKey: string, merchantName: string, description: string, image: string, order_id: string, "
     "theme_color: string, currency: string, amount: string, prefill_email: string, prefill_contact: string, "
     "useLogo: boolean, callback: function)",
     "Opens the Razorpay checkout (Android); callback(result) once."},
};

}  // namespace

void publishShop(lua_State* L) {
  publishFunctions(L, "gt", kGtShop);
}

}  // namespace felt::script
