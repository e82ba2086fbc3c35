/*
 * Tests the audio engine in two forms: a silent one, which keeps handles, states and volumes
 * without any output, and the real one on SDL's dummy or a missing driver. A sound is found
 * through FileUtils, gets a handle from play2d, and is followed by that handle until it is stopped
 * or a frame update ends it. Messages go to a recording sink, where tests count them. The device
 * tests share the process, its environment and its loaded libraries, so they must not assume that
 * the mixer is still unloaded.
 */
#include "platform/audio_engine.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/simple_effect_player.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

using State = AudioEngine::AudioState;
using test::RecordingSink;
using test::TempDir;

// A valid mono 16-bit WAV of the given length, for devices that decode.
std::string wav(int samples) {
  // Writes the low n bytes of v, least significant first, as WAV requires: 22050 is 0x5622, so
  // four bytes give 22 56 00 00.
  auto le = [](std::uint32_t v, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
  };
  // Two bytes a sample, so 100 samples give 200 bytes of data.
  std::uint32_t data = static_cast<std::uint32_t>(samples) * 2;
  // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
  // for the data header make 36, plus the data. The byte rate 44100 is 22050 samples of two bytes;
  // the samples are zero, which is silence.
  return "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(22050, 4) +
         le(44100, 4) + le(2, 2) + le(16, 2) + "data" + le(data, 4) + std::string(data, '\0');
}

// A silent engine with two sounds to play. The engine is declared last, so it is destroyed before
// the files and the sink it was made with.
struct Silent {
  TempDir res;
  TempDir writable;
  FileUtils files{res.dir(), writable.dir()};
  RecordingSink sink;
  std::unique_ptr<AudioEngine> engine;
  Silent() {
    res.write("res/sfx/click.mp3", wav(100));
    res.write("res/sfx/bg.mp3", wav(100));
    // Lets the tests say sfx/click.mp3 for the file stored as res/sfx/click.mp3.
    files.addSearchPath("res/");
    engine = AudioEngine::createSilent(files, sink);
  }
};

TEST(AudioEngine, AMissingFileGivesNoHandleAndOneLine) {
  Silent s;
  EXPECT_EQ(s.engine->play2d("sfx/none.mp3"), AudioEngine::kInvalidAudioId);
  // Counted before the calls below, so the one line is play2d's alone.
  ASSERT_EQ(s.sink.lines.size(), 1u);
  EXPECT_NE(s.sink.lines[0].find("sfx/none.mp3"), std::string::npos);
  EXPECT_FALSE(s.engine->preload("sfx/none.mp3"));
  EXPECT_FALSE(s.engine->playBackgroundMusic("sfx/none.mp3"));
  EXPECT_FALSE(s.engine->isBackgroundMusicPlaying());
}

// A looped sound is used so that it cannot end by itself between the steps.
TEST(AudioEngine, HandlesFollowPauseResumeAndStop) {
  Silent s;
  int id = s.engine->play2d("sfx/click.mp3", true, 0.5f);
  ASSERT_NE(id, AudioEngine::kInvalidAudioId);
  EXPECT_FALSE(s.engine->isAudible());
  EXPECT_TRUE(s.engine->isLoop(id));
  EXPECT_FLOAT_EQ(s.engine->getVolume(id), 0.5f);
  EXPECT_EQ(s.engine->getState(id), State::Playing);
  s.engine->pause(id);
  EXPECT_EQ(s.engine->getState(id), State::Paused);
  s.engine->resume(id);
  EXPECT_EQ(s.engine->getState(id), State::Playing);
  s.engine->stop(id);
  // A stopped handle is forgotten, and a handle the engine does not know reports Error; there is
  // no separate state for a sound that has ended.
  EXPECT_EQ(s.engine->getState(id), State::Error);
  s.engine->stop(id);  // twice is harmless
  // A handle never given out must be ignored, since scripts may hold on to stale ones.
  s.engine->pause(12345);
  EXPECT_EQ(s.engine->getState(AudioEngine::kInvalidAudioId), State::Error);
}

// With no device to say when a sound is over, the silent engine ends unlooped sounds at the next
// update. Pausing holds a sound back from that until the first update after it resumes.
TEST(AudioEngine, SoundsPlayedOnceEndWithTheFrameUnlessPaused) {
  Silent s;
  int once = s.engine->play2d("sfx/click.mp3");
  int looped = s.engine->play2d("sfx/click.mp3", true);
  int paused = s.engine->play2d("sfx/click.mp3");
  EXPECT_NE(once, looped);
  s.engine->pause(paused);
  s.engine->update();
  EXPECT_EQ(s.engine->getState(once), State::Error);
  EXPECT_EQ(s.engine->getState(looped), State::Playing);
  EXPECT_EQ(s.engine->getState(paused), State::Paused);
  s.engine->resume(paused);
  s.engine->update();
  EXPECT_EQ(s.engine->getState(paused), State::Error);
  // Three were started and two have ended, which leaves the looped one.
  EXPECT_EQ(s.engine->playingCount(), 1u);
}

// Both ways in are tried with each value, the volume given to play2d and the one given to
// setVolume, so neither can skip the clamp.
TEST(AudioEngine, VolumesAreClampedToTheUnitRange) {
  Silent s;
  struct Case {
    float given, kept;
  } cases[] = {{-0.5f, 0.0f}, {0.0f, 0.0f}, {0.25f, 0.25f}, {1.0f, 1.0f}, {2.0f, 1.0f}};
  for (const auto& c : cases) {
    int id = s.engine->play2d("sfx/click.mp3", true, c.given);
    EXPECT_FLOAT_EQ(s.engine->getVolume(id), c.kept) << c.given;
    s.engine->setVolume(id, c.given);
    EXPECT_FLOAT_EQ(s.engine->getVolume(id), c.kept) << c.given;
  }
}

TEST(AudioEngine, PauseAllAndStopAllReachEverySound) {
  Silent s;
  int a = s.engine->play2d("sfx/click.mp3", true);
  int b = s.engine->play2d("sfx/bg.mp3", true);
  s.engine->pauseAll();
  EXPECT_EQ(s.engine->getState(a), State::Paused);
  EXPECT_EQ(s.engine->getState(b), State::Paused);
  s.engine->resumeAll();
  EXPECT_EQ(s.engine->getState(b), State::Playing);
  s.engine->stopAll();
  EXPECT_EQ(s.engine->playingCount(), 0u);
}

// Uncaching drops the file's data, so sounds still playing from it have to stop, while those of
// other files go on.
TEST(AudioEngine, UncacheStopsOnlyThatFilesSounds) {
  Silent s;
  int click = s.engine->play2d("sfx/click.mp3", true);
  int bg = s.engine->play2d("sfx/bg.mp3", true);
  s.engine->uncache("sfx/click.mp3");
  EXPECT_EQ(s.engine->getState(click), State::Error);
  EXPECT_EQ(s.engine->getState(bg), State::Playing);
}

TEST(AudioEngine, BackgroundMusicIsOneTrackAtItsOwnVolume) {
  Silent s;
  s.engine->setBackgroundMusicVolume(0.3f);
  ASSERT_TRUE(s.engine->playBackgroundMusic("sfx/bg.mp3"));
  ASSERT_TRUE(s.engine->playBackgroundMusic("sfx/click.mp3"));
  // The second track replaced the first; had both been kept, the count would be 2.
  EXPECT_EQ(s.engine->playingCount(), 1u);
  EXPECT_TRUE(s.engine->isBackgroundMusicPlaying());
  s.engine->stopBackgroundMusic();
  EXPECT_FALSE(s.engine->isBackgroundMusicPlaying());
  EXPECT_EQ(s.engine->playingCount(), 0u);
}

// One sound starts before the volume is set and one after, so the player has to change running
// effects and also remember the value for later ones.
TEST(SimpleEffectPlayer, OneVolumeReachesEffectsAlreadyPlaying) {
  Silent s;
  SimpleEffectPlayer player(*s.engine);
  int a = player.playEffect("sfx/click.mp3", true);
  player.setEffectsVolume(0.4f);
  int b = player.playEffect("sfx/bg.mp3", true);
  EXPECT_FLOAT_EQ(s.engine->getVolume(a), 0.4f);
  EXPECT_FLOAT_EQ(s.engine->getVolume(b), 0.4f);
  EXPECT_EQ(player.playEffect("sfx/none.mp3"), AudioEngine::kInvalidAudioId);
}

// SDL's dummy output mixes without hardware, so the device path runs on CI too.
TEST(AudioEngineDevice, DecodesRealFilesAndRefusesUndecodableOnes) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  TempDir res, writable;
  // Ten seconds at 22050 samples a second, far longer than the test needs.
  res.write("ok.wav", wav(22050 * 10));
  res.write("broken.mp3", "this is not audio");
  FileUtils files(res.dir(), writable.dir());
  RecordingSink sink;
  auto engine = AudioEngine::create(files, sink);
  if (!engine->isAudible()) GTEST_SKIP() << "no SDL audio output here";
  int id = engine->play2d("ok.wav", true, 0.5f);
  ASSERT_NE(id, AudioEngine::kInvalidAudioId);
  engine->update();
  EXPECT_EQ(engine->getState(id), State::Playing);
  engine->pause(id);
  engine->update();
  EXPECT_EQ(engine->getState(id), State::Paused);
  // A file that exists but does not decode gives the same answer as a missing one, so callers have
  // one failure to handle.
  EXPECT_EQ(engine->play2d("broken.mp3"), AudioEngine::kInvalidAudioId);
  EXPECT_EQ(engine->play2d("missing.mp3"), AudioEngine::kInvalidAudioId);
}

// Linux lists the files mapped into the process here, including shared libraries. If the list
// cannot be read the text stays empty and the answer is false.
bool mixerLoaded() {
  std::ifstream maps("/proc/self/maps");
  std::stringstream text;
  text << maps.rdbuf();
  return text.str().find("libSDL2_mixer") != std::string::npos;
}

// The arm64 test run has no SDL_mixer of its architecture (it cannot be
// installed beside the host's). Asked only once the engine has tried, since it
// loads the library.
bool mixerInstalled() {
  // The handle is not closed, so after a success the library stays in the process and
  // mixerLoaded() answers true from then on.
  return dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL) != nullptr;
}

// The mixer and its codec libraries cost start-up time, and probing the
// outputs can stall a frame: the device opens on its own thread from the
// second update on (the first frame is shown by then), or at once for a sound wanted before that; a machine
// where none opens plays silently from there.
TEST(AudioEngineDevice, TheDeviceOpensAfterStartUpAndFallsBackToSilence) {
  struct Case {
    const char* driver;
    // Takes each driver through both ways of opening, as the outcome must not depend on which
    // comes first.
    bool updateFirst;  // opened on its thread, else by the first sound
    bool audible;
  } cases[] = {{"dummy", false, true},
               {"dummy", true, true},
               {"no-such-driver", false, false},
               {"no-such-driver", true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.driver) + (c.updateFirst ? ", update first" : ", sound first"));
    ::setenv("SDL_AUDIODRIVER", c.driver, 1);
    TempDir res, writable;
    res.write("ok.wav", wav(2205));
    FileUtils files(res.dir(), writable.dir());
    RecordingSink sink;
    const bool loadedBefore = mixerLoaded();  // by an earlier test of this process
    auto engine = AudioEngine::create(files, sink);
    // Compared with the state before and not with false, because an earlier test or case may have
    // loaded the library; what matters is that create() does not.
    EXPECT_EQ(mixerLoaded(), loadedBefore);
    EXPECT_TRUE(sink.lines.empty());
    if (c.updateFirst) {
      engine->update();
      engine->update();
    }
    const int id = engine->play2d("ok.wav");
    // Read before mixerInstalled() is asked, as that call loads the library itself and would make
    // this true.
    const bool loaded = mixerLoaded();
    if (!loaded && !mixerInstalled()) GTEST_SKIP() << "no SDL_mixer library here";
    EXPECT_TRUE(loaded);
    // Skips only where sound was expected; the cases with a missing driver must still prove the
    // fallback.
    if (c.audible && !engine->isAudible()) GTEST_SKIP() << "no SDL audio output here";
    ASSERT_NE(id, AudioEngine::kInvalidAudioId);
    EXPECT_EQ(engine->isAudible(), c.audible);
    const auto silentLines =
        std::count(sink.lines.begin(), sink.lines.end(), "AudioEngine: no audio device; sound is silent");
    // The fallback is reported exactly once, and not at all when a device opened.
    EXPECT_EQ(silentLines, c.audible ? 0 : 1);
    EXPECT_NE(engine->play2d("ok.wav"), AudioEngine::kInvalidAudioId);
    engine->update();
  }
}

}  // namespace
}  // namespace felt
