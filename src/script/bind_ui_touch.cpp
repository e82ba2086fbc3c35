// Touch feedback, the mask layer and panel animations of gt.

#include <optional>

#include "core/log.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/widget.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "ui/mask_layer.h"
#include "ui/panel_animation.h"
#include "ui/touch_feedback.h"
#include "ui/ui_context.h"

namespace felt::script {

namespace {

// An empty result leaves the pressed scale to the function called, so the listeners can have
// different defaults. An explicit 0 is passed on as 0.
std::optional<float> optScale(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TNUMBER) return std::nullopt;
  return argFloat(L, i);
}

// The sender handed to a Lua listener: the widget as the class it is.
auto senderCall(LuaFunction fn) {
  // The function is moved into the closure, which the widget's listener then keeps. A null sender
  // reaches Lua as an empty Node::Ptr.
  return [fn = std::move(fn)](Widget* sender) { fn(sender ? sender->shared_from_this() : Node::Ptr()); };
}

int addBtnPressedListener(lua_State* L) {
  const auto btn = optObject<Widget>(L, 1);
  std::optional<LuaFunction> listener = optFunction(L, 2);
  // A nil button or listener is ignored without an error, and nothing is installed on the widget.
  if (!btn || !listener) return 0;
  std::optional<bool> hasSound;
  // Stays empty unless a real boolean is given, so an explicit false can be told from a missing
  // argument. Argument 3, sfxType, is accepted but not read.
  if (lua_type(L, 5) == LUA_TBOOLEAN) hasSound = lua_toboolean(L, 5) != 0;
  felt::addBtnPressedListener(contextOf(L).ui, btn.get(), senderCall(std::move(*listener)), optScale(L, 4),
                              hasSound);
  return 0;
}

int addPressedListener(lua_State* L) {
  const auto btn = optObject<Widget>(L, 1);
  std::optional<LuaFunction> listener = optFunction(L, 2);
  if (!btn || !listener) return 0;
  // There is no sfxType parameter here, so the scale sits at index 3 and not at 4 as in
  // addBtnPressedListener.
  felt::addPressedListener(btn.get(), senderCall(std::move(*listener)), optScale(L, 3));
  return 0;
}

int addClickEventListenerbtn(lua_State* L) {
  const auto btn = optObject<Widget>(L, 1);
  std::optional<LuaFunction> listener = optFunction(L, 2);
  if (!btn || !listener) return 0;
  // The very Lua value goes back to the listener, tables by identity.
  lua_pushvalue(L, 3);
  LuaRef attachData = LuaRef::fromTop(L);
  // The C++ side carries an empty Value and the closure ignores that parameter. The script's own
  // attachData travels in the captured LuaRef, so a table arrives as the same table and not as a
  // copy.
  felt::addClickEventListenerbtn(
      btn.get(),
      [fn = std::move(*listener), attachData](Widget* sender, const Value&) {
        fn(sender ? sender->shared_from_this() : Node::Ptr(), attachData);
      },
      Value(), optScale(L, 4), argBool(L, 5), optText(L, 6, ""), optText(L, 7, ""));
  return 0;
}

int shakeNode(lua_State* L) {
  // The position is mandatory because the node is put there at the end; an offset left out becomes
  // 6.
  felt::shakeNode(argObject<Node>(L, 1).get(), argFloat(L, 2), argVec2(L, 3), optFloat(L, 4, 6));
  return 0;
}

int popupPanelAnimation(lua_State* L) {
  const Node::Ptr panel = optObject<Node>(L, 1);
  // The panel is read as optional so that nil gets this message. Unlike the listeners above, a nil
  // node here is an error and not a quiet no-op.
  if (!panel) throw ArgError("panel should not be nil.");
  std::function<void()> done;
  // With no callback, done stays empty and the panel is still animated.
  if (std::optional<LuaFunction> callback = optFunction(L, 2)) done = [fn = *callback] { fn(); };
  felt::popupPanelAnimation(contextOf(L).log, panel.get(), std::move(done));
  return 0;
}

int removePanelAnimation(lua_State* L) {
  const Node::Ptr panel = optObject<Node>(L, 1);
  const Node::Ptr mask = optObject<Node>(L, 2);
  // Both nodes are checked before the animation starts, so a missing mask cannot leave a panel
  // half closed.
  if (!panel || !mask) throw ArgError("panel and parentMaskLayer should not be nil.");
  felt::removePanelAnimation(contextOf(L).log, panel.get(), mask.get(), argBool(L, 3));
  return 0;
}

int createMaskLayer(lua_State* L) {
  // An empty optional means the default opacity, so a script can still ask for a fully transparent
  // layer with 0.
  std::optional<int> opacity;
  if (lua_type(L, 1) == LUA_TNUMBER) opacity = static_cast<int>(argInteger(L, 1));
  std::function<void(LayerColor&)> touched;
  if (std::optional<LuaFunction> callback = optFunction(L, 2)) {
    // The callback gets the layer by reference and turns it into a shared handle, so a script can
    // pass it straight to closeMaskLayer.
    touched = [fn = *callback](LayerColor& layer) { fn(layer.shared_from_this()); };
  }
  pushObject(L, felt::createMaskLayer(contextOf(L).ui, opacity, std::move(touched)));
  return 1;
}

int closeMaskLayer(lua_State* L) {
  // For nil the pointer is null and felt::closeMaskLayer is still called, so a script may close a
  // mask it never opened.
  felt::closeMaskLayer(optObject<Node>(L, 1).get());
  return 0;
}

const Binding kTouchFunctions[] = {
    {"addBtnPressedListener", addBtnPressedListener,
     "(btn: Widget, listener: fun(sender: Widget), sfxType?: any, scale?: number, hasSound?: boolean)",
     "Click sound (unless hasSound is false), then listener; the pressed control shrinks by scale (-0.1)."},
    {"addPressedListener", addPressedListener, "(btn: Widget, listener: fun(sender: Widget), scale?: number)",
     "listener without sound; the pressed control shrinks by scale (-0.06)."},
    {"addClickEventListenerbtn", addClickEventListenerbtn,
     "(btn: Widget, listener: fun(sender: Widget, attachData: any), attachData?: any, scale?: number, "
     "press?: boolean, noramlPath?: string, highLightPath?: string)",
     "listener with attachData; unless press, a pressed look (scale -0.06, highLightPath) while touched."},
    {"shakeNode", shakeNode, "(node: Node, time: number, originPos: Vec2, offset?: number)",
     "Shakes the node in 0.12 s cycles for `time`, then puts it at originPos."},
    {"popupPanelAnimation", popupPanelAnimation, "(panel: Node, cbFunc?: function)",
     "Pops the panel in from scale 0 in 0.2 s (back-out), then calls cbFunc."},
    {"removePanelAnimation", removePanelAnimation, "(panel: Node, parentMaskLayer: Node, isHide?: boolean)",
     "Shrinks the panel to 0 in 0.2 s, then hides or detaches the mask."},
    {"createMaskLayer", createMaskLayer, "(opacity?: integer, callback?: fun(layer: LayerColor)): LayerColor",
     "A black screen-sized layer (gt.MASK_LAYER_OPACITY) that swallows every touch, telling callback on "
     "began."},
    {"closeMaskLayer", closeMaskLayer, "(obj: Node?)", "Detaches the node; nothing for nil."},
};

}  // namespace

// Adds functions to gt and no class; the widgets and layers they take or return have their types
// registered elsewhere.
void publishUiTouch(lua_State* L) {
  publishFunctions(L, "gt", kTouchFunctions);
}

}  // namespace felt::script
