/*
 * Keeps just enough state for sounds to start, pause and end as the engine expects without any
 * output: a voice stays in voices_ until it is stopped or, if it neither loops nor is paused,
 * until the next tick.
 */
#include <map>

#include "platform/audio_device.h"

namespace felt {

namespace {

class SilentAudioDevice final : public AudioDevice {
 public:
  bool audible() const override { return false; }
  bool load(const std::string&) override { return true; }
  void unload(const std::string&) override {}
  void unloadAll() override {}
  int start(const std::string&, bool loop, float) override {
    int voice = next_++;
    voices_[voice] = Voice{loop, false};
    return voice;
  }
  void stop(int voice) override { voices_.erase(voice); }
  void pause(int voice) override { set(voice, true); }
  void resume(int voice) override { set(voice, false); }
  void setVolume(int, float) override {}
  bool active(int voice) const override { return voices_.count(voice) != 0; }
  // Without sound a single play takes no time; it ends with the frame.
  void tick() override {
    // A single play that is paused outlives the tick and ends at the first one after it is
    // resumed.
    std::erase_if(voices_, [](const auto& v) { return !v.second.loop && !v.second.paused; });
  }

 private:
  struct Voice {
    bool loop;
    bool paused;
  };
  // A voice that has ended is ignored, not created anew.
  void set(int voice, bool paused) {
    auto it = voices_.find(voice);
    if (it != voices_.end()) it->second.paused = paused;
  }
  std::map<int, Voice> voices_;
  int next_ = 0;
};

}  // namespace

std::unique_ptr<AudioDevice> makeSilentAudioDevice() {
  return std::make_unique<SilentAudioDevice>();
}

}  // namespace felt
