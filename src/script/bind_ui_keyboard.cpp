// Keyboard, gt.showKeyboard and gt.createEditBox.

#include "engine/widgets/edit_box.h"
#include "script/bind_statics.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_object.h"
#include "script/script_context.h"
#include "ui/edit_box.h"
#include "ui/keyboard.h"
#include "ui/ui_context.h"

namespace felt::script {

namespace {

// Tests the exact type, so the string "4" is not taken as a number. Anything but a number means no
// limit and raises no error.
std::optional<int> optLimit(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TNUMBER) return std::nullopt;
  return static_cast<int>(argInteger(L, i));
}

// Here too nothing is converted: the number 12 counts as no input, the string "12" as input.
std::optional<std::string> optInput(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TSTRING) return std::nullopt;
  return argText(L, i);
}

// The owner hears the digits, and on closing the digits and true.
Keyboard::Callback ownerCallback(lua_State* L, int i) {
  std::optional<LuaFunction> callback = optFunction(L, i);
  // Without a function an empty Callback is returned, not one that does nothing, so the keypad can
  // see that no one listens.
  if (!callback) return {};
  // The function reference is moved into the closure, which keeps it available after the binding
  // returns.
  return [fn = std::move(*callback)](const std::string& numberStr, bool closing) {
    if (closing) {
      // With "12" entered the owner gets fn("12") while the keypad is open and fn("12", true) on
      // closing. The open call passes one argument only, so `closing` is nil there.
      fn(numberStr, true);
    } else {
      fn(numberStr);
    }
  };
}

bool readKeyboardField(lua_State* L, void* root, std::string_view key) {
  // The root pointer was stored as a Node, so it must become a Node* again before the step down to
  // Keyboard. A direct cast from void* would be wrong if the Node part did not lie at the start of
  // the object.
  const auto& keyboard = static_cast<const Keyboard&>(*static_cast<Node*>(root));
  if (key == "numberStr") {
    lua_pushlstring(L, keyboard.numberStr().data(), keyboard.numberStr().size());
    return true;
  }
  if (key == "limitedLenth") {
    if (keyboard.limitedLenth()) {
      lua_pushinteger(L, *keyboard.limitedLenth());
    } else {
      // No limit reads as nil, yet true is returned, because the field itself is known.
      lua_pushnil(L);
    }
    return true;
  }
  return false;
}

// The keypad with its fields readable; `callback` (the owner's function at
// `callbackIndex`) is kept as a field beside the C++ copy that is called.
void pushKeyboard(lua_State* L, const Keyboard::Ptr& keyboard, int callbackIndex) {
  pushObject(L, keyboard);
  // For a null keypad there is nothing to attach to, and what pushObject left is the script's
  // result.
  if (!keyboard) return;
  detail::attachFieldReader(L, -1, readKeyboardField);
  if (lua_isfunction(L, callbackIndex)) {
    // A copy is pushed because setfield consumes the value. `callbackIndex` has to be an absolute
    // index, since the pushes move negative ones. Assigning the field later does not change which
    // function the keypad calls.
    lua_pushvalue(L, callbackIndex);
    lua_setfield(L, -2, "callback");
  }
}

int create(lua_State* L) {
  // For Keyboard:create(4, f, "12") the class table is in slot 1 and a is 2, so limit, callback
  // and input are slots 2, 3 and 4. The index given to pushKeyboard must be the callback's, a + 1.
  const int a = firstArg(L);
  pushKeyboard(L,
               Keyboard::create(contextOf(L).ui, optLimit(L, a), ownerCallback(L, a + 1), optInput(L, a + 2)),
               a + 1);
  return 1;
}

int clearFullStr(lua_State* L) {
  self<Keyboard>(L, "clearFullStr").clearFullStr();
  return 0;
}
int checkFinish(lua_State* L) {
  self<Keyboard>(L, "checkFinish").checkFinish();
  return 0;
}
int removeSelf(lua_State* L) {
  self<Keyboard>(L, "removeSelf").removeSelf();
  return 0;
}

int showKeyboard(lua_State* L) {
  // A plain function of gt, so the indices are fixed and no class table is skipped. The pointer
  // from optObject lives until the whole call ends, which keeps the raw root pointer valid for
  // showKeyboard.
  pushKeyboard(L,
               felt::showKeyboard(contextOf(L).ui, optLimit(L, 1), ownerCallback(L, 2), optInput(L, 3),
                                  optObject<Node>(L, 4).get()),
               2);
  return 1;
}

int createEditBox(lua_State* L) {
  std::function<void(const std::string&, EditBox*)> events;
  // If slot 3 holds no function, `events` stays empty.
  if (std::optional<LuaFunction> callback = optFunction(L, 3)) {
    events = [fn = std::move(*callback)](const std::string& event, EditBox* box) {
      // The event carries a plain pointer. shared_from_this turns it into shared ownership for the
      // Lua handle, which needs a box already held by a shared_ptr; a null box is passed as an
      // empty Node pointer.
      fn(event, box ? box->shared_from_this() : Node::Ptr());
    };
  }
  // Stays unset unless slot 5 is a number, so felt::createEditBox can tell a missing size from a
  // given one.
  std::optional<int> fontSize;
  if (lua_type(L, 5) == LUA_TNUMBER) fontSize = static_cast<int>(argInteger(L, 5));
  pushObject(L, felt::createEditBox(contextOf(L).ui, argFloat(L, 1), argFloat(L, 2), std::move(events),
                                    optText(L, 4, ""), fontSize, optText(L, 6, "")));
  return 1;
}

const Binding kKeyboardMethods[] = {
    {"clearFullStr", clearFullStr, "()", "Starts a new entry when the current one is complete."},
    {"checkFinish", checkFinish, "()", "Reports the digits and closes once the limit is reached."},
    {"removeSelf", removeSelf, "()", "Reports the digits with true and closes; once only."},
};
const Binding kKeyboardStatics[] = {
    {"create", create,
     "(limitedLenth?: integer, callback?: fun(numberStr: string, closing?: true), inputStr?: string): "
     "Keyboard",
     "The numeric keypad, not yet added to the scene graph."},
};
const Binding kKeyboardFunctions[] = {
    {"showKeyboard", showKeyboard,
     "(limitedLenth?: integer, callback?: fun(numberStr: string, closing?: true), inputStr?: string, root?: "
     "Node): Keyboard",
     "Opens the keypad in `root` or the running scene, above every other local z-order."},
    {"createEditBox", createEditBox,
     "(width: number, height: number, eventCallbackFuc?: fun(event: string, box: EditBox), bgPath?: string, "
     "fontSize?: integer, placeHolderWord?: string): EditBox",
     "An edit box with the client's defaults; events \"began\", \"ended\", \"return\", \"changed\"."},
};

}  // namespace

// The class takes its inherited methods from LayerColor, named here as its base; the two helper
// functions go to gt instead.
void publishUiKeyboard(lua_State* L) {
  registerType<Keyboard>(L, "Keyboard");
  publishClass(L, {"Keyboard", "LayerColor", kKeyboardMethods, kKeyboardStatics, ""});
  publishFunctions(L, "gt", kKeyboardFunctions);
}

}  // namespace felt::script
