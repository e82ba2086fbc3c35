// felt.Sprite, felt.Scale9Sprite, felt.LayerColor, felt.ClippingNode,
// felt.RenderTexture, felt.Label and felt.SkeletonAnimation: the engine's
// drawing nodes.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/widgets/clipping_node.h"
#include "engine/widgets/label.h"
#include "engine/widgets/layer_color.h"
#include "engine/widgets/render_texture.h"
#include "engine/widgets/scale9_sprite.h"
#include "engine/widgets/skeleton_animation.h"
#include "engine/widgets/sprite.h"
#include "platform/file_utils.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {
namespace {

// --- Sprite ----------------------------------------------------------------

int spriteCreate(lua_State* L) {
  // Nil and a missing argument both ask for an empty sprite. An empty string is not nil, so it is
  // treated as a path.
  if (isNoneOrNil(L, 1)) {
    pushObject(L, Sprite::create());
  } else {
    pushObject(L, Sprite::create(assetsOf(L), argText(L, 1)));
  }
  return 1;
}

// Statics have no object at index 1, so their arguments start at 1; the methods further down start
// at 2.
int spriteCreateWithSpriteFrameName(lua_State* L) {
  pushObject(L, Sprite::createWithSpriteFrameName(assetsOf(L), argText(L, 1)));
  return 1;
}

// The script already holds the frame, so neither the asset store nor a name lookup is involved,
// unlike the two creators above.
int spriteCreateWithSpriteFrame(lua_State* L) {
  pushObject(L, Sprite::createWithSpriteFrame(argObject<SpriteFrame, SpriteFrame>(L, 1)));
  return 1;
}

int spriteCreateWithTexture(lua_State* L) {
  pushObject(L, Sprite::createWithTexture(argObject<Texture, Texture>(L, 1)));
  return 1;
}

// A path or a texture.
int spriteSetTexture(lua_State* L) {
  Sprite& sprite = self<Sprite>(L, "setTexture");
  // lua_type tests the exact type, where lua_isstring would also accept a number. A number
  // therefore goes to the texture branch and is not taken for a path.
  if (lua_type(L, 2) == LUA_TSTRING) {
    // Only this branch can report failure, because it has to find and load an image.
    lua_pushboolean(L, sprite.setTexture(assetsOf(L), argText(L, 2)));
    return 1;
  }
  sprite.setTexture(argObject<Texture, Texture>(L, 2));
  // A texture in hand needs no loading, so the answer is a fixed true that keeps the return type
  // the same for both kinds of argument.
  lua_pushboolean(L, true);
  return 1;
}

// A frame or a frame name from the sprite-frame cache.
int spriteSetSpriteFrame(lua_State* L) {
  Sprite& sprite = self<Sprite>(L, "setSpriteFrame");
  // Both arms give a SpriteFramePtr, so the code below need not know which kind came in. The name
  // arm only searches the cache and can yield null.
  SpriteFramePtr frame = lua_type(L, 2) == LUA_TSTRING
                             ? assetsOf(L).spriteFrames().getSpriteFrame(argText(L, 2))
                             : argObject<SpriteFrame, SpriteFrame>(L, 2);
  // With an unknown name the sprite keeps the frame it had and the script gets false; a null frame
  // is not passed on.
  if (frame) sprite.setSpriteFrame(frame);
  lua_pushboolean(L, frame != nullptr);
  return 1;
}

int spriteGetSpriteFrame(lua_State* L) {
  pushObject(L, self<Sprite>(L, "getSpriteFrame").getSpriteFrame());
  return 1;
}

int spriteGetTexture(lua_State* L) {
  pushObject(L, self<Sprite>(L, "getTexture").getTexture());
  return 1;
}

int spriteSetBlendFunc(lua_State* L) {
  Sprite& sprite = self<Sprite>(L, "setBlendFunc");
  // The upper bound argEnum accepts for both factors. A factor added after this one needs a new
  // bound here and an entry in the table built by publishEngineSprites.
  const auto last = BlendFactor::OneMinusDstAlpha;
  // The braces make the two reads run left to right, so when both factors are bad the source is
  // the one reported.
  sprite.setBlendFunc({argEnum(L, 2, last, "BlendFactor"), argEnum(L, 3, last, "BlendFactor")});
  return 0;
}

// Returns two values, source first, in the order setBlendFunc takes them, so
// a:setBlendFunc(b:getBlendFunc()) copies the blending from one sprite to another.
int spriteGetBlendFunc(lua_State* L) {
  BlendFunc b = self<Sprite>(L, "getBlendFunc").getBlendFunc();
  lua_pushinteger(L, static_cast<lua_Integer>(b.src));
  lua_pushinteger(L, static_cast<lua_Integer>(b.dst));
  return 2;
}

int spriteIsFlippedX(lua_State* L) {
  lua_pushboolean(L, self<Sprite>(L, "isFlippedX").isFlippedX());
  return 1;
}
int spriteIsFlippedY(lua_State* L) {
  lua_pushboolean(L, self<Sprite>(L, "isFlippedY").isFlippedY());
  return 1;
}
int spriteSetFlippedX(lua_State* L) {
  self<Sprite>(L, "setFlippedX").setFlippedX(argBool(L, 2));
  return 0;
}
int spriteSetFlippedY(lua_State* L) {
  self<Sprite>(L, "setFlippedY").setFlippedY(argBool(L, 2));
  return 0;
}

int spriteGetGLProgramState(lua_State* L) {
  pushObject(L, self<Sprite>(L, "getGLProgramState").getGLProgramState());
  return 1;
}
int spriteSetGLProgramState(lua_State* L) {
  // optObject rather than argObject, as the signature allows nil. Since getGLProgramState may
  // return nil, its result can be handed straight back here.
  self<Sprite>(L, "setGLProgramState").setGLProgramState(optObject<GLProgramState, GLProgramState>(L, 2));
  return 0;
}

// These rows are called on a sprite with a colon; the creators sit in the separate statics table
// because they have no object yet. Signature and help text must be kept in step with the functions
// by hand.
const Binding kSpriteMethods[] = {
    {"setTexture", spriteSetTexture, "(image: string|Texture): boolean",
     "Shows an image file or a texture; the content size becomes the image's size."},
    {"setSpriteFrame", spriteSetSpriteFrame, "(frame: SpriteFrame|string): boolean",
     "Shows a frame, or the cached frame of that name; false when there is none."},
    {"getSpriteFrame", spriteGetSpriteFrame, "(): SpriteFrame?", "The frame shown."},
    {"getTexture", spriteGetTexture, "(): Texture?", "The texture shown."},
    {"setBlendFunc", spriteSetBlendFunc, "(src: integer, dst: integer)",
     "Blending factors (felt.BlendFactor) for drawing over what is below."},
    {"getBlendFunc", spriteGetBlendFunc, "(): integer, integer", "The source and destination factors."},
    {"isFlippedX", spriteIsFlippedX, "(): boolean", "Mirrored left to right."},
    {"isFlippedY", spriteIsFlippedY, "(): boolean", "Mirrored top to bottom."},
    {"setFlippedX", spriteSetFlippedX, "(flip: boolean)", "Mirrors left to right."},
    {"setFlippedY", spriteSetFlippedY, "(flip: boolean)", "Mirrors top to bottom."},
    {"getGLProgramState", spriteGetGLProgramState, "(): GLProgramState?", "The program it is drawn with."},
    {"setGLProgramState", spriteSetGLProgramState, "(state: GLProgramState?)",
     "Picks the program to draw with."},
};

// The question mark on each return type is part of the contract: a creator that gets a null
// pointer hands nil to the script and does not throw, so callers have to test the result.
const Binding kSpriteStatics[] = {
    {"create", spriteCreate, "(image?: string): Sprite?",
     "A sprite of an image file (nil when it cannot be loaded), or an empty one."},
    {"createWithSpriteFrameName", spriteCreateWithSpriteFrameName, "(name: string): Sprite?",
     "A sprite of a frame already in the sprite-frame cache; nil when absent."},
    {"createWithSpriteFrame", spriteCreateWithSpriteFrame, "(frame: SpriteFrame): Sprite?",
     "A sprite of a frame."},
    {"createWithTexture", spriteCreateWithTexture, "(texture: Texture): Sprite?",
     "A sprite of a whole texture."},
};

// --- Scale9Sprite ----------------------------------------------------------

Rect optRect(lua_State* L, int i) {
  // Lets the three creators below share one optional argument. Nil or nothing becomes a default
  // Rect; anything else must be a proper rect.
  return isNoneOrNil(L, i) ? Rect() : argRect(L, i);
}

int scale9Create(lua_State* L) {
  pushObject(L, Scale9Sprite::create(assetsOf(L), argText(L, 1), optRect(L, 2)));
  return 1;
}
int scale9CreateWithSpriteFrame(lua_State* L) {
  pushObject(L,
             Scale9Sprite::createWithSpriteFrame(argObject<SpriteFrame, SpriteFrame>(L, 1), optRect(L, 2)));
  return 1;
}
int scale9CreateWithSpriteFrameName(lua_State* L) {
  // Looks the name up itself and then uses the same creator as scale9CreateWithSpriteFrame, so a
  // cached frame and a frame in hand give sprites built alike.
  SpriteFramePtr frame = assetsOf(L).spriteFrames().getSpriteFrame(argText(L, 1));
  // The null test keeps createWithSpriteFrame from being handed a null frame. The insets are read
  // only when the frame exists, so an unknown name with a malformed rect gives nil and not an
  // argument error.
  pushObject(L, frame ? Scale9Sprite::createWithSpriteFrame(frame, optRect(L, 2)) : nullptr);
  return 1;
}
int scale9GetCapInsets(lua_State* L) {
  pushRect(L, self<Scale9Sprite>(L, "getCapInsets").getCapInsets());
  return 1;
}
int scale9SetCapInsets(lua_State* L) {
  // The rect is required here, though optional in the creators: leaving it out is not a way to
  // reset the insets.
  self<Scale9Sprite>(L, "setCapInsets").setCapInsets(argRect(L, 2));
  return 0;
}
int scale9GetPreferredSize(lua_State* L) {
  pushSize(L, self<Scale9Sprite>(L, "getPreferredSize").getPreferredSize());
  return 1;
}
int scale9SetPreferredSize(lua_State* L) {
  self<Scale9Sprite>(L, "setPreferredSize").setPreferredSize(argSize(L, 2));
  return 0;
}
int scale9GetOriginalSize(lua_State* L) {
  pushSize(L, self<Scale9Sprite>(L, "getOriginalSize").getOriginalSize());
  return 1;
}
int scale9GetSpriteFrame(lua_State* L) {
  pushObject(L, self<Scale9Sprite>(L, "getSpriteFrame").getSpriteFrame());
  return 1;
}
int scale9SetSpriteFrame(lua_State* L) {
  // Unlike Sprite's setSpriteFrame this takes only a frame object, not a name, and returns
  // nothing. Scripts holding a name must fetch the frame first.
  self<Scale9Sprite>(L, "setSpriteFrame").setSpriteFrame(argObject<SpriteFrame, SpriteFrame>(L, 2));
  return 0;
}

// Sizes go in and out as one Size value here, not as two numbers, so the result of getOriginalSize
// can be given directly to setPreferredSize to undo a stretch.
const Binding kScale9Methods[] = {
    {"getCapInsets", scale9GetCapInsets, "(): Rect", "The fixed border, in image pixels."},
    {"setCapInsets", scale9SetCapInsets, "(insets: Rect)", "Sets the fixed border."},
    {"getPreferredSize", scale9GetPreferredSize, "(): Size", "The size it is drawn at."},
    {"setPreferredSize", scale9SetPreferredSize, "(size: Size)", "Stretches it to a size."},
    {"getOriginalSize", scale9GetOriginalSize, "(): Size", "The image's own size."},
    {"getSpriteFrame", scale9GetSpriteFrame, "(): SpriteFrame?", "The frame it stretches."},
    {"setSpriteFrame", scale9SetSpriteFrame, "(frame: SpriteFrame)", "Stretches another frame."},
};

const Binding kScale9Statics[] = {
    {"create", scale9Create, "(image: string, capInsets?: Rect): Scale9Sprite?",
     "A nine-slice sprite of an image file; nil when it cannot be loaded."},
    {"createWithSpriteFrame", scale9CreateWithSpriteFrame,
     "(frame: SpriteFrame, capInsets?: Rect): Scale9Sprite?", "A nine-slice sprite of a frame."},
    {"createWithSpriteFrameName", scale9CreateWithSpriteFrameName,
     "(name: string, capInsets?: Rect): Scale9Sprite?",
     "A nine-slice sprite of a cached frame; nil when absent."},
};

// --- LayerColor ------------------------------------------------------------

int layerColorCreate(lua_State* L) {
  Color4B color = argColor4B(L, 1);
  // The width alone decides. With a nil width the window size is used and a height is ignored:
  // create(c, nil, 50) fills the window. With a width, both numbers are read, so create(c, 100,
  // 50) gives 100 by 50.
  Size size = isNoneOrNil(L, 2) ? directorOf(L).getWinSize() : Size(argFloat(L, 2), argFloat(L, 3));
  pushObject(L, LayerColor::create(color, size));
  return 1;
}

// Only a creator is listed. LayerColor adds no methods of its own to Lua, which is why
// publishEngineSprites passes an empty method list for it.
const Binding kLayerColorStatics[] = {
    {"create", layerColorCreate, "(color: Color4B, width?: number, height?: number): LayerColor",
     "A solid rectangle (the window's size when no size is given); the colour's alpha is its opacity."},
};

// --- ClippingNode ----------------------------------------------------------

int clipCreate(lua_State* L) {
  // A clipping node may start without a stencil and get one later through setStencil; nil is
  // accepted in both places.
  pushObject(L, ClippingNode::create(optObject<Node>(L, 1)));
  return 1;
}
int clipGetStencil(lua_State* L) {
  pushObject(L, self<ClippingNode>(L, "getStencil").getStencil());
  return 1;
}
int clipSetStencil(lua_State* L) {
  self<ClippingNode>(L, "setStencil").setStencil(optObject<Node>(L, 2));
  return 0;
}
int clipGetAlphaThreshold(lua_State* L) {
  lua_pushnumber(L, self<ClippingNode>(L, "getAlphaThreshold").getAlphaThreshold());
  return 1;
}
int clipSetAlphaThreshold(lua_State* L) {
  self<ClippingNode>(L, "setAlphaThreshold").setAlphaThreshold(argFloat(L, 2));
  return 0;
}
int clipIsInverted(lua_State* L) {
  lua_pushboolean(L, self<ClippingNode>(L, "isInverted").isInverted());
  return 1;
}
int clipSetInverted(lua_State* L) {
  self<ClippingNode>(L, "setInverted").setInverted(argBool(L, 2));
  return 0;
}

// The stencil is an ordinary Node, so getStencil can return nil when none is set and scripts must
// test it before use. Threshold and inversion are separate settings with their own getters.
const Binding kClipMethods[] = {
    {"getStencil", clipGetStencil, "(): Node?", "The node whose drawing decides what shows."},
    {"setStencil", clipSetStencil, "(stencil: Node?)", "Sets the stencil (nil: nothing is clipped)."},
    {"getAlphaThreshold", clipGetAlphaThreshold, "(): number",
     "The stencil alpha a pixel must exceed (0..1)."},
    {"setAlphaThreshold", clipSetAlphaThreshold, "(threshold: number)",
     "At 1 every drawn stencil pixel counts; lower values skip pixels this transparent."},
    {"isInverted", clipIsInverted, "(): boolean", "Shows children only outside the stencil."},
    {"setInverted", clipSetInverted, "(inverted: boolean)", "Inverts the clipping."},
};

const Binding kClipStatics[] = {
    {"create", clipCreate, "(stencil?: Node): ClippingNode",
     "A node showing its children only where the stencil draws."},
};

// --- RenderTexture ---------------------------------------------------------

int rtCreate(lua_State* L) {
  // The binding sets no size limit itself. A size that RenderTexture refuses comes back as a null
  // pointer and reaches the script as nil, so the result has to be tested.
  pushObject(L,
             RenderTexture::create(static_cast<int>(argInteger(L, 1)), static_cast<int>(argInteger(L, 2))));
  return 1;
}
int rtClear(lua_State* L) {
  self<RenderTexture>(L, "clear").clear(argColor4B(L, 2));
  return 0;
}
int rtDrawNode(lua_State* L) {
  RenderTexture& rt = self<RenderTexture>(L, "drawNode");
  // The result is dereferenced at once, so this relies on argObject throwing for anything that is
  // not a node. The node is passed by reference: drawing it neither hands over ownership nor needs
  // it to have a parent here.
  rt.drawNode(*argObject<Node>(L, 2));
  return 0;
}
int rtGetSprite(lua_State* L) {
  pushObject(L, self<RenderTexture>(L, "getSprite").getSprite());
  return 1;
}
int rtGetTexture(lua_State* L) {
  pushObject(L, self<RenderTexture>(L, "getTexture").getTexture());
  return 1;
}
// Only into the writable directory: the name may come from outside.
int rtSaveToFile(lua_State* L) {
  RenderTexture& rt = self<RenderTexture>(L, "saveToFile");
  // An empty path is how writableTarget says no. All file names from scripts must pass through it
  // before any folder or file is made.
  std::string path = writableTarget(L, argText(L, 2));
  // The empty test comes first so that a refused name creates no folder. For a target ending in
  // shots/a.png the folder made is the one ending in shots.
  bool folder =
      !path.empty() && contextOf(L).files.createDirectory(std::filesystem::path(path).parent_path().string());
  // Saving is tried only once the folder is there. Refusal, a failed folder and a failed save all
  // give the same false, with no way to tell them apart from the script.
  lua_pushboolean(L, folder && rt.saveToFile(path));
  return 1;
}

const Binding kRtMethods[] = {
    {"clear", rtClear, "(color: Color4B)", "Fills the image with a colour."},
    {"drawNode", rtDrawNode, "(node: Node)",
     "Draws a node and its subtree into the image, placed by its own transform from the lower-left corner."},
    {"getSprite", rtGetSprite, "(): Sprite", "The sprite showing the image."},
    {"getTexture", rtGetTexture, "(): Texture", "The image."},
    {"saveToFile", rtSaveToFile, "(path: string): boolean",
     "Saves the image as PNG under the writable directory (folders made); false when refused or failed."},
};

const Binding kRtStatics[] = {
    {"create", rtCreate, "(width: integer, height: integer): RenderTexture?",
     "An off-screen image of that pixel size; nil for a size that cannot be allocated."},
};

// --- Label -----------------------------------------------------------------

constexpr TextHAlignment kLastH = TextHAlignment::RIGHT;
// With kLastH, the upper bounds for the alignment arguments in every label function below. They
// must follow if an enumerator is added at the end, or the new value would be refused.
constexpr TextVAlignment kLastV = TextVAlignment::BOTTOM;

// Every argument is optional, and nil skips one: create("Hi", 24, nil, 1) gives size 24, no fixed
// box, centred lines and top alignment. With no arguments it is an empty label at size 18.
int labelCreate(lua_State* L) {
  // An absent box becomes a default Size. It is read before the other arguments, so a malformed
  // box is reported ahead of a bad alignment.
  Size dims = isNoneOrNil(L, 3) ? Size() : argSize(L, 3);
  pushObject(L, Label::create(assetsOf(L), optText(L, 1, ""), static_cast<int>(optInteger(L, 2, 18)), dims,
                              optEnum(L, 4, TextHAlignment::LEFT, kLastH, "TextHAlignment"),
                              optEnum(L, 5, TextVAlignment::TOP, kLastV, "TextVAlignment")));
  return 1;
}
// The text is required here, and the font name at index 2 pushes the rest up by one against
// labelCreate: size 3, box 4, alignments 5 and 6. Defaults are the same in both and must be
// changed together.
int labelCreateWithSystemFont(lua_State* L) {
  Size dims = isNoneOrNil(L, 4) ? Size() : argSize(L, 4);
  pushObject(L, Label::createWithSystemFont(assetsOf(L), argText(L, 1), optText(L, 2, ""),
                                            static_cast<int>(optInteger(L, 3, 18)), dims,
                                            optEnum(L, 5, TextHAlignment::LEFT, kLastH, "TextHAlignment"),
                                            optEnum(L, 6, TextVAlignment::TOP, kLastV, "TextVAlignment")));
  return 1;
}

int labelGetString(lua_State* L) {
  const std::string& s = self<Label>(L, "getString").getString();
  // The length is passed along so that text with zero bytes comes back whole; lua_pushstring would
  // stop at the first one. Lua makes its own copy, so the reference to the label's text is not
  // needed afterwards.
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}
int labelSetString(lua_State* L) {
  self<Label>(L, "setString").setString(argText(L, 2));
  return 0;
}
int labelGetSystemFontSize(lua_State* L) {
  lua_pushinteger(L, self<Label>(L, "getSystemFontSize").getSystemFontSize());
  return 1;
}
int labelSetSystemFontSize(lua_State* L) {
  self<Label>(L, "setSystemFontSize").setSystemFontSize(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int labelGetSystemFontName(lua_State* L) {
  // Lua copies the characters during the call, so c_str() only has to stay valid until the end of
  // this statement.
  lua_pushstring(L, self<Label>(L, "getSystemFontName").getSystemFontName().c_str());
  return 1;
}
int labelSetSystemFontName(lua_State* L) {
  self<Label>(L, "setSystemFontName").setSystemFontName(argText(L, 2));
  return 0;
}
int labelGetDimensions(lua_State* L) {
  pushSize(L, self<Label>(L, "getDimensions").getDimensions());
  return 1;
}
int labelSetDimensions(lua_State* L) {
  // Takes two numbers while getDimensions returns one Size, so the getter's result cannot be
  // passed straight in; scripts have to take the size apart.
  self<Label>(L, "setDimensions").setDimensions(argFloat(L, 2), argFloat(L, 3));
  return 0;
}
int labelGetWidth(lua_State* L) {
  lua_pushnumber(L, self<Label>(L, "getWidth").getWidth());
  return 1;
}
int labelSetWidth(lua_State* L) {
  self<Label>(L, "setWidth").setWidth(argFloat(L, 2));
  return 0;
}
int labelGetHeight(lua_State* L) {
  lua_pushnumber(L, self<Label>(L, "getHeight").getHeight());
  return 1;
}
int labelSetHeight(lua_State* L) {
  self<Label>(L, "setHeight").setHeight(argFloat(L, 2));
  return 0;
}
int labelSetMaxLineWidth(lua_State* L) {
  // Goes to a setter of its own, separate from setWidth, and no matching getter is bound.
  self<Label>(L, "setMaxLineWidth").setMaxLineWidth(argFloat(L, 2));
  return 0;
}
int labelGetLineSpacing(lua_State* L) {
  lua_pushnumber(L, self<Label>(L, "getLineSpacing").getLineSpacing());
  return 1;
}
int labelSetLineSpacing(lua_State* L) {
  self<Label>(L, "setLineSpacing").setLineSpacing(argFloat(L, 2));
  return 0;
}
int labelGetHorizontalAlignment(lua_State* L) {
  // The enum goes out as a plain integer, the same numbering as felt.TextHAlignment, so scripts
  // can compare it with those names or pass it back to the setter.
  lua_pushinteger(
      L, static_cast<lua_Integer>(self<Label>(L, "getHorizontalAlignment").getHorizontalAlignment()));
  return 1;
}
int labelSetHorizontalAlignment(lua_State* L) {
  self<Label>(L, "setHorizontalAlignment").setHorizontalAlignment(argEnum(L, 2, kLastH, "TextHAlignment"));
  return 0;
}
int labelGetVerticalAlignment(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(self<Label>(L, "getVerticalAlignment").getVerticalAlignment()));
  return 1;
}
int labelSetVerticalAlignment(lua_State* L) {
  // Uses the vertical bound and name. The two alignments are both integers in Lua, so a horizontal
  // constant given here by mistake is accepted as the vertical one with the same number.
  self<Label>(L, "setVerticalAlignment").setVerticalAlignment(argEnum(L, 2, kLastV, "TextVAlignment"));
  return 0;
}
// The label is fetched first because its present state supplies a default below.
int labelSetAlignment(lua_State* L) {
  Label& label = self<Label>(L, "setAlignment");
  // A missing second argument means keep the vertical alignment, not go back to TOP as in the
  // creators. On a bottom-aligned label, setAlignment(1) centres the lines and leaves them at the
  // bottom.
  label.setAlignment(argEnum(L, 2, kLastH, "TextHAlignment"),
                     optEnum(L, 3, label.getVerticalAlignment(), kLastV, "TextVAlignment"));
  return 0;
}
int labelGetTextColor(lua_State* L) {
  pushColor4B(L, self<Label>(L, "getTextColor").getTextColor());
  return 1;
}
int labelSetTextColor(lua_State* L) {
  self<Label>(L, "setTextColor").setTextColor(argColor4B(L, 2));
  return 0;
}
int labelEnableOutline(lua_State* L) {
  // The colour is required. A missing size is passed on as -1, which keeps it distinct from an
  // explicit 0; how wide the outline then is, Label decides.
  self<Label>(L, "enableOutline").enableOutline(argColor4B(L, 2), static_cast<int>(optInteger(L, 3, -1)));
  return 0;
}
int labelEnableShadow(lua_State* L) {
  Label& label = self<Label>(L, "enableShadow");
  // Each argument falls back on its own: enableShadow(nil, nil, 3) draws opaque black at offset
  // 2,-2 with blur 3. These defaults are repeated in the help text of kLabelMethods, so change
  // both.
  Color4B color = isNoneOrNil(L, 2) ? Color4B{0, 0, 0, 255} : argColor4B(L, 2);
  // A Size serves as an offset here, so negative parts are meaningful and are not refused.
  Size offset = isNoneOrNil(L, 3) ? Size(2, -2) : argSize(L, 3);
  label.enableShadow(color, offset, static_cast<int>(optInteger(L, 4, 0)));
  return 0;
}
int labelDisableEffect(lua_State* L) {
  // Takes no argument, so scripts cannot drop only the outline or only the shadow; to keep one,
  // they must enable it again afterwards.
  self<Label>(L, "disableEffect").disableEffect();
  return 0;
}
int labelIsOutlineEnabled(lua_State* L) {
  lua_pushboolean(L, self<Label>(L, "isOutlineEnabled").isOutlineEnabled());
  return 1;
}
int labelGetOutlineSize(lua_State* L) {
  lua_pushinteger(L, self<Label>(L, "getOutlineSize").getOutlineSize());
  return 1;
}
int labelGetOutlineColor(lua_State* L) {
  pushColor4B(L, self<Label>(L, "getOutlineColor").getOutlineColor());
  return 1;
}
int labelIsShadowEnabled(lua_State* L) {
  lua_pushboolean(L, self<Label>(L, "isShadowEnabled").isShadowEnabled());
  return 1;
}
int labelGetShadowColor(lua_State* L) {
  pushColor4B(L, self<Label>(L, "getShadowColor").getShadowColor());
  return 1;
}
int labelGetShadowOffset(lua_State* L) {
  pushSize(L, self<Label>(L, "getShadowOffset").getShadowOffset());
  return 1;
}
int labelGetShadowBlurRadius(lua_State* L) {
  lua_pushinteger(L, self<Label>(L, "getShadowBlurRadius").getShadowBlurRadius());
  return 1;
}
int labelGetStringNumLines(lua_State* L) {
  // The count is taken after wrapping, so it can change with the width and font size as well as
  // with the text.
  lua_pushinteger(L, self<Label>(L, "getStringNumLines").getStringNumLines());
  return 1;
}

// Getters and setters are paired by name, but a few settings break the pattern: the outline and
// shadow are set by the enable calls and read one property at a time, and setAlignment covers two
// getters.
const Binding kLabelMethods[] = {
    {"getString", labelGetString, "(): string", "The text."},
    {"setString", labelSetString, "(text: string)", "Replaces the text; the size follows."},
    {"getSystemFontSize", labelGetSystemFontSize, "(): integer", "The font size in points."},
    {"setSystemFontSize", labelSetSystemFontSize, "(size: integer)", "Sets the font size."},
    {"getSystemFontName", labelGetSystemFontName, "(): string",
     "The font name given (the default face serves all)."},
    {"setSystemFontName", labelSetSystemFontName, "(name: string)", "Keeps a font name."},
    {"getDimensions", labelGetDimensions, "(): Size", "The fixed box; zeros when the text sizes itself."},
    {"setDimensions", labelSetDimensions, "(width: number, height: number)",
     "Fixes the box; a width alone wraps the text and the height follows it."},
    {"getWidth", labelGetWidth, "(): number", "The fixed width (0: none)."},
    {"setWidth", labelSetWidth, "(width: number)", "Wraps at this width."},
    {"getHeight", labelGetHeight, "(): number", "The fixed height (0: none)."},
    {"setHeight", labelSetHeight, "(height: number)", "Fixes the height."},
    {"setMaxLineWidth", labelSetMaxLineWidth, "(width: number)", "Wraps at this width."},
    {"getLineSpacing", labelGetLineSpacing, "(): number", "Extra space between lines."},
    {"setLineSpacing", labelSetLineSpacing, "(spacing: number)", "Sets the extra space between lines."},
    {"getHorizontalAlignment", labelGetHorizontalAlignment, "(): integer",
     "felt.TextHAlignment of the lines."},
    {"setHorizontalAlignment", labelSetHorizontalAlignment, "(align: integer)",
     "Aligns the lines (felt.TextHAlignment)."},
    {"getVerticalAlignment", labelGetVerticalAlignment, "(): integer", "felt.TextVAlignment in a fixed box."},
    {"setVerticalAlignment", labelSetVerticalAlignment, "(align: integer)",
     "Aligns in a fixed box (felt.TextVAlignment)."},
    {"setAlignment", labelSetAlignment, "(h: integer, v?: integer)", "Sets both alignments."},
    {"getTextColor", labelGetTextColor, "(): Color4B", "The glyphs' colour."},
    {"setTextColor", labelSetTextColor, "(color: Color4B)", "Colours the glyphs."},
    {"enableOutline", labelEnableOutline, "(color: Color4B, size?: integer)",
     "Draws an outline of `size` pixels around every glyph; the label grows by it."},
    {"enableShadow", labelEnableShadow, "(color?: Color4B, offset?: Size, blur?: integer)",
     "Draws a drop shadow (black, offset 2,-2 by default)."},
    {"disableEffect", labelDisableEffect, "()", "Removes outline and shadow."},
    {"isOutlineEnabled", labelIsOutlineEnabled, "(): boolean", "An outline is drawn."},
    {"getOutlineSize", labelGetOutlineSize, "(): integer", "The outline's width in pixels."},
    {"getOutlineColor", labelGetOutlineColor, "(): Color4B", "The outline's colour."},
    {"isShadowEnabled", labelIsShadowEnabled, "(): boolean", "A shadow is drawn."},
    {"getShadowColor", labelGetShadowColor, "(): Color4B", "The shadow's colour."},
    {"getShadowOffset", labelGetShadowOffset, "(): Size", "The shadow's offset."},
    {"getShadowBlurRadius", labelGetShadowBlurRadius, "(): integer", "The shadow's blur radius."},
    {"getStringNumLines", labelGetStringNumLines, "(): integer", "Lines after wrapping."},
};

// The two signatures differ in order, not just in length: fontSize is second in one and third in
// the other. Moving a call between them means inserting or removing the font argument.
const Binding kLabelStatics[] = {
    {"create", labelCreate,
     "(text?: string, fontSize?: integer, dimensions?: Size, hAlign?: integer, vAlign?: integer): Label",
     "A text in the default face (18 points unless given)."},
    {"createWithSystemFont", labelCreateWithSystemFont,
     "(text: string, font?: string, fontSize?: integer, dimensions?: Size, hAlign?: integer, vAlign?: "
     "integer): Label",
     "The same; the font name is kept, the default face draws it."},
};

// --- SkeletonAnimation -----------------------------------------------------

int skelCreate(lua_State* L) {
  // The data file and the atlas are both required; only the scale has a default, 1, which leaves
  // the size as it is. A failed load gives a null pointer and so nil in Lua.
  pushObject(
      L, SkeletonAnimation::createWithJsonFile(assetsOf(L), argText(L, 1), argText(L, 2), optFloat(L, 3, 1)));
  return 1;
}
int skelSetAnimation(lua_State* L) {
  SkeletonAnimation& skel = self<SkeletonAnimation>(L, "setAnimation");
  // The loop flag is required, so a script has to say whether the animation repeats. An unknown
  // name or track is reported by false, not by an error, and the script must check it.
  lua_pushboolean(L, skel.setAnimation(static_cast<int>(argInteger(L, 2)), argText(L, 3), argBool(L, 4)));
  return 1;
}
int skelClearTracks(lua_State* L) {
  self<SkeletonAnimation>(L, "clearTracks").clearTracks();
  return 0;
}
int skelGetCurrentAnimationName(lua_State* L) {
  // No animation gives an empty string, not nil. An empty string counts as true in Lua, so scripts
  // must compare with "" or call isPlaying.
  lua_pushstring(L, self<SkeletonAnimation>(L, "getCurrentAnimationName").getCurrentAnimationName().c_str());
  return 1;
}
int skelIsLooping(lua_State* L) {
  lua_pushboolean(L, self<SkeletonAnimation>(L, "isLooping").isLooping());
  return 1;
}
int skelIsPlaying(lua_State* L) {
  lua_pushboolean(L, self<SkeletonAnimation>(L, "isPlaying").isPlaying());
  return 1;
}
int skelGetAnimationDuration(lua_State* L) {
  // An unknown name gives a negative number and not nil, so check the sign before using the result
  // as a timer delay: argSeconds refuses negative values.
  lua_pushnumber(L, self<SkeletonAnimation>(L, "getAnimationDuration").getAnimationDuration(argText(L, 2)));
  return 1;
}
int skelGetAnimationNames(lua_State* L) {
  std::vector<std::string> names = self<SkeletonAnimation>(L, "getAnimationNames").getAnimationNames();
  // The table is sized for the whole list up front, so filling it needs no regrowth.
  lua_createtable(L, static_cast<int>(names.size()), 0);
  for (std::size_t i = 0; i < names.size(); ++i) {
    lua_pushstring(L, names[i].c_str());
    // Lua arrays start at 1, hence i + 1: the names idle and walk become t[1] and t[2]. The table
    // is at -2 because the string lies above it; lua_rawseti pops the string, which leaves the
    // table on top for the next round and for the return.
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}
int skelSetCompleteListener(lua_State* L) {
  SkeletonAnimation& skel = self<SkeletonAnimation>(L, "setCompleteListener");
  // Nil and a missing argument both come back as an empty optional, which is the way to remove a
  // listener.
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    skel.setCompleteListener(nullptr);
    return 0;
  }
  // The function is copied out of the local optional into the lambda. The listener is called after
  // this function has returned, so a captured reference to fn would dangle. The script receives
  // track, name and loop count in that order.
  skel.setCompleteListener(
      [fn = *fn](int track, const std::string& name, int loops) { fn(track, name, loops); });
  return 0;
}

// Failures are told by value in this class: false from setAnimation, "" from
// getCurrentAnimationName and -1 from getAnimationDuration. Keep these as they are, since scripts
// test for them.
const Binding kSkelMethods[] = {
    {"setAnimation", skelSetAnimation, "(track: integer, name: string, loop: boolean): boolean",
     "Plays an animation from its start on track 0; false for an unknown name or track."},
    {"clearTracks", skelClearTracks, "()", "Stops and returns to the setup pose."},
    {"getCurrentAnimationName", skelGetCurrentAnimationName, "(): string",
     "The animation playing (\"\" for none)."},
    {"isLooping", skelIsLooping, "(): boolean", "The animation starts over at its end."},
    {"isPlaying", skelIsPlaying, "(): boolean", "An animation is running."},
    {"getAnimationDuration", skelGetAnimationDuration, "(name: string): number",
     "Seconds; -1 for an unknown name."},
    {"getAnimationNames", skelGetAnimationNames, "(): string[]", "Every animation of the data file, sorted."},
    {"setCompleteListener", skelSetCompleteListener,
     "(handler?: fun(track: integer, name: string, loops: integer))",
     "Called at each end of a pass; nil removes it."},
};

const Binding kSkelStatics[] = {
    {"createWithJsonFile", skelCreate, "(json: string, atlas: string, scale?: number): SkeletonAnimation?",
     "A skeletal animation from its data file and atlas; nil (and one log line) when either is bad."},
};

}  // namespace

// Publishes the seven classes first, then ties each C++ type to its class by name, then adds the
// constants. A new node class needs both a publishClass and a registerType line with the same
// name.
void publishEngineSprites(lua_State* L) {
  publishClass(L, {"Sprite", "Node", kSpriteMethods, kSpriteStatics});
  publishClass(L, {"Scale9Sprite", "Node", kScale9Methods, kScale9Statics});
  // The empty braces fill the method slot so that the statics land in the fourth place.
  publishClass(L, {"LayerColor", "Node", {}, kLayerColorStatics});
  publishClass(L, {"ClippingNode", "Node", kClipMethods, kClipStatics});
  publishClass(L, {"RenderTexture", "Node", kRtMethods, kRtStatics});
  publishClass(L, {"Label", "Node", kLabelMethods, kLabelStatics});
  publishClass(L, {"SkeletonAnimation", "Node", kSkelMethods, kSkelStatics});
  registerType<Sprite>(L, "Sprite");
  registerType<Scale9Sprite>(L, "Scale9Sprite");
  registerType<LayerColor>(L, "LayerColor");
  registerType<ClippingNode>(L, "ClippingNode");
  registerType<RenderTexture>(L, "RenderTexture");
  registerType<Label>(L, "Label");
  registerType<SkeletonAnimation>(L, "SkeletonAnimation");

  // The numbers are taken from the C++ enum, so reordering it cannot put the script names out of
  // step. These are the values getBlendFunc returns and setBlendFunc checks.
  Value blend = Value::table();
  blend.set("ZERO", static_cast<int>(BlendFactor::Zero));
  blend.set("ONE", static_cast<int>(BlendFactor::One));
  blend.set("SRC_ALPHA", static_cast<int>(BlendFactor::SrcAlpha));
  blend.set("ONE_MINUS_SRC_ALPHA", static_cast<int>(BlendFactor::OneMinusSrcAlpha));
  blend.set("DST_ALPHA", static_cast<int>(BlendFactor::DstAlpha));
  blend.set("ONE_MINUS_DST_ALPHA", static_cast<int>(BlendFactor::OneMinusDstAlpha));
  publishValue(L, "felt", "BlendFactor", blend, "Blending factors for Sprite:setBlendFunc.");
  Value h = Value::table();
  // Unlike the blend factors these numbers are written by hand, so they must be kept equal to the
  // TextHAlignment enumerators. RIGHT is the largest and has to match kLastH, or argEnum would
  // refuse it.
  h.set("LEFT", 0), h.set("CENTER", 1), h.set("RIGHT", 2);
  publishValue(L, "felt", "TextHAlignment", h, "Horizontal text alignment.");
  Value v = Value::table();
  // Also written by hand. The order runs from top to bottom, and BOTTOM has to match kLastV.
  // CENTER is 1 in both tables, so it works for either alignment.
  v.set("TOP", 0), v.set("CENTER", 1), v.set("BOTTOM", 2);
  publishValue(L, "felt", "TextVAlignment", v, "Vertical text alignment.");
}

}  // namespace felt::script
