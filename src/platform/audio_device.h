#pragma once

#include <memory>
#include <string>

#include "base/line_sink.h"

namespace felt {

// What the audio engine needs of a sound output. Paths are full paths of
// existing files; a voice is the device's slot for one playing sound, and a
// device may reuse a voice once its sound has ended.
class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  virtual bool audible() const = 0;
  virtual bool load(const std::string& fullPath) = 0;
  virtual void unload(const std::string& fullPath) = 0;
  virtual void unloadAll() = 0;
  // A voice (>= 0), or -1 when the sound cannot be started.
  virtual int start(const std::string& fullPath, bool loop, float volume) = 0;
  virtual void stop(int voice) = 0;
  virtual void pause(int voice) = 0;
  virtual void resume(int voice) = 0;
  virtual void setVolume(int voice, float volume) = 0;
  // Still playing or paused.
  virtual bool active(int voice) const = 0;
  // Called once per frame before the engine looks at its voices.
  virtual void tick() {}
};

// The SDL mixer on the default audio output; nullptr when no device opens.
std::unique_ptr<AudioDevice> openSdlAudioDevice(LineSink& sink);
// The SDL mixer's device, opened off the loop thread from the second tick on,
// or at once by a load or play (or audible()) before that is done; the
// silent device from then on when none opens.
std::unique_ptr<AudioDevice> makeDeferredAudioDevice(LineSink& sink);
// Plays nothing: every load succeeds and a sound played once ends at the next tick.
std::unique_ptr<AudioDevice> makeSilentAudioDevice();

}  // namespace felt
