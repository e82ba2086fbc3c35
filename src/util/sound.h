#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/audio_engine.h"
#include "platform/simple_effect_player.h"
#include "platform/user_default.h"
#include "platform/vibrator.h"

namespace felt {

// The client's sound service: effects and one background track from the
// "sfx/" folder, the effect and music volumes, the player's per-game music
// and vibration switches, and the vibrator. The switches and the current game
// are read at each call, so a change takes effect with the next one.
class Sound {
 public:
  // Sound names: paths below "sfx/" without the ".mp3".
  struct SID {
    static constexpr const char* gongneng_btn = "poker/gongneng_btn";
    static constexpr const char* xingpaiquan = "poker/xingpaiquan";
    static constexpr const char* check = "poker/check";
    static constexpr const char* chouma_01 = "poker/chouma_01";
    static constexpr const char* chouma_02 = "poker/chouma_02";
    static constexpr const char* fanpai = "poker/fanpai";
    static constexpr const char* fapai = "poker/fapai";
    static constexpr const char* fold = "poker/fold";
    static constexpr const char* movechips = "poker/movechips";
    static constexpr const char* lobbyBg = "gamebg";
    static constexpr const char* pack = "teenPatti/pack";
    static constexpr const char* see = "teenPatti/see";
    static constexpr const char* timewarn = "rummy/timewarn";
    static constexpr const char* mopai = "rummy/mopai";
    static constexpr const char* rengchouma = "teenPatti/rengchouma";
    static constexpr const char* shouchouma = "teenPatti/shouchouma";
    static constexpr const char* daojishi = "daojishi";
    static constexpr const char* fanpai_lhd = "lhd/fanpai_lhd";
    static constexpr const char* lhdBg = "lhd/lhdBg";
    static constexpr const char* failure = "lhd/failure";
    static constexpr const char* victory = "lhd/victory";
    static constexpr const char* vs = "lhd/vs";
    static constexpr const char* start_betting = "lhd/start_betting";
    static constexpr const char* stop_betting = "lhd/stop_betting";
  };
  struct SidEntry {
    std::string_view identifier;
    std::string_view name;
  };
  // Every identifier with its sound name, for publishing to scripts.
  static const std::array<SidEntry, 24>& sidTable();

  // Game ids whose switches differ from the lobby's (Dragon Tiger, Poker War).
  static constexpr std::int64_t kGameLHD = 1009;
  static constexpr std::int64_t kGamePokerWar = 1011;
  static constexpr const char* kEffectVolumeKey = "Sound_Eft_Percent";
  static constexpr const char* kMusicVolumeKey = "Music_Percent";

  // `currentGameId` and `isAndroid` are asked at each call.
  Sound(AudioEngine& engine, const UserDefault& store, Vibrator& vibrator,
        std::function<std::int64_t()> currentGameId, std::function<bool()> isAndroid);

  void playClickBtnSound() { playEffect(SID::gongneng_btn); }
  // The effect's handle (AudioEngine::kInvalidAudioId when the file cannot be
  // played); nullopt for an empty name.
  std::optional<int> playEffect(const std::string& name, bool loop = false);
  void stopEffect(std::optional<int> handle);
  void pauseEffect(std::optional<int> handle);
  void resumeEffect(std::optional<int> handle);
  // A full path, played once at full volume whatever the settings.
  void playVoice(const std::string& path);

  void playMusic(const std::string& name, bool loop = false);
  void stopMusic();
  std::optional<int> musicAudioID() const { return musicAudioID_; }

  void setSoundEffectVolume(std::int64_t percent);
  std::int64_t getSoundEffectVolume() const { return soundEffectVolume_; }
  void setMusicVolume(std::int64_t percent);
  std::int64_t getMusicVolume() const { return musicVolume_; }

  void pauseAllSound() { engine_.pauseAll(); }
  void resumeAllSound() { engine_.resumeAll(); }

  void vibrate(double seconds = 1);

 private:
  static std::string fileOf(const std::string& name) { return "sfx/" + name + ".mp3"; }
  bool musicRefused(const std::string& name) const;

  AudioEngine& engine_;
  SimpleEffectPlayer effects_;
  const UserDefault& store_;
  Vibrator& vibrator_;
  std::function<std::int64_t()> currentGameId_;
  std::function<bool()> isAndroid_;
  std::int64_t soundEffectVolume_ = 100;
  std::int64_t musicVolume_ = 100;
  std::optional<int> musicAudioID_;
};

}  // namespace felt
