/*
 * Plays sounds by turning a name into a file path and a stored percentage into an engine gain.
 * Effects take one of two routes, chosen by isAndroid_ at each play, while music and voices go
 * straight to the engine. A single optional id tracks the running background track, so starting,
 * stopping and volume changes all act on the same one. Music and vibration first consult switches
 * in the user defaults, and a switch that was never stored counts as on.
 */
#include "util/sound.h"

namespace felt {

const std::array<Sound::SidEntry, 24>& Sound::sidTable() {
  static const std::array<SidEntry, 24> table = {{
      {"gongneng_btn", SID::gongneng_btn},
      {"xingpaiquan", SID::xingpaiquan},
      {"check", SID::check},
      {"chouma_01", SID::chouma_01},
      {"chouma_02", SID::chouma_02},
      {"fanpai", SID::fanpai},
      {"fapai", SID::fapai},
      {"fold", SID::fold},
      {"movechips", SID::movechips},
      {"lobbyBg", SID::lobbyBg},
      {"pack", SID::pack},
      {"see", SID::see},
      {"timewarn", SID::timewarn},
      {"mopai", SID::mopai},
      {"rengchouma", SID::rengchouma},
      {"shouchouma", SID::shouchouma},
      {"daojishi", SID::daojishi},
      {"fanpai_lhd", SID::fanpai_lhd},
      {"lhdBg", SID::lhdBg},
      {"failure", SID::failure},
      {"victory", SID::victory},
      {"vs", SID::vs},
      {"start_betting", SID::start_betting},
      {"stop_betting", SID::stop_betting},
  }};
  return table;
}

Sound::Sound(AudioEngine& engine, const UserDefault& store, Vibrator& vibrator,
             std::function<std::int64_t()> currentGameId, std::function<bool()> isAndroid)
    : engine_(engine),
      effects_(engine),
      store_(store),
      vibrator_(vibrator),
      currentGameId_(std::move(currentGameId)),
      isAndroid_(std::move(isAndroid)) {
  // The setters run in the body because setSoundEffectVolume calls isAndroid_, which must already
  // be initialised.
  setSoundEffectVolume(store_.getIntegerForKey(kEffectVolumeKey, 100));
  setMusicVolume(store_.getIntegerForKey(kMusicVolumeKey, 100));
}

std::optional<int> Sound::playEffect(const std::string& name, bool loop) {
  if (name.empty()) return std::nullopt;
  // On Android the effect player already holds the shared volume from setSoundEffectVolume, so no
  // gain is passed. Elsewhere the gain is worked out for each play: 50 percent gives 0.5.
  if (isAndroid_()) return effects_.playEffect(fileOf(name), loop);
  return engine_.play2d(fileOf(name), loop, static_cast<float>(soundEffectVolume_) * 0.01f);
}

void Sound::stopEffect(std::optional<int> handle) {
  if (handle) effects_.stopEffect(*handle);
}

void Sound::pauseEffect(std::optional<int> handle) {
  if (handle) effects_.pauseEffect(*handle);
}

void Sound::resumeEffect(std::optional<int> handle) {
  if (handle) effects_.resumeEffect(*handle);
}

void Sound::playVoice(const std::string& path) {
  engine_.play2d(path, false, 1.0f);
}

bool Sound::musicRefused(const std::string& name) const {
  // Only the two background tracks have switches, and any other name is let through. The lhdBg
  // track follows the current game's own switch, and in a third game it is not refused.
  if (name == SID::lobbyBg) return !store_.getBoolForKey("SAVE_SOUND_SET", true);
  if (name != SID::lhdBg) return false;
  std::int64_t game = currentGameId_();
  if (game == kGameLHD) return !store_.getBoolForKey("SAVE_LHD_SOUND_SET", true);
  if (game == kGamePokerWar) return !store_.getBoolForKey("SAVE_POKERWAR_SOUND_SET", true);
  return false;
}

void Sound::playMusic(const std::string& name, bool loop) {
  // The refusal comes before stopMusic, so an empty or switched-off name leaves the current track
  // playing.
  if (name.empty() || musicRefused(name)) return;
  stopMusic();
  int id = engine_.play2d(fileOf(name), loop, static_cast<float>(musicVolume_) * 0.01f);
  // After a failed start the id stays empty, as stopMusic has just reset it.
  if (id != AudioEngine::kInvalidAudioId) musicAudioID_ = id;
}

void Sound::stopMusic() {
  if (!musicAudioID_) return;
  engine_.stop(*musicAudioID_);
  musicAudioID_.reset();
}

void Sound::setSoundEffectVolume(std::int64_t percent) {
  soundEffectVolume_ = percent;
  // Off Android the percentage is only stored, and the next playEffect reads it.
  if (isAndroid_()) effects_.setEffectsVolume(static_cast<float>(percent) * 0.01f);
}

void Sound::setMusicVolume(std::int64_t percent) {
  musicVolume_ = percent;
  if (musicAudioID_) engine_.setVolume(*musicAudioID_, static_cast<float>(percent) * 0.01f);
}

void Sound::vibrate(double seconds) {
  std::int64_t game = currentGameId_();
  const char* key = game == kGameLHD        ? "SAVE_LHD_VIBRATE_SET"
                    : game == kGamePokerWar ? "SAVE_POKERWAR_VIBRATE_SET"
                                            : "SAVE_VIBRATE_SET";
  if (store_.getBoolForKey(key, true)) vibrator_.vibrate(seconds);
}

}  // namespace felt
