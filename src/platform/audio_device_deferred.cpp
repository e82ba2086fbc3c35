#include "platform/audio_device.h"

namespace felt {

namespace {

// Opens the real device (and with it the mixer library) when a sound is
// first loaded or played, not at start-up; when none opens, plays silently
// from then on. Calls that only concern sounds already started need no
// device: before one opens there are none.
class DeferredAudioDevice final : public AudioDevice {
 public:
  explicit DeferredAudioDevice(LineSink& sink) : sink_(sink) {}

  bool audible() const override { return device().audible(); }
  bool load(const std::string& fullPath) override { return device().load(fullPath); }
  void unload(const std::string& fullPath) override {
    if (opened_) opened_->unload(fullPath);
  }
  void unloadAll() override {
    if (opened_) opened_->unloadAll();
  }
  int start(const std::string& fullPath, bool loop, float volume) override {
    return device().start(fullPath, loop, volume);
  }
  void stop(int voice) override {
    if (opened_) opened_->stop(voice);
  }
  void pause(int voice) override {
    if (opened_) opened_->pause(voice);
  }
  void resume(int voice) override {
    if (opened_) opened_->resume(voice);
  }
  void setVolume(int voice, float volume) override {
    if (opened_) opened_->setVolume(voice, volume);
  }
  bool active(int voice) const override { return opened_ && opened_->active(voice); }
  void tick() override {
    if (opened_) opened_->tick();
  }

 private:
  AudioDevice& device() const {
    if (!opened_) {
      opened_ = openSdlAudioDevice(sink_);
      if (!opened_) {
        sink_.line("AudioEngine: no audio device; sound is silent");
        opened_ = makeSilentAudioDevice();
      }
    }
    return *opened_;
  }

  LineSink& sink_;
  mutable std::unique_ptr<AudioDevice> opened_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeDeferredAudioDevice(LineSink& sink) {
  return std::make_unique<DeferredAudioDevice>(sink);
}

}  // namespace felt
