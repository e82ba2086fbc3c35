/*
 * Checks Sound against a silent engine and a real settings store in temporary folders. Each test
 * builds a Rig, writes the settings it needs and then makes a Sound from it. Volumes are stored as
 * percentages and read when the Sound is made, while the switches, game id and platform are looked
 * up at the time of the call. Results are read back from the engine by audio id, where a stopped
 * sound reports the state Error. Music has one current track, while effects run side by side.
 */
#include "util/sound.h"

#include <gtest/gtest.h>

#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

using State = AudioEngine::AudioState;
using test::RecordingSink;
using test::TempDir;

// Notes each duration in place of real vibration, so a test can see both whether and for how long
// it was asked for.
class RecordingVibrator final : public Vibrator {
 public:
  void vibrate(double seconds) override { durations.push_back(seconds); }
  std::vector<double> durations;
};

// A real store and a silent engine over files in temp dirs; the game id and
// the platform are plain fields the test changes between calls.
struct Rig {
  TempDir res;
  TempDir writable;
  // The order of these members matters: files uses both folders, and the store and engine use
  // files and sink, so each must be declared after what it is built from.
  FileUtils files{res.dir(), writable.dir()};
  RecordingSink sink;
  UserDefault store{files, sink};
  std::unique_ptr<AudioEngine> engine = AudioEngine::createSilent(files, sink);
  RecordingVibrator vibrator;
  std::int64_t gameId = 0;
  bool android = false;

  // Gives every sound in the table a small placeholder file, so a track that fails to start was
  // refused by a rule and not for want of its file.
  Rig() {
    for (const auto& entry : Sound::sidTable()) res.write("res/sfx/" + std::string(entry.name) + ".mp3", "x");
    res.write("voice/hello.mp3", "x");
    files.addSearchPath("res/");
  }
  // The two lambdas capture this Rig, so it must outlive the Sound and must not be moved. Through
  // them a Sound already made sees later changes to gameId and android.
  Sound make() {
    return Sound(
        *engine, store, vibrator, [this] { return gameId; }, [this] { return android; });
  }
};

TEST(Sound, StartsAtTheStoredVolumesOrFullVolume) {
  Rig rig;
  EXPECT_EQ(rig.make().getSoundEffectVolume(), 100);
  EXPECT_EQ(rig.make().getMusicVolume(), 100);
  // Volumes are read at construction, so these settings need a new Sound to take effect.
  rig.store.setIntegerForKey("Sound_Eft_Percent", 40);
  rig.store.setIntegerForKey("Music_Percent", 70);
  Sound sound = rig.make();
  EXPECT_EQ(sound.getSoundEffectVolume(), 40);
  EXPECT_EQ(sound.getMusicVolume(), 70);
  // The engine works with 0 to 1, so the stored 40 percent becomes 0.4.
  EXPECT_FLOAT_EQ(rig.engine->getVolume(*sound.playEffect(Sound::SID::fold)), 0.4f);
  sound.playMusic(Sound::SID::lobbyBg, true);
  EXPECT_FLOAT_EQ(rig.engine->getVolume(*sound.musicAudioID()), 0.7f);
}

TEST(Sound, EffectsPlayFromTheSoundFolderWhateverTheMusicSwitch) {
  Rig rig;
  // This switch governs the lobby music; the effect below must play even though it is off.
  rig.store.setBoolForKey("SAVE_SOUND_SET", false);
  Sound sound = rig.make();
  std::optional<int> id = sound.playEffect(Sound::SID::chouma_01, true);
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(rig.engine->getState(*id), State::Playing);
  EXPECT_TRUE(rig.engine->isLoop(*id));
  // Two different failures: an empty name gives no id at all, while a name without a file gives
  // the engine's invalid id.
  EXPECT_FALSE(sound.playEffect("").has_value());
  EXPECT_EQ(sound.playEffect("poker/missing"), AudioEngine::kInvalidAudioId);
  sound.pauseEffect(id);
  EXPECT_EQ(rig.engine->getState(*id), State::Paused);
  sound.resumeEffect(id);
  // Stopping without an id must leave the playing effect alone, as the next check shows.
  sound.stopEffect(std::nullopt);
  EXPECT_EQ(rig.engine->getState(*id), State::Playing);
  sound.stopEffect(id);
  EXPECT_EQ(rig.engine->getState(*id), State::Error);
}

TEST(Sound, MusicSwitchesRefuseOnlyTheirTrackInTheirGame) {
  struct Case {
    const char* what;
    bool lobbyOn, lhdOn, pokerWarOn;
    std::int64_t game;
    const char* track;
    bool plays;
  } cases[] = {
      {"lobby music off", false, true, true, 0, Sound::SID::lobbyBg, false},
      {"lobby switch leaves Dragon Tiger music", false, true, true, Sound::kGameLHD, Sound::SID::lhdBg, true},
      {"Dragon Tiger music off in Dragon Tiger", true, false, true, Sound::kGameLHD, Sound::SID::lhdBg,
       false},
      {"Dragon Tiger switch does not reach Poker War", true, false, true, Sound::kGamePokerWar,
       Sound::SID::lhdBg, true},
      {"Poker War switch in Poker War", true, false, false, Sound::kGamePokerWar, Sound::SID::lhdBg, false},
      {"Dragon Tiger track outside both games", true, false, false, 0, Sound::SID::lhdBg, true},
      {"other tracks are never refused", false, false, false, Sound::kGameLHD, Sound::SID::daojishi, true},
  };
  // A fresh Rig for each row keeps switches and tracks of one case out of the next. For lhdBg the
  // game id picks the switch: the Dragon Tiger one in its own game, the Poker War one in Poker
  // War, and none elsewhere.
  for (const auto& c : cases) {
    Rig rig;
    rig.store.setBoolForKey("SAVE_SOUND_SET", c.lobbyOn);
    rig.store.setBoolForKey("SAVE_LHD_SOUND_SET", c.lhdOn);
    rig.store.setBoolForKey("SAVE_POKERWAR_SOUND_SET", c.pokerWarOn);
    rig.gameId = c.game;
    Sound sound = rig.make();
    sound.playMusic(c.track, true);
    EXPECT_EQ(sound.musicAudioID().has_value(), c.plays) << c.what;
  }
}

TEST(Sound, ARefusedTrackLeavesTheCurrentOnePlaying) {
  Rig rig;
  Sound sound = rig.make();
  sound.playMusic(Sound::SID::lhdBg, true);
  int current = *sound.musicAudioID();
  rig.store.setBoolForKey("SAVE_SOUND_SET", false);  // read at the call, not at construction
  sound.playMusic(Sound::SID::lobbyBg, true);
  // The refusal must come before the old track is stopped, or the player would be left in silence.
  EXPECT_EQ(sound.musicAudioID(), current);
  EXPECT_EQ(rig.engine->getState(current), State::Playing);
}

TEST(Sound, ANewTrackStopsThePreviousOne) {
  Rig rig;
  Sound sound = rig.make();
  sound.playMusic(Sound::SID::lobbyBg, true);
  int first = *sound.musicAudioID();
  sound.playMusic(Sound::SID::lhdBg, true);
  EXPECT_EQ(rig.engine->getState(first), State::Error);
  EXPECT_EQ(rig.engine->playingCount(), 1u);
  sound.stopMusic();
  EXPECT_FALSE(sound.musicAudioID().has_value());
  EXPECT_EQ(rig.engine->playingCount(), 0u);
  sound.playMusic("", true);
  // Neither an empty name nor a missing file may leave an id behind as the current music.
  sound.playMusic("missing", true);
  EXPECT_FALSE(sound.musicAudioID().has_value());
}

TEST(Sound, MusicVolumeReachesThePlayingTrackOrWaitsForTheNext) {
  Rig rig;
  Sound sound = rig.make();
  // No music is playing yet, so the volume is kept and applied when the next track starts.
  sound.setMusicVolume(30);
  EXPECT_EQ(rig.engine->playingCount(), 0u);
  sound.playMusic(Sound::SID::lobbyBg, true);
  EXPECT_FLOAT_EQ(rig.engine->getVolume(*sound.musicAudioID()), 0.3f);
  sound.setMusicVolume(80);
  EXPECT_FLOAT_EQ(rig.engine->getVolume(*sound.musicAudioID()), 0.8f);
}

TEST(Sound, EffectVolumeReachesPlayingEffectsOnlyOnAndroid) {
  for (bool android : {false, true}) {
    Rig rig;
    rig.android = android;
    Sound sound = rig.make();
    int playing = *sound.playEffect(Sound::SID::fapai, true);
    // The first effect started at full volume. On Android it drops to 0.2 at once; elsewhere it
    // keeps 1.0, and only effects started later use the new volume.
    sound.setSoundEffectVolume(20);
    int next = *sound.playEffect(Sound::SID::fapai, true);
    EXPECT_FLOAT_EQ(rig.engine->getVolume(playing), android ? 0.2f : 1.0f) << android;
    EXPECT_FLOAT_EQ(rig.engine->getVolume(next), 0.2f) << android;
  }
}

TEST(Sound, VoiceIgnoresBothVolumes) {
  Rig rig;
  Sound sound = rig.make();
  sound.setSoundEffectVolume(10);
  sound.setMusicVolume(10);
  // playVoice is called without taking an id from it, so the test counts on ids that rise by one:
  // the voice gets the id after this effect. The loop keeps the effect from ending first.
  int before = *sound.playEffect(Sound::SID::see, true);
  sound.playVoice(rig.res.file("voice/hello.mp3"));
  EXPECT_FLOAT_EQ(rig.engine->getVolume(before + 1), 1.0f);
  EXPECT_FALSE(rig.engine->isLoop(before + 1));
}

TEST(Sound, PauseAllAndResumeAllReachEffectsAndMusic) {
  Rig rig;
  Sound sound = rig.make();
  int effect = *sound.playEffect(Sound::SID::mopai, true);
  sound.playMusic(Sound::SID::lobbyBg, true);
  sound.pauseAllSound();
  EXPECT_EQ(rig.engine->getState(effect), State::Paused);
  EXPECT_EQ(rig.engine->getState(*sound.musicAudioID()), State::Paused);
  sound.resumeAllSound();
  EXPECT_EQ(rig.engine->getState(effect), State::Playing);
}

TEST(Sound, VibrationObeysOnlyTheCurrentGamesSwitch) {
  struct Case {
    const char* what;
    std::int64_t game;
    bool generalOn, lhdOn, pokerWarOn;
    bool vibrates;
  } cases[] = {
      {"lobby, all on", 0, true, true, true, true},
      {"lobby, general off", 0, false, true, true, false},
      {"Dragon Tiger ignores the general switch", Sound::kGameLHD, false, true, false, true},
      {"Dragon Tiger switch off", Sound::kGameLHD, true, false, true, false},
      {"Poker War switch off", Sound::kGamePokerWar, true, true, false, false},
      {"another game uses the general switch", 1001, true, false, false, true},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.store.setBoolForKey("SAVE_VIBRATE_SET", c.generalOn);
    rig.store.setBoolForKey("SAVE_LHD_VIBRATE_SET", c.lhdOn);
    rig.store.setBoolForKey("SAVE_POKERWAR_VIBRATE_SET", c.pokerWarOn);
    rig.gameId = c.game;
    // Called without a duration, which must record 1.0 second.
    rig.make().vibrate();
    EXPECT_EQ(rig.vibrator.durations, c.vibrates ? std::vector<double>{1.0} : std::vector<double>{})
        << c.what;
  }
}

TEST(Sound, VibrationReadsTheGameAtEachCall) {
  Rig rig;
  rig.store.setBoolForKey("SAVE_LHD_VIBRATE_SET", false);
  Sound sound = rig.make();
  sound.vibrate(0.25);
  rig.gameId = Sound::kGameLHD;
  sound.vibrate(0.25);
  // One Sound serves both calls; the second is dropped because the game id now selects the Dragon
  // Tiger switch, which is off.
  EXPECT_EQ(rig.vibrator.durations, std::vector<double>{0.25});
}

}  // namespace
}  // namespace felt
