// Sound, its SID table and gt.soundEngine, the one instance of the run.

#include "core/global_state.h"
#include "script/bindings.h"
#include "script/lua_bind.h"
#include "script/lua_object.h"
#include "script/script_context.h"
#include "util/sound.h"

namespace felt::script {

namespace {

// The shell owns the instance and outlives the script host: the handle
// holds it without owning it.
std::shared_ptr<Sound> theSound(lua_State* L) {
  // The aliasing constructor pairs an empty owner with the address of the context's Sound. The
  // pointer has no reference count, so dropping the last Lua handle deletes nothing. It also
  // cannot prolong the Sound's life, and a weak_ptr made from it counts as expired.
  return std::shared_ptr<Sound>(std::shared_ptr<Sound>(), &contextOf(L).sound);
}

// Lets a script hand on what playEffect gave it without a test: the nil for an empty name becomes
// nullopt, and the stop, pause and resume calls then have nothing to act on.
std::optional<int> optHandle(lua_State* L, int i) {
  if (isNoneOrNil(L, i)) return std::nullopt;
  return static_cast<int>(argInteger(L, i));
}

bool readSoundField(lua_State* L, void* root, std::string_view key) {
  // registerType<Sound, Sound> makes Sound its own root type, so the void pointer is cast straight
  // back to Sound. The node classes have to go through Node instead.
  const Sound& sound = *static_cast<const Sound*>(root);
  // The return value tells whether the key was known. On true exactly one value has been pushed,
  // on false none. The comma expression pushes first and then yields true.
  if (key == "soundEffectVolume") return lua_pushinteger(L, sound.getSoundEffectVolume()), true;
  if (key == "musicVolume") return lua_pushinteger(L, sound.getMusicVolume()), true;
  if (key == "musicAudioID") {
    if (sound.musicAudioID()) {
      lua_pushinteger(L, *sound.musicAudioID());
    } else {
      // With no track the field is known but has no value: nil is pushed and true returned, so the
      // lookup ends here.
      lua_pushnil(L);
    }
    return true;
  }
  return false;
}

// One handle for the run's one Sound; its fields are read live.
void pushSound(lua_State* L) {
  // The handle goes on the stack first, because toHandle and attachFieldReader both work on the
  // top slot.
  pushObject(L, theSound(L));
  detail::Handle* handle = detail::toHandle(L, -1);
  // A handle already marked as peered is left alone, so calling create again does not attach a
  // second reader. If toHandle gives null, the pushed value stays as it is.
  if (handle && !handle->peered) detail::attachFieldReader(L, -1, readSoundField);
}

int create(lua_State* L) {
  // Makes no new Sound; each call answers with the run's one instance. No argument is read, so
  // Sound.create() and Sound:create() are the same.
  pushSound(L);
  return 1;
}
int playClickBtnSound(lua_State* L) {
  // Slot 1 holds the Sound itself in all the methods below, so they are called with ':' and their
  // own arguments start at 2.
  self<Sound, Sound>(L, "playClickBtnSound").playClickBtnSound();
  return 0;
}
int playEffect(lua_State* L) {
  Sound& sound = self<Sound, Sound>(L, "playEffect");
  // A missing name is read as the empty string, which yields no handle.
  const std::optional<int> handle = sound.playEffect(optText(L, 2, ""), argBool(L, 3));
  // Returning no value reads as nil in an assignment such as `local h = sound:playEffect("")`.
  if (!handle) return 0;
  lua_pushinteger(L, *handle);
  return 1;
}
int stopEffect(lua_State* L) {
  self<Sound, Sound>(L, "stopEffect").stopEffect(optHandle(L, 2));
  return 0;
}
int pauseEffect(lua_State* L) {
  self<Sound, Sound>(L, "pauseEffect").pauseEffect(optHandle(L, 2));
  return 0;
}
int resumeEffect(lua_State* L) {
  self<Sound, Sound>(L, "resumeEffect").resumeEffect(optHandle(L, 2));
  return 0;
}
int playVoice(lua_State* L) {
  // The path has no default, unlike the names of playEffect and playMusic, which fall back to the
  // empty string.
  self<Sound, Sound>(L, "playVoice").playVoice(argText(L, 2));
  return 0;
}
int playMusic(lua_State* L) {
  self<Sound, Sound>(L, "playMusic").playMusic(optText(L, 2, ""), argBool(L, 3));
  return 0;
}
int stopMusic(lua_State* L) {
  self<Sound, Sound>(L, "stopMusic").stopMusic();
  return 0;
}
int setSoundEffectVolume(lua_State* L) {
  self<Sound, Sound>(L, "setSoundEffectVolume").setSoundEffectVolume(argInteger(L, 2));
  return 0;
}
int getSoundEffectVolume(lua_State* L) {
  lua_pushinteger(L, self<Sound, Sound>(L, "getSoundEffectVolume").getSoundEffectVolume());
  return 1;
}
int setMusicVolume(lua_State* L) {
  self<Sound, Sound>(L, "setMusicVolume").setMusicVolume(argInteger(L, 2));
  return 0;
}
int getMusicVolume(lua_State* L) {
  lua_pushinteger(L, self<Sound, Sound>(L, "getMusicVolume").getMusicVolume());
  return 1;
}
int pauseAllSound(lua_State* L) {
  self<Sound, Sound>(L, "pauseAllSound").pauseAllSound();
  return 0;
}
int resumeAllSound(lua_State* L) {
  self<Sound, Sound>(L, "resumeAllSound").resumeAllSound();
  return 0;
}
int vibrate(lua_State* L) {
  // The length is in seconds and becomes 1 when the script gives none.
  self<Sound, Sound>(L, "vibrate").vibrate(optNumber(L, 2, 1));
  return 0;
}

const Binding kSoundMethods[] = {
    {"playClickBtnSound", playClickBtnSound, "()", "Plays the button click once."},
    {"playEffect", playEffect, "(name: string, loop?: boolean): integer?",
     "Plays \"sfx/<name>.mp3\" at the effect volume; the effect's handle, nil for an empty name."},
    {"stopEffect", stopEffect, "(handle?: integer)", "Stops the effect; nothing for nil."},
    {"pauseEffect", pauseEffect, "(handle?: integer)", "Pauses the effect; nothing for nil."},
    {"resumeEffect", resumeEffect, "(handle?: integer)", "Resumes the effect; nothing for nil."},
    {"playVoice", playVoice, "(path: string)", "Plays the file once at full volume, whatever the settings."},
    {"playMusic", playMusic, "(name: string, loop?: boolean)",
     "Replaces the background track, unless the player's music switch for it is off."},
    {"stopMusic", stopMusic, "()", "Stops the background track."},
    {"setSoundEffectVolume", setSoundEffectVolume, "(percent: integer)", "Sets the effect volume (0-100)."},
    {"getSoundEffectVolume", getSoundEffectVolume, "(): integer", "The effect volume in percent."},
    {"setMusicVolume", setMusicVolume, "(percent: integer)",
     "Sets the music volume, also of the playing track."},
    {"getMusicVolume", getMusicVolume, "(): integer", "The music volume in percent."},
    {"pauseAllSound", pauseAllSound, "()", "Pauses everything playing."},
    {"resumeAllSound", resumeAllSound, "()", "Resumes everything paused."},
    {"vibrate", vibrate, "(seconds?: number)",
     "Vibrates the device (1 s) unless the current game's vibration switch is off."},
};

// Kept apart from the methods because create needs no Sound in slot 1.
const Binding kSoundStatics[] = {
    {"create", create, "(): Sound", "The run's one sound service (gt.soundEngine)."},
};

}  // namespace

void publishSound(lua_State* L) {
  // The second type argument is the root that field readers receive as a void pointer;
  // readSoundField depends on its being Sound.
  registerType<Sound, Sound>(L, "Sound");
  publishClass(L, {"Sound", nullptr, kSoundMethods, kSoundStatics, ""});
  Value sid = Value::table();
  // The identifier is the key and the name the value, so Sound.SID entries can be passed directly
  // to playEffect, which adds the folder and the extension.
  for (const Sound::SidEntry& entry : Sound::sidTable()) sid.set(Value(entry.identifier), Value(entry.name));
  publishValue(L, "Sound", "SID", sid, "Sound names by identifier (paths below \"sfx/\" without \".mp3\").");
  // Gives only the name and the description, with an empty Value. The handle itself is stored by
  // the raw write below, which therefore has to come after this call.
  publishValue(L, "gt", "soundEngine", Value(), "The run's Sound, created at start.");
  // A raw entry: soundEngine is not one of gt's declared fields.
  lua_getglobal(L, "gt");
  // Builds the order lua_rawset expects: gt at -3, the key at -2 and the handle on top. It takes
  // the key and the handle, and the last pop removes gt.
  lua_pushliteral(L, "soundEngine");
  pushSound(L);
  // A raw write runs no __newindex of gt.
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

}  // namespace felt::script
