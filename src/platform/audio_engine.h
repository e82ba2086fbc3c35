#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/line_sink.h"
#include "platform/file_utils.h"

namespace felt {

class AudioDevice;

// Plays sound files by handle. The bookkeeping (handles, states, volumes,
// cache) is the same whether sound reaches a real device or not: create()
// leaves the audio device (and the mixer library) to be opened after
// start-up, on a thread of its own from the second update() on (or at once
// for a sound wanted sooner), and falls back to a silent device when none
// opens, so a missing file fails the same way on a machine without sound.
//
// Paths are resolved through the file search paths. Handles count up from 0
// and are never reused. A handle stays valid
// until its sound is stopped or, for a sound played once, has finished (seen
// at the next update(); the silent device finishes such sounds there).
class AudioEngine {
 public:
  static constexpr int kInvalidAudioId = -1;
  enum class AudioState { Error = -1, Initializing = 0, Playing = 1, Paused = 2 };

  // Tries the real device first unless `allowDevice` is false.
  static std::unique_ptr<AudioEngine> create(const FileUtils& files, LineSink& sink, bool allowDevice = true);
  static std::unique_ptr<AudioEngine> createSilent(const FileUtils& files, LineSink& sink);

  AudioEngine(const FileUtils& files, LineSink& sink, std::unique_ptr<AudioDevice> device);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // True when sound reaches a real device.
  bool isAudible() const;

  // A handle, or kInvalidAudioId when the file is missing or cannot be played
  // (one line to the sink). The volume is clamped to 0..1.
  int play2d(const std::string& path, bool loop = false, float volume = 1.0f);
  void stop(int audioId);
  void stopAll();
  void pause(int audioId);
  // Returns the handles it paused (those that were playing), so that what
  // was paused before stays paused when only these are resumed.
  std::vector<int> pauseAll();
  void resume(int audioId);
  void resumeAll();
  void setVolume(int audioId, float volume);
  float getVolume(int audioId) const;  // 0 for an unknown handle
  AudioState getState(int audioId) const;
  bool isLoop(int audioId) const;
  std::size_t playingCount() const { return sounds_.size(); }

  bool preload(const std::string& path);
  // Stops every sound of the file first.
  void uncache(const std::string& path);
  void uncacheAll();

  // One background track at a time: playing a new one stops the old.
  bool playBackgroundMusic(const std::string& path, bool loop = true);
  void stopBackgroundMusic();
  void setBackgroundMusicVolume(float volume);
  float getBackgroundMusicVolume() const { return musicVolume_; }
  bool isBackgroundMusicPlaying() const;

  // Once per frame: forgets sounds that have finished.
  void update();

 private:
  struct Sound {
    std::string path;
    int voice;
    bool loop;
    float volume;
    bool paused;
  };
  std::string resolve(const std::string& path) const;
  Sound* find(int audioId);
  const Sound* find(int audioId) const;

  const FileUtils& files_;
  LineSink& sink_;
  std::unique_ptr<AudioDevice> device_;
  std::map<int, Sound> sounds_;
  int nextId_ = 0;
  int musicId_ = kInvalidAudioId;
  float musicVolume_ = 1.0f;
};

}  // namespace felt
