// The layer stack and scene-graph helpers of gt.

#include <optional>

#include "core/global_state.h"
#include "engine/scene.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/script_context.h"
#include "script/script_host.h"
#include "ui/effects.h"
#include "ui/labels.h"
#include "ui/layouts.h"
#include "ui/node_queries.h"
#include "ui/scene_helpers.h"
#include "ui/ui_context.h"

namespace felt::script {

namespace {

// Turns a borrowed pointer into a shared handle for Lua, and a null pointer into an explicit nil,
// so the caller can return one value in both cases.
template <class T>
void pushNode(lua_State* L, T* node) {
  if (!node) {
    lua_pushnil(L);
    return;
  }
  pushObject(L, node->shared_from_this());
}

// A boolean argument, or nothing when the value there is not a boolean.
std::optional<bool> optExactBool(lua_State* L, int i) {
  if (lua_type(L, i) != LUA_TBOOLEAN) return std::nullopt;
  return lua_toboolean(L, i) != 0;
}

// Raw Lua (no C++ frames): calls layer:destroy() when the layer has one.
int callDestroy(lua_State* L) {
  // The lookup follows metatables, so a destroy inherited from the layer's class is found too.
  // Whatever lua_getfield leaves on the stack is dropped when the function returns 0.
  if (lua_getfield(L, 1, "destroy") == LUA_TFUNCTION) {
    lua_pushvalue(L, 1);
    lua_call(L, 1, 0);
  }
  return 0;
}

int pushLayer(lua_State* L) {
  const Node::Ptr layer = argObject<Node>(L, 1);
  const bool visible = argBool(L, 2);
  const Node::Ptr root = optObject<Node>(L, 3);
  const int zorder = static_cast<int>(optInteger(L, 4, 1));
  // A copy of the argument is pushed for LuaRef::fromTop. The reference is to the Lua value
  // itself, since destroy is looked up on that value and not on the C++ Node.
  lua_pushvalue(L, 1);
  LuaRef handle = LuaRef::fromTop(L);
  // The callback keeps the reference but not L: it runs later, when the Lua thread that called
  // pushLayer may be gone, so it asks the host for a state.
  contextOf(L).ui.layersStack.pushLayer(layer, visible, root.get(), zorder, [handle] {
    ScriptHost* host = handle.host();
    // Without a host there is no state to call into, so destroy is skipped.
    if (!host) return;
    lua_State* S = host->state();
    lua_pushcfunction(S, callDestroy);
    handle.push(S);
    // One argument, the layer, and no results. The call is protected because destroy is script
    // code that runs beneath the C++ frames of the layer stack.
    host->protectedCall(1, 0);
  });
  return 0;
}

int popLayer(lua_State* L) {
  contextOf(L).ui.layersStack.popLayer();
  return 0;
}

int createCSNode(lua_State* L) {
  pushObject(L, felt::createCSNode(contextOf(L).ui, argText(L, 1), argBool(L, 2)));
  return 1;
}

int createCSAnimation(lua_State* L) {
  const CSLayout layout = felt::createCSAnimation(contextOf(L).ui, argText(L, 1), argBool(L, 2));
  // The root is pushed before the timeline, and the return count of 2 must match; a script that
  // wants just the node can ignore the second result.
  pushObject(L, layout.root);
  pushObject(L, layout.timeline);
  return 2;
}

int seekNodeByName(lua_State* L) {
  const Node::Ptr root = optObject<Node>(L, 1);
  // A nil root or name ends the search at once with no result. With both present, a name that is
  // not found gives nil through pushNode.
  if (!root || isNoneOrNil(L, 2)) return 0;
  pushNode(L, felt::seekNodeByName(root.get(), argText(L, 2)));
  return 1;
}

int setGlobalZOrders(lua_State* L) {
  const Node::Ptr node = optObject<Node>(L, 1);
  // Nil is accepted quietly, so the result of seekNodeByName can be passed on without a test.
  if (!node || isNoneOrNil(L, 2)) return 0;
  felt::setGlobalZOrders(node.get(), argFloat(L, 2));
  return 0;
}

int getWorldPos(lua_State* L) {
  // The node is mandatory here, and the reference comes from a temporary shared pointer that lives
  // until the statement ends.
  pushVec2(L, felt::getWorldPos(*argObject<Node>(L, 1)));
  return 1;
}

int isDisplayVisible(lua_State* L) {
  // A nil node is not rejected but passed on as a null pointer, so felt::isDisplayVisible decides
  // the answer for it.
  lua_pushboolean(L, felt::isDisplayVisible(optObject<Node>(L, 1).get()));
  return 1;
}

int createTTFLabel(lua_State* L) {
  pushObject(L, felt::createTTFLabel(contextOf(L).assets, optText(L, 1, ""),
                                     static_cast<int>(optInteger(L, 2, 18))));
  return 1;
}

int setTTFLabelStroke(lua_State* L) {
  const auto label = optObject<Label>(L, 1);
  if (!label) return 0;
  // The near-black default is used for a nil or missing colour; any other value must pass
  // argColor4B. A stroke size left out becomes 1.
  const Color4B color = isNoneOrNil(L, 2) ? Color4B(27, 27, 27, 255) : argColor4B(L, 2);
  felt::setTTFLabelStroke(label.get(), color, static_cast<int>(optInteger(L, 3, 1)));
  return 0;
}

int setTTFLabelShadow(lua_State* L) {
  const auto label = optObject<Label>(L, 1);
  // The nil test comes before colour and offset are read. Once there is a label, neither of them
  // has a default, unlike the colour in setTTFLabelStroke.
  if (!label) return 0;
  felt::setTTFLabelShadow(label.get(), argColor4B(L, 2), argSize(L, 3));
  return 0;
}

int createShaderState(lua_State* L) {
  pushObject(L, felt::createShaderState(contextOf(L).assets, argText(L, 1)));
  return 1;
}

int getMaskClipSprite(lua_State* L) {
  pushObject(L, felt::getMaskClipSprite(contextOf(L).assets, argText(L, 1), argBool(L, 2), argBool(L, 3)));
  return 1;
}

int createTraverseLightSprite(lua_State* L) {
  // Both sprites are mandatory and passed as shared pointers. The new node is just returned, so
  // the script has to add it to a parent.
  pushObject(L, felt::createTraverseLightSprite(argObject<Sprite>(L, 1), argObject<Sprite>(L, 2)));
  return 1;
}

int addClipingNode(lua_State* L) {
  // The parent is borrowed for the call as a raw pointer, while stencil and content are handed
  // over as shared pointers.
  felt::addClipingNode(argObject<Node>(L, 1).get(), argObject<Node>(L, 2), argObject<Node>(L, 3));
  return 0;
}

int createTableView(lua_State* L) {
  pushObject(L, felt::createTableView(argSize(L, 1), argFloat(L, 2), argFloat(L, 3)));
  return 1;
}

int addSkeletonAnimation(lua_State* L) {
  std::function<void()> done;
  // With no callback, done stays empty and the animation is still created.
  if (std::optional<LuaFunction> callback = optFunction(L, 7)) done = [fn = *callback] { fn(); };
  // The two flags stay three-valued: true, false, or empty when the argument is not a boolean,
  // which leaves the default to felt::addSkeletonAnimation. The parent may be null, and a missing
  // delay is 0.
  pushObject(L, felt::addSkeletonAnimation(contextOf(L).ui, argText(L, 1), argText(L, 2), argText(L, 3),
                                           optObject<Node>(L, 4).get(), optExactBool(L, 5),
                                           optExactBool(L, 6), std::move(done), optFloat(L, 8, 0)));
  return 1;
}

int getFrameSize(lua_State* L) {
  pushSize(L, felt::getFrameSize(contextOf(L).ui));
  return 1;
}

// These are plain functions of gt without a receiver, so the first parameter in a signature is
// stack index 1. A parameter inserted in the middle shifts the indices in its binding.
const Binding kSceneFunctions[] = {
    {"pushLayer", pushLayer, "(layer: Node, visible?: boolean, rootLayer?: Node, zorder?: integer)",
     "Hides the top layer unless `visible`, then adds `layer` to rootLayer or the running scene."},
    {"popLayer", popLayer, "()",
     "Detaches the top layer with clean-up, calls its destroy() and shows the new top."},
    {"createCSNode", createCSNode, "(csbFileName: string, isScale?: boolean): Node?",
     "The root of a layout file; with isScale it takes gt.scaleFactor."},
    {"createCSAnimation", createCSAnimation,
     "(csbFileName: string, isScale?: boolean): Node?, ActionTimeline?",
     "The layout's root and its timeline, already running on the root."},
    {"seekNodeByName", seekNodeByName, "(rootNode: Node?, name: string?): Node?",
     "The first node of that name in pre-order, the root first."},
    {"setGlobalZOrders", setGlobalZOrders, "(node: Node?, index: number)",
     "Gives every descendant (not the node) that global z-order."},
    {"getWorldPos", getWorldPos, "(node: Node): {x: number, y: number}",
     "The anchor's position in scene space, ignoring scale and rotation."},
    {"isDisplayVisible", isDisplayVisible, "(node: Node?): boolean",
     "False when the node or an ancestor is hidden."},
    {"createTTFLabel", createTTFLabel, "(text?: string, fontSize?: integer, font?: string): Label",
     "A left-aligned label in the default face (18 points); the font is ignored."},
    {"setTTFLabelStroke", setTTFLabelStroke, "(label: Label?, color?: Color4B, size?: integer)",
     "An outline, dark grey and 1 pixel by default."},
    {"setTTFLabelShadow", setTTFLabelShadow, "(label: Label?, color: Color4B, offset: Size)",
     "A drop shadow without blur."},
    {"createShaderState", createShaderState, "(shaderName: string): GLProgramState?",
     "The program state of shader/<name>.vsh and .fsh, cached by name."},
    {"getMaskClipSprite", getMaskClipSprite,
     "(sprFrameName: string, isCircle: boolean, frameAdapt: boolean): Sprite?",
     "The sprite frame cut to the round or square icon mask."},
    {"createTraverseLightSprite", createTraverseLightSprite,
     "(targetSpr: Sprite, lightSpr: Sprite): ClippingNode",
     "A light sweeping across the target's shape for ever; not attached."},
    {"addClipingNode", addClipingNode, "(parent: Node, stencil: Node, content: Node)",
     "Puts `content` in a new clipping node cut by `stencil`, centred on `parent`."},
    {"createTableView", createTableView, "(contentSize: Size, x: number, y: number): TableView",
     "A vertical table view filled from the top; install its data source, then reload."},
    {"addSkeletonAnimation", addSkeletonAnimation,
     "(jsonPath: string, atlasPath: string, actionName: string, parentNode: Node, isLoop?: boolean, "
     "completeRemoveSelf?: boolean, completeCallback?: function, nDelayTime?: number): SkeletonAnimation?",
     "Plays the animation at winCenter; a non-looping one with completeRemoveSelf removes itself, then calls "
     "back."},
    {"getFrameSize", getFrameSize, "(): Size", "The window's frame size in pixels."},
};

}  // namespace

// Publishes no class of its own: the node types handed out above are not registered here.
void publishUiScene(lua_State* L) {
  publishFunctions(L, "gt", kSceneFunctions);
}

}  // namespace felt::script
