#pragma once

#include <set>
#include <string>

#include "platform/audio_engine.h"

namespace felt {

// The phone's simple effect player: effects with a loop flag and one volume
// for all of them, which also reaches effects already playing.
class SimpleEffectPlayer {
 public:
  explicit SimpleEffectPlayer(AudioEngine& engine) : engine_(engine) {}

  // A handle, or AudioEngine::kInvalidAudioId.
  int playEffect(const std::string& path, bool loop = false);
  void stopEffect(int id) { engine_.stop(id); }
  void pauseEffect(int id) { engine_.pause(id); }
  void resumeEffect(int id) { engine_.resume(id); }
  void setEffectsVolume(float volume);
  float getEffectsVolume() const { return volume_; }

 private:
  AudioEngine& engine_;
  std::set<int> effects_;
  float volume_ = 1.0f;
};

}  // namespace felt
