#include "platform/simple_effect_player.h"

#include <algorithm>

namespace felt {

int SimpleEffectPlayer::playEffect(const std::string& path, bool loop) {
  // Forget effects that have ended so the set stays small.
  std::erase_if(effects_, [this](int id) { return engine_.getState(id) == AudioEngine::AudioState::Error; });
  int id = engine_.play2d(path, loop, volume_);
  if (id != AudioEngine::kInvalidAudioId) effects_.insert(id);
  return id;
}

void SimpleEffectPlayer::setEffectsVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  for (int id : effects_) engine_.setVolume(id, volume_);
}

}  // namespace felt
