// CCPackageDefine and its gt functions: the proxy address book the modules
// hand over, the address rotation and every back-end endpoint.

#include <fmt/format.h>

#include <lua.hpp>

#include "net/cc_package_define.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_value.h"
#include "script/script_context.h"
#include "script/script_host.h"

namespace felt::script {

namespace {

// Lets Lua modules set the proxy address book and ask for login addresses and back-end URLs. The
// functions work on the one CCPackageDefine object in the script context, so a book set through
// CCPackageDefine or through gt serves later calls from both. Answers go back as plain strings or
// as small tables with ip and port, and publishNetAddress makes the two binding tables visible to
// scripts.
constexpr const char* kModule = "CCPackageDefine";

// The module is called with ':' or '.' alike: its own table as the first
// argument is skipped.
int firstArg(lua_State* L) {
  // Anything but a table cannot be the module, so the real argument is already at 1.
  if (!lua_istable(L, 1)) return 1;
  lua_getglobal(L, kModule);
  // The address book is a table too, so identity decides: CCPackageDefine.setIpConfigList(t) gives
  // 1, CCPackageDefine:setIpConfigList(t) gives 2. The comparison must come before the pop that
  // drops the global.
  const bool self = lua_rawequal(L, 1, -1);
  lua_pop(L, 1);
  return self ? 2 : 1;
}

CCPackageDefine& book(lua_State* L) {
  return contextOf(L).packageDefine;
}

Value record(const AddressRecord& address) {
  Value t = Value::table();
  t.set("ip", address.ip);
  t.set("port", address.port);
  return t;
}

void pushText(lua_State* L, const std::string& text) {
  lua_pushlstring(L, text.data(), text.size());
}

// Reads the shared book under a protected call: the shell asks for it from
// C++ too, outside any call into Lua.
int readBook(lua_State* L) {
  auto* out = static_cast<Value*>(lua_touserdata(L, 2));
  try {
    *out = toValue(L, 1, false);
  } catch (const std::exception&) {
    *out = Value();  // no book: callers log that they found no row
  }
  return 0;
}

// The module's own table is the book: what it edits later is what the shell
// uses next.
int setIpConfigList(lua_State* L) {
  const int i = firstArg(L);
  if (!lua_istable(L, i))
    throw ArgError(i, fmt::format("address book table expected, got {}", luaL_typename(L, i)));
  lua_pushvalue(L, i);
  LuaRef table = LuaRef::fromTop(L);
  book(L).shareIpConfigList([table]() -> Value {
    ScriptHost* host = table.host();
    if (!host) return Value();
    lua_State* S = host->state();
    Value book;
    lua_pushcfunction(S, readBook);
    table.push(S);
    lua_pushlightuserdata(S, &book);
    if (lua_pcall(S, 2, 0, 0) != LUA_OK) lua_pop(S, 1);
    return book;
  });
  return 0;
}

int getLoginServer(lua_State* L) {
  pushValue(L, record(book(L).getLoginServer()));
  return 1;
}

int getLoginServerExt(lua_State* L) {
  pushValue(L, record(book(L).getLoginServerExt()));
  return 1;
}

int getLoginServerEx(lua_State* L) {
  const auto picked = book(L).getLoginServerEx();
  // With no address to pick, the call has no results, so a script assigning both values gets nil
  // twice.
  if (!picked) return 0;
  pushValue(L, record(picked->first));
  lua_pushinteger(L, picked->second);
  return 2;
}

// The one name serves as both the Lua-callable function and the CCPackageDefine method it calls,
// so the method must exist under that spelling and be callable without arguments.
#define FELT_ENDPOINT(name)      \
  int name(lua_State* L) {       \
    pushText(L, book(L).name()); \
    return 1;                    \
  }
FELT_ENDPOINT(getChannelUrl)
FELT_ENDPOINT(getHeadUploadUrl)
FELT_ENDPOINT(getCredentialsUploadUrl)
FELT_ENDPOINT(getServiceDataUrl)
FELT_ENDPOINT(getShopBuyUrl)
FELT_ENDPOINT(getShopBuzzyUrlForUPI)
FELT_ENDPOINT(getPushClicksUrl)
FELT_ENDPOINT(getShopViewConfigUrl)
FELT_ENDPOINT(getBankConfigUrl)
FELT_ENDPOINT(getKYCCardInfoUrl)
FELT_ENDPOINT(getKYCDetailUrl)
#undef FELT_ENDPOINT

int getShopBuyUrlNew(lua_State* L) {
  // A missing payment id is passed on as an empty text.
  pushText(L, book(L).getShopBuyUrlNew(optText(L, firstArg(L), "")));
  return 1;
}

const Binding kBook[] = {
    {"setIpConfigList", setIpConfigList, "(ipConfigListTmp: table)",
     "Makes the table the address book (keys \"c\" .. channel id and \"c10000\"); a copy is kept, so hand "
     "it over again after changing it. The cached base URL stays."},
    {"getLoginServer", getLoginServer, "(): table", "The single-proxy address {ip, port} of the build."},
    {"getLoginServerExt", getLoginServerExt, "(current?: table): table",
     "A random address of the channel's list (the argument is not consulted)."},
    {"getLoginServerEx", getLoginServerEx, "(): table?, integer?",
     "A random address and its 1-based position."},
    {"getChannelUrl", getChannelUrl, "(): string",
     "The channel's back-end base URL, fixed by the first call."},
    {"getHeadUploadUrl", getHeadUploadUrl, "(): string", "Avatar upload."},
    {"getCredentialsUploadUrl", getCredentialsUploadUrl, "(): string", "Identity-document upload."},
    {"getServiceDataUrl", getServiceDataUrl, "(): string", "Customer-service list of the channel."},
    {"getShopBuyUrl", getShopBuyUrl, "(): string", "\"\": the old shop page is no longer offered."},
    {"getShopBuyUrlNew", getShopBuyUrlNew, "(payId: string): string",
     "The payment page or order endpoint of a payment method; \"\" for one without."},
    {"getShopBuzzyUrlForUPI", getShopBuzzyUrlForUPI, "(): string",
     "Payment into the UPI collection account."},
    {"getPushClicksUrl", getPushClicksUrl, "(): string", "Click-count report."},
    {"getShopViewConfigUrl", getShopViewConfigUrl, "(): string", "Shop promotion configuration."},
    {"getBankConfigUrl", getBankConfigUrl, "(): string", "Payment and withdrawal configuration."},
    {"getKYCCardInfoUrl", getKYCCardInfoUrl, "(): string", "Identity-verification review status."},
    {"getKYCDetailUrl", getKYCDetailUrl, "(): string", "Identity-verification details upload."},
};

// These rows reuse the functions above. firstArg recognises the CCPackageDefine table alone, so
// setIpConfigList needs the '.' form when called through gt.
const Binding kGt[] = {
    {"setIpConfigList", setIpConfigList, "(ipConfigList: table)", "CCPackageDefine.setIpConfigList."},
    {"getChannelUrl", getChannelUrl, "(): string", "CCPackageDefine.getChannelUrl."},
};

}  // namespace

void publishNetAddress(lua_State* L) {
  // The table must be published under kModule, because firstArg looks up that global to recognise
  // a ':' call.
  publishFunctions(L, kModule, kBook);
  publishFunctions(L, "gt", kGt);
}

}  // namespace felt::script
