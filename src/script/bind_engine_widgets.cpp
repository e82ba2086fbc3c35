// felt.Widget, felt.Button, felt.ImageView, felt.Text, felt.TextBMFont,
// felt.LoadingBar, felt.Layout and felt.ScrollView: the touchable controls.
#include <string>

#include "engine/widgets/button.h"
#include "engine/widgets/image_view.h"
#include "engine/widgets/layout.h"
#include "engine/widgets/loading_bar.h"
#include "engine/widgets/scroll_view.h"
#include "engine/widgets/text.h"
#include "engine/widgets/text_bmfont.h"
#include "engine/widgets/widget.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {
namespace {

// Upper bound optResType hands to optEnum. The felt.TextureResType table in publishEngineWidgets
// lists LOCAL 0 and PLIST 1 by hand, so an enumerator added after PLIST means changing this
// constant and that table together.
constexpr TextureResType kLastRes = TextureResType::PLIST;

// Reads the optional image source, LOCAL when the script leaves it out. The index varies with the
// caller: 2 in imageCreate, 3 in the single-image loaders, 4 in buttonCreate and 5 in
// buttonLoadTextures.
TextureResType optResType(lua_State* L, int i) {
  return optEnum(L, i, TextureResType::LOCAL, kLastRes, "TextureResType");
}

// Passes the length along with the bytes, so a zero byte inside the string does not cut it short
// as lua_pushstring would.
void pushText(lua_State* L, const std::string& s) {
  lua_pushlstring(L, s.data(), s.size());
}

// --- Widget ----------------------------------------------------------------

int widgetCreate(lua_State* L) {
  // A static has no receiver, so script arguments to the create functions start at index 1. The
  // returned count tells Lua how many values on top of the stack are results, here the one pushed
  // object.
  pushObject(L, Widget::create());
  return 1;
}
int widgetSetTouchEnabled(lua_State* L) {
  // The pattern of the methods below: the receiver sits at index 1 and the first script argument
  // at 2. C++17 sequences the object expression before the call's arguments, so self has checked
  // the receiver by the time argBool looks at the value.
  self<Widget>(L, "setTouchEnabled").setTouchEnabled(argBool(L, 2));
  return 0;
}
int widgetIsTouchEnabled(lua_State* L) {
  lua_pushboolean(L, self<Widget>(L, "isTouchEnabled").isTouchEnabled());
  return 1;
}
int widgetSetEnabled(lua_State* L) {
  self<Widget>(L, "setEnabled").setEnabled(argBool(L, 2));
  return 0;
}
int widgetIsEnabled(lua_State* L) {
  lua_pushboolean(L, self<Widget>(L, "isEnabled").isEnabled());
  return 1;
}
int widgetSetSwallowTouches(lua_State* L) {
  self<Widget>(L, "setSwallowTouches").setSwallowTouches(argBool(L, 2));
  return 0;
}
int widgetIsSwallowTouches(lua_State* L) {
  lua_pushboolean(L, self<Widget>(L, "isSwallowTouches").isSwallowTouches());
  return 1;
}
int widgetIsHighlighted(lua_State* L) {
  lua_pushboolean(L, self<Widget>(L, "isHighlighted").isHighlighted());
  return 1;
}

// The sender reaches Lua as its handle (of its own class, with its Lua fields).
int widgetAddClickEventListener(lua_State* L) {
  // Kept as a reference because both ways out need it: one clears the listener, the other installs
  // one.
  Widget& widget = self<Widget>(L, "addClickEventListener");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  // A missing handler becomes a null C++ listener, which is how a script takes its handler off
  // again; the early return keeps *fn below from reading an empty optional.
  if (!fn) {
    widget.addClickEventListener(nullptr);
    return 0;
  }
  // The lambda copies the LuaFunction out of the local optional, since the listener outlives this
  // call and a reference to fn would dangle. shared_from_this turns the raw sender into a shared
  // owner for Lua, which requires that the widget is already held by a shared_ptr.
  widget.addClickEventListener([fn = *fn](Widget* sender) { fn(sender->shared_from_this()); });
  return 0;
}
int widgetAddTouchEventListener(lua_State* L) {
  Widget& widget = self<Widget>(L, "addTouchEventListener");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  // Same clearing path as for clicks, but on the separate touch listener: removing one handler
  // leaves the other to its own call.
  if (!fn) {
    widget.addTouchEventListener(nullptr);
    return 0;
  }
  // The phase crosses as a plain integer that scripts compare with felt.TouchEventType, so a
  // handler for a finished touch tests for 2 (ENDED). As with clicks, the function is captured by
  // copy and the sender is passed as a shared pointer.
  widget.addTouchEventListener([fn = *fn](Widget* sender, TouchEventType type) {
    fn(sender->shared_from_this(), static_cast<int>(type));
  });
  return 0;
}

int widgetIgnoreContentAdaptWithSize(lua_State* L) {
  self<Widget>(L, "ignoreContentAdaptWithSize").ignoreContentAdaptWithSize(argBool(L, 2));
  return 0;
}
int widgetIsIgnoreContentAdaptWithSize(lua_State* L) {
  lua_pushboolean(L, self<Widget>(L, "isIgnoreContentAdaptWithSize").isIgnoreContentAdaptWithSize());
  return 1;
}
// The position goes back as one Vec2 value, not as two numbers, hence a result count of 1. The
// move and end getters follow the same form.
int widgetGetTouchBeganPosition(lua_State* L) {
  pushVec2(L, self<Widget>(L, "getTouchBeganPosition").getTouchBeganPosition());
  return 1;
}
int widgetGetTouchMovePosition(lua_State* L) {
  pushVec2(L, self<Widget>(L, "getTouchMovePosition").getTouchMovePosition());
  return 1;
}
int widgetGetTouchEndPosition(lua_State* L) {
  pushVec2(L, self<Widget>(L, "getTouchEndPosition").getTouchEndPosition());
  return 1;
}
// Takes the point as a single Vec2 at index 2; a script passes the value from getTouchEndPosition
// straight in, both being world coordinates.
int widgetIsTouchInside(lua_State* L) {
  lua_pushboolean(L, self<Widget>(L, "isTouchInside").isTouchInside(argVec2(L, 2)));
  return 1;
}

// Each row joins a script name, its C function, a signature and a description. Nothing here ties
// the signature text to the argument reads in the function, so a changed index, default or result
// has to be carried into the row by hand. The script name is also repeated in the function's self
// call.
const Binding kWidgetMethods[] = {
    {"setTouchEnabled", widgetSetTouchEnabled, "(enabled: boolean)",
     "Takes touches with a swallowing listener of its own."},
    {"isTouchEnabled", widgetIsTouchEnabled, "(): boolean", "It takes touches."},
    {"setEnabled", widgetSetEnabled, "(enabled: boolean)",
     "A disabled widget ignores touches and looks disabled."},
    {"isEnabled", widgetIsEnabled, "(): boolean", "It is enabled."},
    {"setSwallowTouches", widgetSetSwallowTouches, "(swallow: boolean)",
     "Whether a touch it takes is kept from what lies below."},
    {"isSwallowTouches", widgetIsSwallowTouches, "(): boolean", "It swallows the touches it takes."},
    {"isHighlighted", widgetIsHighlighted, "(): boolean", "A touch presses it now."},
    {"addClickEventListener", widgetAddClickEventListener, "(handler?: fun(sender: Widget))",
     "Called when a touch that began on it ends on it; replaces the previous handler (nil removes it)."},
    {"addTouchEventListener", widgetAddTouchEventListener, "(handler?: fun(sender: Widget, type: integer))",
     "Called with each phase (felt.TouchEventType), before the click."},
    {"ignoreContentAdaptWithSize", widgetIgnoreContentAdaptWithSize, "(ignore: boolean)",
     "True: the size follows what it shows."},
    {"isIgnoreContentAdaptWithSize", widgetIsIgnoreContentAdaptWithSize, "(): boolean",
     "The size follows the content."},
    {"getTouchBeganPosition", widgetGetTouchBeganPosition, "(): Vec2", "Where the last touch began (world)."},
    {"getTouchMovePosition", widgetGetTouchMovePosition, "(): Vec2", "Where the last touch moved (world)."},
    {"getTouchEndPosition", widgetGetTouchEndPosition, "(): Vec2", "Where the last touch ended (world)."},
    {"isTouchInside", widgetIsTouchInside, "(point: Vec2): boolean",
     "The world point is on it and inside every clipping ancestor."},
};

// Kept apart from the methods because these are called without a receiver, which shifts the
// argument indexes down by one.
const Binding kWidgetStatics[] = {
    {"create", widgetCreate, "(): Widget", "A bare widget."},
};

// --- Button ----------------------------------------------------------------

int buttonCreate(lua_State* L) {
  // The three image names may be left out and then go on as empty text, while one type covers them
  // all. For example, create("a.png") passes "a.png", two empty names and LOCAL. The asset source
  // comes from the Lua state through assetsOf, not from the script.
  pushObject(L, Button::create(assetsOf(L), optText(L, 1, ""), optText(L, 2, ""), optText(L, 3, ""),
                               optResType(L, 4)));
  return 1;
}
// The image name is required here (argText), unlike in create (optText). A failed load comes back
// to the script as false, so it is an ordinary result to test and not an error to catch.
int buttonLoadTextureNormal(lua_State* L) {
  Button& b = self<Button>(L, "loadTextureNormal");
  lua_pushboolean(L, b.loadTextureNormal(argText(L, 2), optResType(L, 3)));
  return 1;
}
// The type is read anew for each call, so one button can take its resting image from a file and
// its pressed image from a cached frame.
int buttonLoadTexturePressed(lua_State* L) {
  Button& b = self<Button>(L, "loadTexturePressed");
  lua_pushboolean(L, b.loadTexturePressed(argText(L, 2), optResType(L, 3)));
  return 1;
}
// Follows the other two loaders: name at index 2, optional type at 3, success as a boolean.
int buttonLoadTextureDisabled(lua_State* L) {
  Button& b = self<Button>(L, "loadTextureDisabled");
  lua_pushboolean(L, b.loadTextureDisabled(argText(L, 2), optResType(L, 3)));
  return 1;
}
// Loads up to three images with one shared type and folds the outcomes into one boolean. The
// resting image is required; the other two are attempted when a non-empty name is given.
int buttonLoadTextures(lua_State* L) {
  Button& b = self<Button>(L, "loadTextures");
  // Read ahead of the loads, so a bad type is met before an image has changed. It sits at index 5,
  // after the receiver and three names.
  TextureResType type = optResType(L, 5);
  bool ok = b.loadTextureNormal(argText(L, 2), type);
  // The load stands left of && ok on purpose: it runs even when an earlier one failed. If the
  // resting image fails and the pressed one loads, true && false gives false, yet the pressed
  // image is in place. Writing ok && load would skip it. The nil test must come before argText,
  // which expects a text.
  if (!isNoneOrNil(L, 3) && !argText(L, 3).empty()) ok = b.loadTexturePressed(argText(L, 3), type) && ok;
  // A skipped name counts as neither success nor failure: loadTextures("a", nil, "c") makes two
  // loads and returns true when both succeed.
  if (!isNoneOrNil(L, 4) && !argText(L, 4).empty()) ok = b.loadTextureDisabled(argText(L, 4), type) && ok;
  lua_pushboolean(L, ok);
  return 1;
}
// This getter and the two after it return the name as one string through pushText, without the
// type it was loaded with.
int buttonGetNormalFile(lua_State* L) {
  pushText(L, self<Button>(L, "getNormalFile").getNormalFile());
  return 1;
}
int buttonGetPressedFile(lua_State* L) {
  pushText(L, self<Button>(L, "getPressedFile").getPressedFile());
  return 1;
}
int buttonGetDisabledFile(lua_State* L) {
  pushText(L, self<Button>(L, "getDisabledFile").getDisabledFile());
  return 1;
}
int buttonSetScale9Enabled(lua_State* L) {
  self<Button>(L, "setScale9Enabled").setScale9Enabled(argBool(L, 2));
  return 0;
}
int buttonIsScale9Enabled(lua_State* L) {
  lua_pushboolean(L, self<Button>(L, "isScale9Enabled").isScale9Enabled());
  return 1;
}
// The border travels as one Rect value in both directions, so a script can hand the result of
// getCapInsets back to this setter.
int buttonSetCapInsets(lua_State* L) {
  self<Button>(L, "setCapInsets").setCapInsets(argRect(L, 2));
  return 0;
}
int buttonGetCapInsets(lua_State* L) {
  pushRect(L, self<Button>(L, "getCapInsets").getCapInsets());
  return 1;
}
// Switches the press zoom on or off; how far it zooms is a separate setting, made through
// setZoomScale.
int buttonSetPressedActionEnabled(lua_State* L) {
  self<Button>(L, "setPressedActionEnabled").setPressedActionEnabled(argBool(L, 2));
  return 0;
}
int buttonIsPressedActionEnabled(lua_State* L) {
  lua_pushboolean(L, self<Button>(L, "isPressedActionEnabled").isPressedActionEnabled());
  return 1;
}
int buttonSetZoomScale(lua_State* L) {
  self<Button>(L, "setZoomScale").setZoomScale(argFloat(L, 2));
  return 0;
}
int buttonGetZoomScale(lua_State* L) {
  lua_pushnumber(L, self<Button>(L, "getZoomScale").getZoomScale());
  return 1;
}
int buttonSetTitleText(lua_State* L) {
  self<Button>(L, "setTitleText").setTitleText(argText(L, 2));
  return 0;
}
int buttonGetTitleText(lua_State* L) {
  pushText(L, self<Button>(L, "getTitleText").getTitleText());
  return 1;
}
int buttonSetTitleFontSize(lua_State* L) {
  // argInteger yields a 64-bit value and the title size is an int, hence the explicit cast.
  self<Button>(L, "setTitleFontSize").setTitleFontSize(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int buttonGetTitleFontSize(lua_State* L) {
  lua_pushinteger(L, self<Button>(L, "getTitleFontSize").getTitleFontSize());
  return 1;
}
// Title colours are Color3B, without alpha, whereas Text takes a Color4B for its text.
int buttonSetTitleColor(lua_State* L) {
  self<Button>(L, "setTitleColor").setTitleColor(argColor3B(L, 2));
  return 0;
}
int buttonGetTitleColor(lua_State* L) {
  pushColor3B(L, self<Button>(L, "getTitleColor").getTitleColor());
  return 1;
}
// Hands the script the button's own label, so changes made through it show on the title.
int buttonGetTitleRenderer(lua_State* L) {
  Label* title = self<Button>(L, "getTitleRenderer").getTitleRenderer();
  // The renderer can be null, and shared_from_this must not be called through a null pointer, so
  // that case passes an empty object to pushObject instead.
  pushObject(L, title ? title->shared_from_this() : nullptr);
  return 1;
}

// Holds what Button adds. Touch, enabling and listener methods are in kWidgetMethods, and
// publishEngineWidgets names Widget as Button's base.
const Binding kButtonMethods[] = {
    {"loadTextureNormal", buttonLoadTextureNormal, "(image: string, type?: integer): boolean",
     "The resting image (a file, or a cached frame with felt.TextureResType.PLIST); sizes the button."},
    {"loadTexturePressed", buttonLoadTexturePressed, "(image: string, type?: integer): boolean",
     "The pressed image."},
    {"loadTextureDisabled", buttonLoadTextureDisabled, "(image: string, type?: integer): boolean",
     "The disabled image."},
    {"loadTextures", buttonLoadTextures,
     "(normal: string, pressed?: string, disabled?: string, type?: integer): boolean",
     "Loads the three images at once; false when one fails."},
    {"getNormalFile", buttonGetNormalFile, "(): string", "The resting image's name."},
    {"getPressedFile", buttonGetPressedFile, "(): string", "The pressed image's name."},
    {"getDisabledFile", buttonGetDisabledFile, "(): string", "The disabled image's name."},
    {"setScale9Enabled", buttonSetScale9Enabled, "(enabled: boolean)",
     "Stretches the images in nine slices."},
    {"isScale9Enabled", buttonIsScale9Enabled, "(): boolean", "Images stretch in nine slices."},
    {"setCapInsets", buttonSetCapInsets, "(insets: Rect)", "The nine-slice border."},
    {"getCapInsets", buttonGetCapInsets, "(): Rect", "The nine-slice border."},
    {"setPressedActionEnabled", buttonSetPressedActionEnabled, "(enabled: boolean)",
     "Zooms in by the zoom scale while pressed."},
    {"isPressedActionEnabled", buttonIsPressedActionEnabled, "(): boolean", "It zooms while pressed."},
    {"setZoomScale", buttonSetZoomScale, "(scale: number)",
     "Added to the resting scale while pressed (0.1)."},
    {"getZoomScale", buttonGetZoomScale, "(): number", "The press zoom."},
    {"setTitleText", buttonSetTitleText, "(text: string)", "The title drawn centred on it."},
    {"getTitleText", buttonGetTitleText, "(): string", "The title."},
    {"setTitleFontSize", buttonSetTitleFontSize, "(size: integer)", "The title's font size."},
    {"getTitleFontSize", buttonGetTitleFontSize, "(): integer", "The title's font size (0 without a title)."},
    {"setTitleColor", buttonSetTitleColor, "(color: Color3B)", "The title's colour."},
    {"getTitleColor", buttonGetTitleColor, "(): Color3B", "The title's colour."},
    {"getTitleRenderer", buttonGetTitleRenderer, "(): Label?",
     "The title's label; nil before the first title."},
};

// The signature shows the type last, after three optional names, matching index 4 in buttonCreate.
const Binding kButtonStatics[] = {
    {"create", buttonCreate, "(normal?: string, pressed?: string, disabled?: string, type?: integer): Button",
     "A push button with up to three images, touch enabled, anchored at its centre."},
};

// --- ImageView -------------------------------------------------------------

int imageCreate(lua_State* L) {
  // With a single image name the optional type follows directly at index 2, not at 4 as for a
  // button.
  pushObject(L, ImageView::create(assetsOf(L), optText(L, 1, ""), optResType(L, 2)));
  return 1;
}
// Name at index 2, type at 3. The boolean reports whether the new image was taken, so a script can
// fall back to another name.
int imageLoadTexture(lua_State* L) {
  ImageView& v = self<ImageView>(L, "loadTexture");
  lua_pushboolean(L, v.loadTexture(argText(L, 2), optResType(L, 3)));
  return 1;
}
int imageGetRenderFile(lua_State* L) {
  pushText(L, self<ImageView>(L, "getRenderFile").getRenderFile());
  return 1;
}
int imageGetSpriteFrame(lua_State* L) {
  // The frame goes to pushObject as the getter returns it, with no shared_from_this step as the
  // raw label pointers of Button and Text need.
  pushObject(L, self<ImageView>(L, "getSpriteFrame").getSpriteFrame());
  return 1;
}
int imageSetScale9Enabled(lua_State* L) {
  self<ImageView>(L, "setScale9Enabled").setScale9Enabled(argBool(L, 2));
  return 0;
}
int imageIsScale9Enabled(lua_State* L) {
  lua_pushboolean(L, self<ImageView>(L, "isScale9Enabled").isScale9Enabled());
  return 1;
}
// Same Rect exchange as for Button, though each class has its own C function, because self is
// asked for the concrete type.
int imageSetCapInsets(lua_State* L) {
  self<ImageView>(L, "setCapInsets").setCapInsets(argRect(L, 2));
  return 0;
}
int imageGetCapInsets(lua_State* L) {
  pushRect(L, self<ImageView>(L, "getCapInsets").getCapInsets());
  return 1;
}

// The slicing rows match Button's in name and signature, so scripts can treat both alike. A change
// to one set is worth making in the other.
const Binding kImageMethods[] = {
    {"loadTexture", imageLoadTexture, "(image: string, type?: integer): boolean",
     "Shows an image (file or cached frame); false, with the old one kept, when it cannot be loaded."},
    {"getRenderFile", imageGetRenderFile, "(): string", "The image's name."},
    {"getSpriteFrame", imageGetSpriteFrame, "(): SpriteFrame?", "The frame shown."},
    {"setScale9Enabled", imageSetScale9Enabled, "(enabled: boolean)", "Stretches in nine slices."},
    {"isScale9Enabled", imageIsScale9Enabled, "(): boolean", "It stretches in nine slices."},
    {"setCapInsets", imageSetCapInsets, "(insets: Rect)", "The nine-slice border."},
    {"getCapInsets", imageGetCapInsets, "(): Rect", "The nine-slice border."},
};

// Both arguments are optional: an image view may be made empty and given its picture later with
// loadTexture.
const Binding kImageStatics[] = {
    {"create", imageCreate, "(image?: string, type?: integer): ImageView", "An image widget."},
};

// --- Text ------------------------------------------------------------------

int textCreate(lua_State* L) {
  // Arguments are text, font name and size. create("hi") passes "hi", an empty font name and 20;
  // that default is also quoted in kTextStatics, so change both together.
  pushObject(L, Text::create(assetsOf(L), optText(L, 1, ""), optText(L, 2, ""),
                             static_cast<int>(optInteger(L, 3, 20))));
  return 1;
}
int textSetString(lua_State* L) {
  self<Text>(L, "setString").setString(argText(L, 2));
  return 0;
}
int textGetString(lua_State* L) {
  pushText(L, self<Text>(L, "getString").getString());
  return 1;
}
// The size is required here, while create supplies one when the script gives none.
int textSetFontSize(lua_State* L) {
  self<Text>(L, "setFontSize").setFontSize(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int textGetFontSize(lua_State* L) {
  lua_pushinteger(L, self<Text>(L, "getFontSize").getFontSize());
  return 1;
}
int textSetFontName(lua_State* L) {
  self<Text>(L, "setFontName").setFontName(argText(L, 2));
  return 0;
}
int textGetFontName(lua_State* L) {
  pushText(L, self<Text>(L, "getFontName").getFontName());
  return 1;
}
// Color4B carries alpha, so opacity of the text can be set together with its colour.
int textSetTextColor(lua_State* L) {
  self<Text>(L, "setTextColor").setTextColor(argColor4B(L, 2));
  return 0;
}
int textGetTextColor(lua_State* L) {
  pushColor4B(L, self<Text>(L, "getTextColor").getTextColor());
  return 1;
}
int textSetTextHorizontalAlignment(lua_State* L) {
  // RIGHT is handed to argEnum as the last valid value, in the way PLIST serves optResType. An
  // enumerator added after it would need this argument moved along.
  self<Text>(L, "setTextHorizontalAlignment")
      .setTextHorizontalAlignment(argEnum(L, 2, TextHAlignment::RIGHT, "TextHAlignment"));
  return 0;
}
int textGetTextHorizontalAlignment(lua_State* L) {
  // The enum goes back as its number, the form the setter takes, so a script can save an alignment
  // and restore it later.
  lua_pushinteger(
      L, static_cast<lua_Integer>(self<Text>(L, "getTextHorizontalAlignment").getTextHorizontalAlignment()));
  return 1;
}
int textSetTextVerticalAlignment(lua_State* L) {
  // BOTTOM closes the vertical range as RIGHT does the horizontal one. The two enums are separate,
  // and the type name passed here tells them apart.
  self<Text>(L, "setTextVerticalAlignment")
      .setTextVerticalAlignment(argEnum(L, 2, TextVAlignment::BOTTOM, "TextVAlignment"));
  return 0;
}
int textGetTextVerticalAlignment(lua_State* L) {
  lua_pushinteger(
      L, static_cast<lua_Integer>(self<Text>(L, "getTextVerticalAlignment").getTextVerticalAlignment()));
  return 1;
}
// Width and height arrive as one Size at index 2. This sets the area, whereas
// getVirtualRendererSize reports what the text measures.
int textSetTextAreaSize(lua_State* L) {
  self<Text>(L, "setTextAreaSize").setTextAreaSize(argSize(L, 2));
  return 0;
}
int textGetTextAreaSize(lua_State* L) {
  pushSize(L, self<Text>(L, "getTextAreaSize").getTextAreaSize());
  return 1;
}
int textGetVirtualRenderer(lua_State* L) {
  // Unlike a button's title renderer, this one is dereferenced without a null test: the code
  // counts on a Text having its label from creation on. shared_from_this shares the label's
  // existing ownership and does not start a second count.
  pushObject(L, self<Text>(L, "getVirtualRenderer").getVirtualRenderer()->shared_from_this());
  return 1;
}
int textGetVirtualRendererSize(lua_State* L) {
  pushSize(L, self<Text>(L, "getVirtualRendererSize").getVirtualRendererSize());
  return 1;
}

// Both alignment setters and getters speak in integers; the descriptions name the enum tables a
// script should use for them.
const Binding kTextMethods[] = {
    {"setString", textSetString, "(text: string)", "Replaces the text."},
    {"getString", textGetString, "(): string", "The text."},
    {"setFontSize", textSetFontSize, "(size: integer)", "The font size."},
    {"getFontSize", textGetFontSize, "(): integer", "The font size."},
    {"setFontName", textSetFontName, "(name: string)", "Keeps a font name (the default face draws it)."},
    {"getFontName", textGetFontName, "(): string", "The font name given."},
    {"setTextColor", textSetTextColor, "(color: Color4B)", "The text's colour."},
    {"getTextColor", textGetTextColor, "(): Color4B", "The text's colour."},
    {"setTextHorizontalAlignment", textSetTextHorizontalAlignment, "(align: integer)",
     "Alignment in the text area (felt.TextHAlignment)."},
    {"getTextHorizontalAlignment", textGetTextHorizontalAlignment, "(): integer", "felt.TextHAlignment."},
    {"setTextVerticalAlignment", textSetTextVerticalAlignment, "(align: integer)",
     "Alignment in the text area (felt.TextVAlignment)."},
    {"getTextVerticalAlignment", textGetTextVerticalAlignment, "(): integer", "felt.TextVAlignment."},
    {"setTextAreaSize", textSetTextAreaSize, "(size: Size)", "Fixes the size and wraps the text in it."},
    {"getTextAreaSize", textGetTextAreaSize, "(): Size", "The text area (zeros while it adapts)."},
    {"getVirtualRenderer", textGetVirtualRenderer, "(): Label", "The label that draws the text."},
    {"getVirtualRendererSize", textGetVirtualRendererSize, "(): Size", "The measured text size."},
};

// The signature's three optional arguments are in the order textCreate reads them, from index 1.
const Binding kTextStatics[] = {
    {"create", textCreate, "(text?: string, font?: string, size?: integer): Text",
     "A text widget (20 points unless given)."},
};

// --- TextBMFont ------------------------------------------------------------

int bmCreate(lua_State* L) {
  // Text comes first and the font file second, as in Text.create, but there is no size argument.
  pushObject(L, TextBMFont::create(assetsOf(L), optText(L, 1, ""), optText(L, 2, "")));
  return 1;
}
// Returns success as a boolean, while setString below returns nothing: a font must be loaded and
// can fail.
int bmSetFntFile(lua_State* L) {
  lua_pushboolean(L, self<TextBMFont>(L, "setFntFile").setFntFile(argText(L, 2)));
  return 1;
}
int bmGetFntFile(lua_State* L) {
  pushText(L, self<TextBMFont>(L, "getFntFile").getFntFile());
  return 1;
}
int bmSetString(lua_State* L) {
  self<TextBMFont>(L, "setString").setString(argText(L, 2));
  return 0;
}
int bmGetString(lua_State* L) {
  pushText(L, self<TextBMFont>(L, "getString").getString());
  return 1;
}

// There are no size or colour rows here, in contrast to kTextMethods.
const Binding kBmMethods[] = {
    {"setFntFile", bmSetFntFile, "(fnt: string): boolean",
     "Draws with a bitmap font (.fnt); false, with the old font kept, when it cannot be loaded."},
    {"getFntFile", bmGetFntFile, "(): string", "The font file."},
    {"setString", bmSetString, "(text: string)", "Replaces the text."},
    {"getString", bmGetString, "(): string", "The text."},
};

// Both arguments may be left out, so the font can be supplied afterwards through setFntFile, whose
// result shows whether it loaded.
const Binding kBmStatics[] = {
    {"create", bmCreate, "(text?: string, fnt?: string): TextBMFont", "A one-line bitmap-font text."},
};

// --- LoadingBar ------------------------------------------------------------

int barCreate(lua_State* L) {
  // The second argument is the percentage, 0 by default, and not a resource type. A bar that shows
  // a cached frame therefore needs a later loadTexture call with PLIST.
  pushObject(L, LoadingBar::create(assetsOf(L), optText(L, 1, ""), optFloat(L, 2, 0)));
  return 1;
}
// The one place where a script can choose the source of the bar's image, through the optional type
// at index 3.
int barLoadTexture(lua_State* L) {
  LoadingBar& bar = self<LoadingBar>(L, "loadTexture");
  lua_pushboolean(L, bar.loadTexture(argText(L, 2), optResType(L, 3)));
  return 1;
}
// There is no range check here; the value goes on as given, and the clamping noted in kBarMethods
// is left to setPercent.
int barSetPercent(lua_State* L) {
  self<LoadingBar>(L, "setPercent").setPercent(argFloat(L, 2));
  return 0;
}
int barGetPercent(lua_State* L) {
  lua_pushnumber(L, self<LoadingBar>(L, "getPercent").getPercent());
  return 1;
}
// RIGHT is the last valid value. Scripts send 0 or 1 from the felt.LoadingBar.Direction table,
// whose numbers must agree with the C++ enum.
int barSetDirection(lua_State* L) {
  self<LoadingBar>(L, "setDirection")
      .setDirection(argEnum(L, 2, LoadingBar::Direction::RIGHT, "LoadingBar.Direction"));
  return 0;
}
int barGetDirection(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(self<LoadingBar>(L, "getDirection").getDirection()));
  return 1;
}

// Both direction rows deal in the integers of LoadingBar.Direction, which publishEngineWidgets
// fills in after the classes.
const Binding kBarMethods[] = {
    {"loadTexture", barLoadTexture, "(image: string, type?: integer): boolean", "The bar's image."},
    {"setPercent", barSetPercent, "(percent: number)", "Shows that much of the image (clamped to 0..100)."},
    {"getPercent", barGetPercent, "(): number", "The percentage shown."},
    {"setDirection", barSetDirection, "(direction: integer)",
     "Fills from the left or right (LoadingBar.Direction)."},
    {"getDirection", barGetDirection, "(): integer", "LoadingBar.Direction."},
};

// Mirrors barCreate: image first, then percentage, both optional.
const Binding kBarStatics[] = {
    {"create", barCreate, "(image?: string, percent?: number): LoadingBar", "A progress bar."},
};

// --- Layout ----------------------------------------------------------------

int layoutCreate(lua_State* L) {
  // Takes no asset source, unlike the image and text widgets: a panel starts without a picture or
  // font.
  pushObject(L, Layout::create());
  return 1;
}
int layoutSetBackGroundColor(lua_State* L) {
  self<Layout>(L, "setBackGroundColor").setBackGroundColor(argColor3B(L, 2));
  return 0;
}
int layoutSetBackGroundColorOpacity(lua_State* L) {
  Layout& layout = self<Layout>(L, "setBackGroundColorOpacity");
  // Held in 64 bits until the range is checked. Casting first would wrap modulo 256, so 256 would
  // turn into 0 and -1 into 255, and both would pass as valid.
  std::int64_t opacity = argInteger(L, 2);
  // The 2 is the Lua index of the bad argument, the receiver being 1. Throwing here comes before
  // the setter, so a refused value leaves the old opacity in place.
  if (opacity < 0 || opacity > 255) throw ArgError(2, "opacity 0..255 expected");
  // The value is now within 0..255, so the narrowing loses nothing; both ends, 0 and 255, are
  // accepted.
  layout.setBackGroundColorOpacity(static_cast<std::uint8_t>(opacity));
  return 0;
}
// Lets a script tell an unfilled panel from a filled one, which the colour from getBackGroundColor
// alone does not show.
int layoutHasBackGroundColor(lua_State* L) {
  lua_pushboolean(L, self<Layout>(L, "hasBackGroundColor").hasBackGroundColor());
  return 1;
}
int layoutGetBackGroundColor(lua_State* L) {
  pushColor3B(L, self<Layout>(L, "getBackGroundColor").getBackGroundColor());
  return 1;
}
int layoutSetClippingEnabled(lua_State* L) {
  self<Layout>(L, "setClippingEnabled").setClippingEnabled(argBool(L, 2));
  return 0;
}
int layoutIsClippingEnabled(lua_State* L) {
  lua_pushboolean(L, self<Layout>(L, "isClippingEnabled").isClippingEnabled());
  return 1;
}

// These rows are meant for ScrollView too, which is published with Layout as its base.
const Binding kLayoutMethods[] = {
    {"setBackGroundColor", layoutSetBackGroundColor, "(color: Color3B)", "Fills the panel with a colour."},
    {"setBackGroundColorOpacity", layoutSetBackGroundColorOpacity, "(opacity: integer)",
     "The fill's opacity (0..255)."},
    {"hasBackGroundColor", layoutHasBackGroundColor, "(): boolean", "The panel is filled."},
    {"getBackGroundColor", layoutGetBackGroundColor, "(): Color3B", "The fill colour."},
    {"setClippingEnabled", layoutSetClippingEnabled, "(enabled: boolean)", "Clips children to the panel."},
    {"isClippingEnabled", layoutIsClippingEnabled, "(): boolean", "Children are clipped."},
};

// The panel takes no arguments; colour, opacity and clipping are set through the methods
// afterwards.
const Binding kLayoutStatics[] = {
    {"create", layoutCreate, "(): Layout", "A panel."},
};

// --- ScrollView ------------------------------------------------------------

int scrollCreate(lua_State* L) {
  pushObject(L, ScrollView::create());
  return 1;
}
int scrollGetInnerContainer(lua_State* L) {
  // The getter returns a raw pointer, so shared_from_this is needed to give Lua a share in the
  // container's ownership. Like the text renderer, the container is taken to exist for the whole
  // life of the view.
  pushObject(L, self<ScrollView>(L, "getInnerContainer").getInnerContainer()->shared_from_this());
  return 1;
}
int scrollSetInnerContainerSize(lua_State* L) {
  self<ScrollView>(L, "setInnerContainerSize").setInnerContainerSize(argSize(L, 2));
  return 0;
}
int scrollGetInnerContainerSize(lua_State* L) {
  pushSize(L, self<ScrollView>(L, "getInnerContainerSize").getInnerContainerSize());
  return 1;
}
// The position is passed on unchanged; keeping it within the view's edges is the setter's work, so
// reading it back may give another value than the one sent.
int scrollSetInnerContainerPosition(lua_State* L) {
  self<ScrollView>(L, "setInnerContainerPosition").setInnerContainerPosition(argVec2(L, 2));
  return 0;
}
int scrollGetInnerContainerPosition(lua_State* L) {
  pushVec2(L, self<ScrollView>(L, "getInnerContainerPosition").getInnerContainerPosition());
  return 1;
}
// BOTH is the last valid value, 3 in the published table. ScrollView.Direction and
// LoadingBar.Direction are different enums with different numbers: 1 means VERTICAL here but RIGHT
// for a bar.
int scrollSetDirection(lua_State* L) {
  self<ScrollView>(L, "setDirection")
      .setDirection(argEnum(L, 2, ScrollView::Direction::BOTH, "ScrollView.Direction"));
  return 0;
}
int scrollGetDirection(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(self<ScrollView>(L, "getDirection").getDirection()));
  return 1;
}
// The jump functions move at once and take no duration; the scroll functions further down take
// seconds as their last argument.
int scrollJumpToTop(lua_State* L) {
  self<ScrollView>(L, "jumpToTop").jumpToTop();
  return 0;
}
int scrollJumpToBottom(lua_State* L) {
  self<ScrollView>(L, "jumpToBottom").jumpToBottom();
  return 0;
}
// Percent counts from the top: 0 shows the top, 100 the bottom and 50 the middle of the travel.
int scrollJumpToPercentVertical(lua_State* L) {
  self<ScrollView>(L, "jumpToPercentVertical").jumpToPercentVertical(argFloat(L, 2));
  return 0;
}
int scrollJumpToPercentHorizontal(lua_State* L) {
  self<ScrollView>(L, "jumpToPercentHorizontal").jumpToPercentHorizontal(argFloat(L, 2));
  return 0;
}
// The duration at index 2 is required, with no default; a script that wants no animation has
// jumpToTop.
int scrollScrollToTop(lua_State* L) {
  self<ScrollView>(L, "scrollToTop").scrollToTop(argFloat(L, 2));
  return 0;
}
int scrollScrollToBottom(lua_State* L) {
  self<ScrollView>(L, "scrollToBottom").scrollToBottom(argFloat(L, 2));
  return 0;
}
int scrollScrollToPercentVertical(lua_State* L) {
  // Percent is at index 2 and seconds at 3. C++ does not fix which of the two reads runs first, so
  // when both are bad, which one gets reported is not certain.
  self<ScrollView>(L, "scrollToPercentVertical").scrollToPercentVertical(argFloat(L, 2), argFloat(L, 3));
  return 0;
}
int scrollScrollToPercentHorizontal(lua_State* L) {
  self<ScrollView>(L, "scrollToPercentHorizontal").scrollToPercentHorizontal(argFloat(L, 2), argFloat(L, 3));
  return 0;
}

// Jump and scroll rows come in pairs that differ by the seconds argument, so a new destination
// usually needs both.
const Binding kScrollMethods[] = {
    {"getInnerContainer", scrollGetInnerContainer, "(): Layout",
     "The panel that scrolls; content goes in it."},
    {"setInnerContainerSize", scrollSetInnerContainerSize, "(size: Size)",
     "The scrolled area (at least the view's size); shows its top."},
    {"getInnerContainerSize", scrollGetInnerContainerSize, "(): Size", "The scrolled area."},
    {"setInnerContainerPosition", scrollSetInnerContainerPosition, "(position: Vec2)",
     "Moves the container, kept inside the view's edges."},
    {"getInnerContainerPosition", scrollGetInnerContainerPosition, "(): Vec2", "The container's position."},
    {"setDirection", scrollSetDirection, "(direction: integer)",
     "Which way touches drag (ScrollView.Direction)."},
    {"getDirection", scrollGetDirection, "(): integer", "ScrollView.Direction."},
    {"jumpToTop", scrollJumpToTop, "()", "Shows the top at once."},
    {"jumpToBottom", scrollJumpToBottom, "()", "Shows the bottom at once."},
    {"jumpToPercentVertical", scrollJumpToPercentVertical, "(percent: number)",
     "0 top .. 100 bottom, at once."},
    {"jumpToPercentHorizontal", scrollJumpToPercentHorizontal, "(percent: number)",
     "0 left .. 100 right, at once."},
    {"scrollToTop", scrollScrollToTop, "(seconds: number)", "Scrolls to the top over that time."},
    {"scrollToBottom", scrollScrollToBottom, "(seconds: number)", "Scrolls to the bottom over that time."},
    {"scrollToPercentVertical", scrollScrollToPercentVertical, "(percent: number, seconds: number)",
     "Scrolls vertically over that time."},
    {"scrollToPercentHorizontal", scrollScrollToPercentHorizontal, "(percent: number, seconds: number)",
     "Scrolls horizontally over that time."},
};

// The view starts without arguments; set its size, the inner size and the direction through
// methods.
const Binding kScrollStatics[] = {
    {"create", scrollCreate, "(): ScrollView", "A vertically scrolling clipped view."},
};

}  // namespace

void publishEngineWidgets(lua_State* L) {
  // Each entry gives the class name, its base, its methods and its statics. Bases stand before the
  // classes that name them, Widget before its children and Layout before ScrollView; keep that
  // order when adding one.
  publishClass(L, {"Widget", "Node", kWidgetMethods, kWidgetStatics});
  publishClass(L, {"Button", "Widget", kButtonMethods, kButtonStatics});
  publishClass(L, {"ImageView", "Widget", kImageMethods, kImageStatics});
  publishClass(L, {"Text", "Widget", kTextMethods, kTextStatics});
  publishClass(L, {"TextBMFont", "Widget", kBmMethods, kBmStatics});
  publishClass(L, {"LoadingBar", "Widget", kBarMethods, kBarStatics});
  publishClass(L, {"Layout", "Widget", kLayoutMethods, kLayoutStatics});
  publishClass(L, {"ScrollView", "Layout", kScrollMethods, kScrollStatics});
  // Ties each C++ type to its script class. The names must match those published above, letter for
  // letter, and a new widget class needs a line in both groups.
  registerType<Widget>(L, "Widget");
  registerType<Button>(L, "Button");
  registerType<ImageView>(L, "ImageView");
  registerType<Text>(L, "Text");
  registerType<TextBMFont>(L, "TextBMFont");
  registerType<LoadingBar>(L, "LoadingBar");
  registerType<Layout>(L, "Layout");
  registerType<ScrollView>(L, "ScrollView");

  // These numbers are written by hand, while widgetAddTouchEventListener sends the C++ enum cast
  // to int. Reordering TouchEventType without this table would make scripts take one phase for
  // another.
  Value touch = Value::table();
  touch.set("BEGAN", 0), touch.set("MOVED", 1), touch.set("ENDED", 2), touch.set("CANCELED", 3);
  publishValue(L, "felt", "TouchEventType", touch, "The phases a widget's touch handler hears.");
  // Must agree with TextureResType and with kLastRes, the bound used when scripts pass these
  // numbers back.
  Value res = Value::table();
  res.set("LOCAL", 0), res.set("PLIST", 1);
  publishValue(L, "felt", "TextureResType", res,
               "Where a widget's image comes from: a file or a cached frame.");
  // Placed under felt.LoadingBar, the class published above, so scripts write
  // felt.LoadingBar.Direction.RIGHT.
  Value bar = Value::table();
  bar.set("LEFT", 0), bar.set("RIGHT", 1);
  publishValue(L, "felt.LoadingBar", "Direction", bar, "Which side a loading bar fills from.");
  // A second table called Direction, kept apart from the bar's by its path under felt.ScrollView.
  // BOTH must remain the highest number, as scrollSetDirection uses it as the bound.
  Value scroll = Value::table();
  scroll.set("NONE", 0), scroll.set("VERTICAL", 1), scroll.set("HORIZONTAL", 2), scroll.set("BOTH", 3);
  publishValue(L, "felt.ScrollView", "Direction", scroll, "Which way a scroll view drags.");
}

}  // namespace felt::script
