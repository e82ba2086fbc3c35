// felt.TextureCache, felt.SpriteFrameCache and felt.ProgramCache (the
// shell's one set of caches), with the objects they hold: felt.Texture,
// felt.SpriteFrame, felt.GLProgram and felt.GLProgramState.
#include <string>

#include "engine/cache/program_cache.h"
#include "engine/cache/sprite_frame_cache.h"
#include "engine/cache/texture_cache.h"
#include "platform/file_utils.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {
namespace {

// Lets Lua scripts reach the shared texture, sprite frame and program caches and work with the
// objects they hold. A cache function finds its cache through the script context, so it takes no
// self and reads its arguments from index 1; a method of a held object has self at index 1 and its
// arguments from index 2. Objects go out to Lua through pushObject and come back through argObject
// or self. The Binding tables join Lua names to these functions, and publishEngineCaches hands the
// tables over and registers the C++ types under the same class names.
TextureCache& textures(lua_State* L) {
  return assetsOf(L).textures();
}
SpriteFrameCache& frames(lua_State* L) {
  return assetsOf(L).spriteFrames();
}
ProgramCache& programs(lua_State* L) {
  return assetsOf(L).programs();
}

// --- TextureCache ----------------------------------------------------------

int texAddImage(lua_State* L) {
  // The result goes to pushObject untested, so the nil promised for a failed load comes out of
  // pushObject; getTextureForKey leans on the same rule for a key that is not cached.
  pushObject(L, textures(L).addImage(argText(L, 1)));
  return 1;
}
// The second argument picks the cache call. Without a callback, or with nil in its place, the path
// is just preloaded; with one, the texture is handed to it later. Neither form returns a value to
// Lua.
int texAddImageAsync(lua_State* L) {
  const std::string path = argText(L, 1);
  if (isNoneOrNil(L, 2)) {
    textures(L).preload(path);
    return 0;
  }
  // Read before the load is requested, so a second argument that is not a function is refused with
  // no decode started.
  LuaFunction loaded = argFunction(L, 2);
  // The lambda keeps its own copy of the function, because the local `loaded` is gone by the time
  // a later frame calls back.
  textures(L).addImageAsync(path, [loaded](const TexturePtr& texture) { loaded(texture); });
  return 0;
}
int texGetTextureForKey(lua_State* L) {
  pushObject(L, textures(L).getTextureForKey(argText(L, 1)));
  return 1;
}
// The key comes first here, while addSpriteFrame and addGLProgram take the object first and the
// name second.
int texAddTexture(lua_State* L) {
  textures(L).addTexture(argText(L, 1), argObject<Texture, Texture>(L, 2));
  return 0;
}
int texRemoveTextureForKey(lua_State* L) {
  textures(L).removeTextureForKey(argText(L, 1));
  return 0;
}
int texRemoveAllTextures(lua_State* L) {
  textures(L).removeAllTextures();
  return 0;
}
int texSize(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(textures(L).size()));
  return 1;
}

// Plain functions, called with a dot: felt.TextureCache.addImage("a.png") puts the path at index
// 1, where texAddImage reads it. A colon call would put the table there and move the path to index
// 2. A row holds the Lua name, the function, its signature and its description.
const Binding kTextureCache[] = {
    {"addImage", texAddImage, "(path: string): Texture?",
     "The decoded image of a file found through the search paths (cached by name); nil when it cannot be "
     "loaded."},
    {"addImageAsync", texAddImageAsync, "(path: string, loaded?: fun(texture: Texture?))",
     "Decodes the image off the frame, so a scene built later finds it cached; `loaded` runs on a later "
     "frame with the texture (nil when it cannot be loaded). addImage of the same file meanwhile finishes "
     "it at once."},
    {"getTextureForKey", texGetTextureForKey, "(key: string): Texture?", "A cached texture."},
    {"addTexture", texAddTexture, "(key: string, texture: Texture)", "Caches a texture under a key."},
    {"removeTextureForKey", texRemoveTextureForKey, "(key: string)", "Forgets one texture."},
    {"removeAllTextures", texRemoveAllTextures, "()", "Forgets every texture (those in use stay alive)."},
    {"size", texSize, "(): integer", "Textures cached."},
};

// --- SpriteFrameCache ------------------------------------------------------

int framesAddWithFile(lua_State* L) {
  // The cache's verdict is passed on as a boolean, so a bad sheet is a result the script can test
  // and not a Lua error.
  lua_pushboolean(L, frames(L).addSpriteFramesWithFile(argText(L, 1)));
  return 1;
}
// The frame need not come from a sheet: one built by frameCreate can be cached here too. The name
// argument is the cache key; the frame's own name is not consulted here.
int framesAdd(lua_State* L) {
  frames(L).addSpriteFrame(argObject<SpriteFrame, SpriteFrame>(L, 1), argText(L, 2));
  return 0;
}
int framesGet(lua_State* L) {
  pushObject(L, frames(L).getSpriteFrame(argText(L, 1)));
  return 1;
}
int framesRemoveAll(lua_State* L) {
  frames(L).removeSpriteFrames();
  return 0;
}

const Binding kFrameCache[] = {
    {"addSpriteFramesWithFile", framesAddWithFile, "(sheet: string): boolean",
     "Loads every frame of a sheet (once per sheet); false, with one log line, for a bad sheet."},
    {"addSpriteFrame", framesAdd, "(frame: SpriteFrame, name: string)", "Caches a frame under a name."},
    {"getSpriteFrame", framesGet, "(name: string): SpriteFrame?", "A cached frame."},
    {"removeSpriteFrames", framesRemoveAll, "()", "Forgets every frame and sheet."},
};

// --- ProgramCache ----------------------------------------------------------

int programsGet(lua_State* L) {
  pushObject(L, programs(L).getGLProgram(argText(L, 1)));
  return 1;
}
// Programs enter the cache through this call; programCreate and programCreateWithFilenames return
// a program without caching it.
int programsAdd(lua_State* L) {
  programs(L).addGLProgram(argObject<GLProgram, GLProgram>(L, 1), argText(L, 2));
  return 0;
}
int programsSize(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(programs(L).size()));
  return 1;
}

const Binding kProgramCache[] = {
    {"getGLProgram", programsGet, "(name: string): GLProgram?", "A cached program."},
    {"addGLProgram", programsAdd, "(program: GLProgram, name: string)", "Caches a program under a name."},
    {"size", programsSize, "(): integer", "Programs cached."},
};

// --- Texture, SpriteFrame --------------------------------------------------

int textureWidth(lua_State* L) {
  lua_pushinteger(L, self<Texture, Texture>(L, "width").width());
  return 1;
}
int textureHeight(lua_State* L) {
  lua_pushinteger(L, self<Texture, Texture>(L, "height").height());
  return 1;
}
int textureKey(lua_State* L) {
  lua_pushstring(L, self<Texture, Texture>(L, "key").key().c_str());
  return 1;
}
// Same numbers as width and height, but as floats in one Size, the form layout code works with: a
// 256 by 128 texture gives Size(256, 128).
int textureGetContentSize(lua_State* L) {
  Texture& t = self<Texture, Texture>(L, "getContentSize");
  pushSize(L, Size(static_cast<float>(t.width()), static_cast<float>(t.height())));
  return 1;
}

const Binding kTextureMethods[] = {
    {"width", textureWidth, "(): integer", "Width in pixels."},
    {"height", textureHeight, "(): integer", "Height in pixels."},
    {"key", textureKey, "(): string", "The name it was loaded by."},
    {"getContentSize", textureGetContentSize, "(): Size", "The pixel size as a size."},
};

// Builds a frame over part or all of a texture. The frame is pushed at the very end, so a refused
// rectangle leaves the script with an error and no half-filled frame. It is not put in the
// SpriteFrameCache; a script that wants it found by name must call addSpriteFrame as well.
int frameCreate(lua_State* L) {
  TexturePtr texture = argObject<Texture, Texture>(L, 1);
  auto frame = std::make_shared<SpriteFrame>();
  frame->texture = texture;
  // The name sits after the optional rectangle, so naming a whole-texture frame takes an explicit
  // nil: create(tex, nil, "icon").
  frame->name = optText(L, 3, "");
  if (isNoneOrNil(L, 2)) {
    frame->rect = {0, 0, texture->width(), texture->height()};
  } else {
    Rect r = argRect(L, 2);
    // Checked as floats first: NaN and huge numbers must not reach the casts.
    const float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // Written as one negated "everything holds" test on purpose: a comparison with NaN is false,
    // so NaN fails the test and is refused, while the flipped form (x < 0 || ...) would let it
    // through. On a 100 by 50 texture, x 90 with width 10 passes since 100 <= 100, and x 91 with
    // width 10 fails at 101. The minimum size of 1 keeps the truncated width and height from
    // becoming 0.
    if (!(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 1 && r.size.height >= 1 &&
          r.origin.x + r.size.width <= w && r.origin.y + r.size.height <= h))
      throw ArgError(2, "a rectangle inside the texture expected");
    // The casts drop fractions, which cannot push the far edge outside the texture: x 10.5 with
    // width 20.5 becomes 10 and 20, ending at 30 where the floats ended at 31.
    PixelRect p{static_cast<int>(r.origin.x), static_cast<int>(r.origin.y), static_cast<int>(r.size.width),
                static_cast<int>(r.size.height)};
    frame->rect = p;
  }
  pushObject(L, frame);
  return 1;
}
int frameGetName(lua_State* L) {
  lua_pushstring(L, self<SpriteFrame, SpriteFrame>(L, "getName").name.c_str());
  return 1;
}
int frameGetTexture(lua_State* L) {
  pushObject(L, self<SpriteFrame, SpriteFrame>(L, "getTexture").texture);
  return 1;
}
int frameGetRect(lua_State* L) {
  const PixelRect& r = self<SpriteFrame, SpriteFrame>(L, "getRect").rect;
  pushRect(L, Rect(static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.w),
                   static_cast<float>(r.h)));
  return 1;
}

const Binding kFrameMethods[] = {
    {"getName", frameGetName, "(): string", "The frame's name."},
    {"getTexture", frameGetTexture, "(): Texture", "The texture it is part of."},
    {"getRect", frameGetRect, "(): Rect", "Its rectangle in texture pixels (origin top-left)."},
};
// Statics are called on the class itself, so frameCreate reads the texture at index 1, where the
// methods above have self.
const Binding kFrameStatics[] = {
    {"create", frameCreate, "(texture: Texture, rect?: Rect, name?: string): SpriteFrame",
     "A frame of a texture (the whole texture without a rectangle)."},
};

// --- GLProgram, GLProgramState ---------------------------------------------

int programCreate(lua_State* L) {
  auto program = std::make_shared<GLProgram>();
  program->name = argText(L, 1);
  program->vertexSource = optText(L, 2, "");
  program->fragmentSource = optText(L, 3, "");
  pushObject(L, program);
  return 1;
}
// Shader files found through the search paths, as effects name them.
int programCreateWithFilenames(lua_State* L) {
  // Both files are read before either is tested, and the name is read last, so a missing file
  // gives nil before argument 1 is looked at.
  const FileUtils& files = contextOf(L).files;
  std::optional<std::string> vsh = files.getStringFromFile(argText(L, 2));
  std::optional<std::string> fsh = files.getStringFromFile(argText(L, 3));
  // Tests whether each file was read, not whether it has content: an empty file still counts as
  // found.
  if (!vsh || !fsh) {
    lua_pushnil(L);
    return 1;
  }
  // The braces fill name, vertex source and fragment source by position. All are strings, so
  // swapping two of them would still compile.
  pushObject(L, std::make_shared<GLProgram>(GLProgram{argText(L, 1), *vsh, *fsh}));
  return 1;
}
int programGetName(lua_State* L) {
  lua_pushstring(L, self<GLProgram, GLProgram>(L, "getName").name.c_str());
  return 1;
}
// Pushed with its length, so the source reaches Lua whole even if it holds a zero byte. The
// fragment getter does the same.
int programGetVertexSource(lua_State* L) {
  const std::string& s = self<GLProgram, GLProgram>(L, "getVertexSource").vertexSource;
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}
int programGetFragmentSource(lua_State* L) {
  const std::string& s = self<GLProgram, GLProgram>(L, "getFragmentSource").fragmentSource;
  lua_pushlstring(L, s.data(), s.size());
  return 1;
}

const Binding kProgramMethods[] = {
    {"getName", programGetName, "(): string", "The program's name."},
    {"getVertexSource", programGetVertexSource, "(): string", "The vertex shader's source."},
    {"getFragmentSource", programGetFragmentSource, "(): string", "The fragment shader's source."},
};
const Binding kProgramStatics[] = {
    {"create", programCreate, "(name: string, vertexSource?: string, fragmentSource?: string): GLProgram",
     "A named program from shader sources."},
    {"createWithFilenames", programCreateWithFilenames,
     "(name: string, vsh: string, fsh: string): GLProgram?",
     "A named program from shader files; nil when one is missing."},
};

// Keeps both template arguments in one place; they have to agree with the registerType call for
// GLProgramState at the end.
GLProgramState& stateSelf(lua_State* L, const char* method) {
  return self<GLProgramState, GLProgramState>(L, method);
}

// Each call makes a new state around the given program, so scripts can hold several states made
// from the same program.
int stateCreate(lua_State* L) {
  pushObject(L, std::make_shared<GLProgramState>(argObject<GLProgram, GLProgram>(L, 1)));
  return 1;
}
int stateGetGLProgram(lua_State* L) {
  pushObject(L, stateSelf(L, "getGLProgram").getGLProgram());
  return 1;
}
int stateSetUniformFloat(lua_State* L) {
  stateSelf(L, "setUniformFloat").setUniformFloat(argText(L, 2), argFloat(L, 3));
  return 0;
}
// Takes the value as a table or as two numbers: setUniformVec2("dir", {x=1, y=0}) and
// setUniformVec2("dir", 1, 0) end in the same call. With a table, index 4 is not read.
int stateSetUniformVec2(lua_State* L) {
  GLProgramState& s = stateSelf(L, "setUniformVec2");
  if (lua_type(L, 3) == LUA_TTABLE) {
    Vec2 v = argVec2(L, 3);
    s.setUniformVec2(argText(L, 2), v.x, v.y);
  } else {
    s.setUniformVec2(argText(L, 2), argFloat(L, 3), argFloat(L, 4));
  }
  return 0;
}
// Unlike the vec2 setter this has no table form: the four numbers must stand at indices 3 to 6.
int stateSetUniformVec4(lua_State* L) {
  stateSelf(L, "setUniformVec4")
      .setUniformVec4(argText(L, 2), argFloat(L, 3), argFloat(L, 4), argFloat(L, 5), argFloat(L, 6));
  return 0;
}
int stateGetUniform(lua_State* L) {
  std::optional<std::vector<float>> u = stateSelf(L, "getUniform").uniform(argText(L, 2));
  // An unset uniform gives nil and not an empty table, so a script can tell it apart from one that
  // holds numbers.
  if (!u) {
    lua_pushnil(L);
    return 1;
  }
  lua_createtable(L, static_cast<int>(u->size()), 0);
  for (std::size_t i = 0; i < u->size(); ++i) {
    lua_pushnumber(L, (*u)[i]);
    // The number is on top and the table just below it, hence -2; lua_rawseti pops the number,
    // leaving the table on top for the next round. Lua arrays start at 1, so u[0] goes to slot 1.
    lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
  }
  return 1;
}

const Binding kStateMethods[] = {
    {"getGLProgram", stateGetGLProgram, "(): GLProgram", "The program."},
    {"setUniformFloat", stateSetUniformFloat, "(name: string, v: number)", "Sets a float uniform."},
    {"setUniformVec2", stateSetUniformVec2, "(name: string, x: number|Vec2, y?: number)",
     "Sets a vec2 uniform."},
    {"setUniformVec4", stateSetUniformVec4, "(name: string, x: number, y: number, z: number, w: number)",
     "Sets a vec4 uniform."},
    {"getUniform", stateGetUniform, "(name: string): number[]?", "A uniform's numbers; nil when unset."},
};
const Binding kStateStatics[] = {
    {"create", stateCreate, "(program: GLProgram): GLProgramState", "Uniform values for a program."},
};

}  // namespace

// The cache tables are published as plain function sets, the objects as classes. The nullptr is
// the place for a parent class, which none of these has. Texture comes without statics, so scripts
// obtain one from the cache and cannot construct it. The name given to registerType must match the
// one given to publishClass, and its template pair must match the pair used by self and argObject
// for that type.
void publishEngineCaches(lua_State* L) {
  publishFunctions(L, "felt.TextureCache", kTextureCache);
  publishFunctions(L, "felt.SpriteFrameCache", kFrameCache);
  publishFunctions(L, "felt.ProgramCache", kProgramCache);
  publishClass(L, {"Texture", nullptr, kTextureMethods});
  publishClass(L, {"SpriteFrame", nullptr, kFrameMethods, kFrameStatics});
  publishClass(L, {"GLProgram", nullptr, kProgramMethods, kProgramStatics});
  publishClass(L, {"GLProgramState", nullptr, kStateMethods, kStateStatics});
  registerType<Texture, Texture>(L, "Texture");
  registerType<SpriteFrame, SpriteFrame>(L, "SpriteFrame");
  registerType<GLProgram, GLProgram>(L, "GLProgram");
  registerType<GLProgramState, GLProgramState>(L, "GLProgramState");
}

}  // namespace felt::script
