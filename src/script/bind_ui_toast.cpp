// Toasts, the loading overlay (CCLoadingTipsView) and the text helpers of gt.

#include "engine/widgets/text.h"
#include "script/bind_statics.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "ui/auto_size_label.h"
#include "ui/loading_tips_view.h"
#include "ui/string_handle.h"
#include "ui/toast.h"
#include "ui/ui_context.h"

namespace felt::script {

namespace {

int Messageage(lua_State* L) {
  // The felt:: prefix calls the toast function itself; the bare name would mean this binding.
  // Without a time the toast gets 3 seconds.
  felt::Messageage(contextOf(L).ui, optText(L, 1, ""), optFloat(L, 2, 3));
  return 0;
}

int delayMessageText(lua_State* L) {
  // The order is the reverse of Messageage: the delay comes first and is mandatory, and the text
  // second.
  felt::delayMessageText(contextOf(L).ui, argFloat(L, 1), optText(L, 2, ""));
  return 0;
}

int stringHandle(lua_State* L) {
  const std::string cut = felt::stringHandle(argText(L, 1), static_cast<int>(argInteger(L, 2)));
  // The length is passed explicitly, so a text that contains zero bytes reaches Lua whole.
  lua_pushlstring(L, cut.data(), cut.size());
  return 1;
}

int setAutoSizeLabel(lua_State* L) {
  // The widget must be a Text, and the text is mandatory as well; the line spacing alone has a
  // fallback, 8.
  felt::setAutoSizeLabel(argObject<Text>(L, 1).get(), argText(L, 2), optFloat(L, 3, 8));
  return 0;
}

int showLoadingTips(lua_State* L) {
  // A missing text becomes an empty string, so showLoadingTips() with no argument is a valid call.
  felt::showLoadingTips(contextOf(L).ui, optText(L, 1, ""));
  return 0;
}

int removeLoadingTips(lua_State* L) {
  felt::removeLoadingTips(contextOf(L).ui);
  return 0;
}

int create(lua_State* L) {
  // For CCLoadingTipsView:create("x") the class table is at index 1 and the text at 2; with a dot
  // the text is at 1. Reading a fixed index would break one of the two styles.
  pushObject(L, CCLoadingTipsView::create(contextOf(L).ui, optText(L, firstArg(L), "")));
  return 1;
}

int setTipsText(lua_State* L) {
  // Calling it with no text passes an empty string on instead of failing.
  self<CCLoadingTipsView>(L, "setTipsText").setTipsText(optText(L, 2, ""));
  return 0;
}

int remove(lua_State* L) {
  self<CCLoadingTipsView>(L, "remove").remove();
  return 0;
}

// These work on the running scene or on a given widget, so they need no overlay object. The
// methods in kTipsMethods act on one particular CCLoadingTipsView.
const Binding kToastFunctions[] = {
    {"Messageage", Messageage, "(content: string, time?: number)",
     "A toast in the middle of the running scene for `time` seconds (3), then a 0.5 s fade."},
    {"delayMessageText", delayMessageText, "(time: number, content: string)",
     "Shows the toast `time` seconds from now, for 3 seconds."},
    {"stringHandle", stringHandle, "(label: string, number: integer): string",
     "The text cut to `number` bytes plus \"...\", never splitting a character."},
    {"setAutoSizeLabel", setAutoSizeLabel, "(Label: Text, LabelText: string, LineSpace?: number)",
     "Sets the text wrapped at the widget's width, scaled down to fit its box."},
    {"showLoadingTips", showLoadingTips, "(tipsText?: string)",
     "The blocking loading overlay, unless the running scene already has one."},
    {"removeLoadingTips", removeLoadingTips, "()", "Removes the running scene's loading overlay."},
};
const Binding kTipsMethods[] = {
    {"setTipsText", setTipsText, "(tipsText: string)", "Shows the text in a descendant \"Label_tips\"."},
    {"remove", remove, "()", "Detaches the overlay."},
};
const Binding kTipsStatics[] = {
    {"create", create, "(tipsText?: string): CCLoadingTipsView",
     "The overlay, added to the running scene at LOADING_TIPS (global z-order 100001)."},
};

}  // namespace

// The overlay can be reached in two ways: by the gt functions, which need no handle, or by the
// class, whose create returns a handle for setTipsText and remove.
void publishUiToasts(lua_State* L) {
  registerType<CCLoadingTipsView>(L, "CCLoadingTipsView");
  publishClass(L, {"CCLoadingTipsView", "LayerColor", kTipsMethods, kTipsStatics, ""});
  publishFunctions(L, "gt", kToastFunctions);
}

}  // namespace felt::script
