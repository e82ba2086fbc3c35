#include <SDL.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace felt {

namespace {

// What the opening thread says, told on the loop thread later: the log is
// not shared between threads.
struct HeldLines final : LineSink {
  std::vector<std::string> lines;
  void line(std::string_view text) override { lines.emplace_back(text); }
};

struct Opened {
  std::unique_ptr<AudioDevice> device;
  HeldLines said;
};

// Opens the real device (and with it the mixer library) after start-up, not
// before the first frame: the first tick starts opening it on a thread of its
// own (probing the outputs can take a tenth of a second) once the first
// frame is shown, and a sound wanted
// sooner opens it on the spot. When none opens, it plays silently from then
// on. Calls that only concern sounds already started need no device: before
// one opens there are none.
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
    // The loop's first tick comes before the first frame is shown, which
    // the opening thread must not slow down.
    if (!opened_ && !opening_.valid() && ++ticks_ > 1) {
      opening_ = std::async(std::launch::async, [] {
        Opened opened;
        opened.device = openSdlAudioDevice(opened.said);
        // SDL keeps its error text per thread; this one is not SDL's, so
        // nothing else frees it.
        SDL_TLSCleanup();
        return opened;
      });
    }
    if (!opened_ && opening_.valid() &&
        opening_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
      device();
    if (opened_) opened_->tick();
  }

 private:
  AudioDevice& device() const {
    if (opened_) return *opened_;
    if (opening_.valid()) {
      Opened opened = opening_.get();
      for (const std::string& line : opened.said.lines) sink_.line(line);
      opened_ = std::move(opened.device);
    } else {
      opened_ = openSdlAudioDevice(sink_);
    }
    if (!opened_) {
      sink_.line("AudioEngine: no audio device; sound is silent");
      opened_ = makeSilentAudioDevice();
    }
    return *opened_;
  }

  LineSink& sink_;
  int ticks_ = 0;
  mutable std::unique_ptr<AudioDevice> opened_;
  // Declared last: a thread still opening is waited for before the rest goes.
  mutable std::future<Opened> opening_;
};

}  // namespace

std::unique_ptr<AudioDevice> makeDeferredAudioDevice(LineSink& sink) {
  return std::make_unique<DeferredAudioDevice>(sink);
}

}  // namespace felt
