// felt.LayoutReader (node trees from the shell's layout files) and
// felt.ActionTimeline (a layout's keyed animations).
#include <string>

#include "engine/layout/action_timeline.h"
#include "engine/layout/layout_reader.h"
#include "script/bind_engine_common.h"
#include "script/bindings.h"

namespace felt::script {
namespace {

// Turns layout files or layout text into node trees for Lua and gives scripts control of the
// timeline that may come with them. A reader function builds a LayoutReader on the shared assets
// for the one call; the loading forms pass the result through push, which returns the root first
// and the timeline second. The timeline functions take that second value as self and forward to
// it. Since a timeline is held as an Action, its handle can also be used where an action is taken.
int push(lua_State* L, const CSLayout& layout) {
  pushObject(L, layout.root);
  pushObject(L, layout.timeline);
  return 2;
}

// Returns the root alone; a script that needs the file's timeline must use load.
int readerCreateNode(lua_State* L) {
  LayoutReader reader(assetsOf(L));
  pushObject(L, reader.createNode(argText(L, 1)));
  return 1;
}
int readerLoad(lua_State* L) {
  LayoutReader reader(assetsOf(L));
  return push(L, reader.load(argText(L, 1)));
}
// The text has no path to identify it, so an optional name stands in, with "layout" as the
// default.
int readerLoadFromText(lua_State* L) {
  LayoutReader reader(assetsOf(L));
  return push(L, reader.loadFromText(argText(L, 1), optText(L, 2, "layout")));
}

const Binding kReaderStatics[] = {
    {"createNode", readerCreateNode, "(path: string): Node?",
     "The root node of a layout file found through the search paths; nil (and one log line) when it is bad."},
    {"load", readerLoad, "(path: string): Node?, ActionTimeline?",
     "The root node and the file's timeline (nil when it has none); the timeline is not yet running."},
    {"loadFromText", readerLoadFromText, "(json: string, name?: string): Node?, ActionTimeline?",
     "The same from layout text; `name` is used in log lines."},
};

// The second template argument is the type the handle is rooted in. It must be Action here, as in
// the registerType call below.
ActionTimeline& timelineSelf(lua_State* L, const char* method) {
  return self<ActionTimeline, Action>(L, method);
}

// The loop flag is read with argBool and has no default, unlike the one in gotoFrameAndPlay.
int timelinePlay(lua_State* L) {
  ActionTimeline& t = timelineSelf(L, "play");
  lua_pushboolean(L, t.play(argText(L, 2), argBool(L, 3)));
  return 1;
}
// Accepts several call shapes. With a duration of 60, (10) plays 10..60 looping, (10, false) plays
// 10..60 once, (10, 30) plays 10..30 looping and (10, 30, false) plays 10..30 once.
int timelineGotoFrameAndPlay(lua_State* L) {
  ActionTimeline& t = timelineSelf(L, "gotoFrameAndPlay");
  int start = static_cast<int>(argInteger(L, 2));
  if (isNoneOrNil(L, 3)) {
    t.gotoFrameAndPlay(start, t.getDuration(), true);
  } else if (lua_type(L, 3) == LUA_TBOOLEAN) {
    t.gotoFrameAndPlay(start, t.getDuration(), argBool(L, 3));
  } else {
    t.gotoFrameAndPlay(start, static_cast<int>(argInteger(L, 3)), optBool(L, 4, true));
  }
  return 0;
}
int timelineGotoFrameAndPause(lua_State* L) {
  timelineSelf(L, "gotoFrameAndPause").gotoFrameAndPause(static_cast<int>(argInteger(L, 2)));
  return 0;
}
int timelinePause(lua_State* L) {
  timelineSelf(L, "pause").pause();
  return 0;
}
int timelineResume(lua_State* L) {
  timelineSelf(L, "resume").resume();
  return 0;
}
int timelineIsPlaying(lua_State* L) {
  lua_pushboolean(L, timelineSelf(L, "isPlaying").isPlaying());
  return 1;
}
int timelineGetCurrentFrame(lua_State* L) {
  lua_pushinteger(L, timelineSelf(L, "getCurrentFrame").getCurrentFrame());
  return 1;
}
int timelineGetDuration(lua_State* L) {
  lua_pushinteger(L, timelineSelf(L, "getDuration").getDuration());
  return 1;
}
int timelineIsAnimationInfoExists(lua_State* L) {
  lua_pushboolean(L, timelineSelf(L, "IsAnimationInfoExists").IsAnimationInfoExists(argText(L, 2)));
  return 1;
}
int timelineSetFrameEventCallFunc(lua_State* L) {
  ActionTimeline& t = timelineSelf(L, "setFrameEventCallFunc");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  // Nil or no argument removes the current handler, so a script needs no separate call to
  // unregister.
  if (!fn) {
    t.setFrameEventCallFunc(nullptr);
    return 0;
  }
  // Copies the function out of the optional into the lambda, which the timeline keeps after this
  // call has returned.
  t.setFrameEventCallFunc([fn = *fn](const std::string& event, int frame) { fn(event, frame); });
  return 0;
}
// Clears and stores its handler in the same way as setFrameEventCallFunc, but the handler is
// called without arguments.
int timelineSetLastFrameCallFunc(lua_State* L) {
  ActionTimeline& t = timelineSelf(L, "setLastFrameCallFunc");
  std::optional<LuaFunction> fn = optFunction(L, 2);
  if (!fn) {
    t.setLastFrameCallFunc(nullptr);
    return 0;
  }
  t.setLastFrameCallFunc([fn = *fn] { fn(); });
  return 0;
}

const Binding kTimelineMethods[] = {
    {"play", timelinePlay, "(name: string, loop: boolean): boolean",
     "Plays a named animation of the file; false for an unknown name."},
    {"gotoFrameAndPlay", timelineGotoFrameAndPlay, "(start: integer, end?: integer|boolean, loop?: boolean)",
     "Plays frames start..end (the whole timeline without an end), looping unless false."},
    {"gotoFrameAndPause", timelineGotoFrameAndPause, "(frame: integer)", "Shows one frame and stops there."},
    {"pause", timelinePause, "()", "Stops advancing."},
    {"resume", timelineResume, "()", "Advances again."},
    {"isPlaying", timelineIsPlaying, "(): boolean", "It advances with the frames."},
    {"getCurrentFrame", timelineGetCurrentFrame, "(): integer", "The frame shown."},
    {"getDuration", timelineGetDuration, "(): integer", "The last frame of the timeline."},
    {"IsAnimationInfoExists", timelineIsAnimationInfoExists, "(name: string): boolean",
     "The file names an animation so."},
    {"setFrameEventCallFunc", timelineSetFrameEventCallFunc, "(handler?: fun(event: string, frame: integer))",
     "Told of the file's frame events as their frames are reached."},
    {"setLastFrameCallFunc", timelineSetLastFrameCallFunc, "(handler?: fun())",
     "Told when the played range reaches its end (each round when looping)."},
};

}  // namespace

// LayoutReader is a plain function table, since no reader object is handed to Lua. ActionTimeline
// names Action as its parent class, and its type is registered with Action as root to match
// timelineSelf.
void publishEngineLayout(lua_State* L) {
  publishFunctions(L, "felt.LayoutReader", kReaderStatics);
  publishClass(L, {"ActionTimeline", "Action", kTimelineMethods});
  registerType<ActionTimeline, Action>(L, "ActionTimeline");
}

}  // namespace felt::script
