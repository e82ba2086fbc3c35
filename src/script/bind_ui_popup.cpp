// CommonPopup and GameCommonPopup, gt.delayCommonPopup and
// gt.popupAgreementView.

#include <cstring>

#include "script/bind_statics.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "ui/common_popup.h"
#include "ui/ui_context.h"

namespace felt::script {

namespace {

// Numbers are not turned into text: a title of 5 counts as no title.
std::optional<std::string> optString(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TSTRING) return std::nullopt;
  return argText(L, i);
}

// Pushes t[key] without metamethods, so no module code runs under C++ frames.
void rawField(lua_State* L, int t, const char* key) {
  // Leaves exactly one value, nil for a missing key. `t` must be an absolute index, because
  // pushing the key moves negative ones.
  lua_pushstring(L, key);
  lua_rawget(L, t);
}

// A slot's table {bgColor, btnText, callback, clickRemoveSelf}; anything
// else leaves the slot without a button.
std::optional<PopupButtonConfig> optButton(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TTABLE) return std::nullopt;
  PopupButtonConfig config;
  rawField(L, i, "bgColor");
  // The field just read is on top, so -1 is right for each of the four. They stay on the stack
  // until the common pop at the end.
  config.bgColor = optString(L, -1);
  rawField(L, i, "btnText");
  // A nil text keeps the default of PopupButtonConfig; the callback and clickRemoveSelf below
  // likewise change the config only when given in the right type.
  if (!lua_isnil(L, -1)) config.btnText = argText(L, -1);
  rawField(L, i, "callback");
  // The lambda owns a reference to the function, so it survives the pop and the end of the create
  // call.
  if (lua_isfunction(L, -1)) config.callback = [fn = argFunction(L, -1)] { fn(); };
  rawField(L, i, "clickRemoveSelf");
  if (lua_isboolean(L, -1)) config.clickRemoveSelf = lua_toboolean(L, -1) != 0;
  // Four fields were pushed and four go. A leftover would pass for a later argument: in
  // CommonPopup.create(title, text, 1, 24, button) the stack ends at 5, and a value left in slot 6
  // would be read as the right button.
  lua_pop(L, 4);
  return config;
}

TextHAlignment alignmentOf(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TNUMBER) return TextHAlignment::CENTER;
  // 0 is left and 2 is right; 1 and all other numbers are centred, as is a missing argument.
  switch (argInteger(L, i)) {
    case 0:
      return TextHAlignment::LEFT;
    case 2:
      return TextHAlignment::RIGHT;
    default:
      return TextHAlignment::CENTER;
  }
}

// The eleven create arguments from index `a` on.
CommonPopupArgs popupArgs(lua_State* L, int a) {
  // The offsets count from `a`: the opacity, the last one, is slot 11 for a '.' call of create, 12
  // for a ':' call and 13 for delayCommonPopup.
  CommonPopupArgs args;
  args.titlePath = optString(L, a);
  args.textStr = optText(L, a + 1, "");
  args.textAlign = alignmentOf(L, a + 2);
  args.fontSize = static_cast<int>(optInteger(L, a + 3, 24));
  args.btnLeftConfig = optButton(L, a + 4);
  args.btnRightConfig = optButton(L, a + 5);
  args.btnMiddleConfig = optButton(L, a + 6);
  // Only a real `true` counts. lua_toboolean alone would also accept 0 or any string, as Lua
  // treats them as true.
  args.clickBlankClosed = lua_type(L, a + 7) == LUA_TBOOLEAN && lua_toboolean(L, a + 7);
  args.scrollText = optString(L, a + 8);
  args.isLittlePop = argBool(L, a + 9);
  // Left at its default in CommonPopupArgs unless a number is given.
  if (lua_type(L, a + 10) == LUA_TNUMBER) args.m_opacity = static_cast<int>(argInteger(L, a + 10));
  return args;
}

int createCommon(lua_State* L) {
  pushObject(L, CommonPopup::create(contextOf(L).ui, popupArgs(L, firstArg(L))));
  return 1;
}

int createGame(lua_State* L) {
  pushObject(L, GameCommonPopup::create(contextOf(L).ui, popupArgs(L, firstArg(L))));
  return 1;
}

int getCloseBtn(lua_State* L) {
  Button* close = self<CommonPopup>(L, "getCloseBtn").getCloseBtn();
  // No close button means no result, which reads as nil in the script.
  if (!close) return 0;
  // The handle shares ownership with the button's existing holders instead of wrapping the raw
  // pointer.
  pushObject(L, close->shared_from_this());
  return 1;
}

int delayCommonPopup(lua_State* L) {
  // The time and the close flag take slots 1 and 2, so the create arguments start at 3 and no
  // class table is looked for. They are all read now, not when the delay is over.
  felt::delayCommonPopup(contextOf(L).ui, argFloat(L, 1), lua_toboolean(L, 2) != 0, popupArgs(L, 3));
  return 0;
}

int popupAgreementView(lua_State* L) {
  felt::popupAgreementView(contextOf(L).ui);
  return 0;
}

// The class tables' lookup: retainCount is read live from the UI kit; every
// other key goes on to the base class (upvalue 1). Raw Lua, no C++ frames.
template <bool Game>
int classIndex(lua_State* L) {
  // The type test comes first because lua_tostring gives null for keys like booleans, which strcmp
  // must not get, and would turn a number key into a string in place.
  if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "retainCount") == 0) {
    const UiContext& ui = contextOf(L).ui;
    // The template argument picks the class, so each class table reports its own count.
    lua_pushinteger(L, Game ? GameCommonPopup::retainCount(ui) : CommonPopup::retainCount(ui));
    return 1;
  }
  lua_pushvalue(L, 2);
  // An ordinary lookup, not a raw one, so it goes on through the base's own metatable and reaches
  // methods further up the chain.
  lua_gettable(L, lua_upvalueindex(1));
  return 1;
}

// Makes `retainCount` of the class table at global `name` a live count.
template <bool Game>
void liveRetainCount(lua_State* L, const char* name) {
  lua_getglobal(L, name);
  // An existing metatable is reused, which keeps its other entries; a new one is made only if the
  // class has none.
  if (!lua_getmetatable(L, -1)) lua_newtable(L);
  // The old __index must be read before it is replaced. pushcclosure takes it off the stack as
  // upvalue 1, and classIndex hands all other keys to it; without that step the inherited methods
  // would be lost.
  lua_getfield(L, -1, "__index");
  lua_pushcclosure(L, classIndex<Game>, 1);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_pop(L, 1);
}

// Returns a new table for each call, so the two popup classes do not share one.
Value titleIds() {
  using T = CommonPopup::TitleID;
  Value ids = Value::table();
  ids.set("changePwd", T::changePwd);
  ids.set("exitLobby", T::exitLobby);
  ids.set("loginPanel", T::loginPanel);
  ids.set("registerPanel", T::registerPanel);
  ids.set("notice", T::notice);
  ids.set("drop", T::drop);
  ids.set("ServiceUpdateNotice", T::ServiceUpdateNotice);
  ids.set("playNow", T::playNow);
  return ids;
}

// Each colour name is both key and value, so a listed name gives itself back and an unlisted one
// gives nil.
Value colorIds() {
  Value ids = Value::table();
  for (const char* color :
       {CommonPopup::ColorID::yellow, CommonPopup::ColorID::green, CommonPopup::ColorID::purple})
    ids.set(color, color);
  return ids;
}

constexpr const char* kCreateSignature =
    "(titlePath?: string, textStr?: string, textAlign?: integer, fontSize?: integer, btnLeftConfig?: table, "
    "btnRightConfig?: table, btnMiddleConfig?: table, clickBlankClosed?: boolean, scrollText?: string, "
    "isLittlePop?: boolean, m_opacity?: integer)";

int onNodeEvent(lua_State* L) {
  // Bound for CommonPopup only; GameCommonPopup has no methods of its own in its table and finds
  // this one through its base.
  self<CommonPopup>(L, "onNodeEvent").onNodeEvent(argText(L, 2));
  return 0;
}

const Binding kPopupMethods[] = {
    {"getCloseBtn", getCloseBtn, "(): Button?", "The close button, so callers can hide it."},
    {"onNodeEvent", onNodeEvent, "(event: string)",
     "The node-event handler the popup registered: \"exit\" lowers retainCount, once per popup."},
};
const Binding kCommonStatics[] = {
    {"create", createCommon, kCreateSignature,
     "The modal notice, added to the running scene at TIPS_VIEW. A button table is {bgColor, btnText, "
     "callback, clickRemoveSelf}."},
};
const Binding kGameStatics[] = {
    {"create", createGame, kCreateSignature,
     "The same popup for game tables, with its own count and images."},
};
const Binding kPopupFunctions[] = {
    {"delayCommonPopup", delayCommonPopup, "(time: number, isShowClose?: boolean, ...: any)",
     "Shows a CommonPopup of the eleven create arguments `time` seconds from now."},
    {"popupAgreementView", popupAgreementView, "()", "The sign-up terms in a popup with one OK button."},
};

}  // namespace

void publishUiPopups(lua_State* L) {
  registerType<CommonPopup>(L, "CommonPopup");
  registerType<GameCommonPopup>(L, "GameCommonPopup");
  publishClass(L, {"CommonPopup", "LayerColor", kPopupMethods, kCommonStatics, ""});
  publishClass(L, {"GameCommonPopup", "CommonPopup", {}, kGameStatics, ""});
  for (const char* name : {"CommonPopup", "GameCommonPopup"}) {
    publishValue(L, name, "TitleID", titleIds(), "Title images by key.");
    publishValue(L, name, "ColorID", colorIds(), "Button colour names.");
  }
  // Has to follow publishClass, which sets up the class table and the base link that is captured
  // as the upvalue.
  liveRetainCount<false>(L, "CommonPopup");
  // Without its own lookup, GameCommonPopup.retainCount would pass to the base class and answer
  // with the count of CommonPopup.
  liveRetainCount<true>(L, "GameCommonPopup");
  // No value is given, only a description. A real entry in the class table would be found first
  // and __index would no longer be asked for the live count.
  publishValue(L, "CommonPopup", "retainCount", Value(), "Popups of the class now open (read live).");
  publishValue(L, "GameCommonPopup", "retainCount", Value(), "GameCommonPopups now open (read live).");
  publishFunctions(L, "gt", kPopupFunctions);
}

}  // namespace felt::script
