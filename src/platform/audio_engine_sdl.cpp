/*
 * Plays sounds through the SDL mixer, with one mixer channel per voice and one decoded chunk per
 * file path. `openSdlAudioDevice` brings up the library, the SDL audio subsystem and the output in
 * that order, and the destructor takes the last two down in reverse. A file has to be loaded
 * before it can start, and its chunk stays cached until it is unloaded.
 */
#include <SDL.h>

#include <algorithm>
#include <map>

#include "platform/audio_device.h"
#include "platform/sdl_mixer_api.h"
#include "platform/sound_output.h"

namespace felt {

namespace {

constexpr int kVoices = 32;

// Adding 0.5 rounds to the nearest step: with a maximum of 128, 0.7 gives 89.6 + 0.5 and so 90,
// where a bare cast would give 89.
int mixVolume(float volume) {
  return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class SdlAudioDevice final : public AudioDevice {
 public:
  explicit SdlAudioDevice(const MixerApi& mix) : mix_(mix) {}
  // Chunks are freed while the mixer is still open, and the subsystem goes last because the open
  // output depends on it.
  ~SdlAudioDevice() override {
    mix_.haltChannel(-1);
    unloadAll();
    mix_.closeAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool audible() const override { return true; }

  bool load(const std::string& fullPath) override {
    if (chunks_.count(fullPath)) return true;
    Mix_Chunk* chunk = mix_.loadWav(fullPath.c_str());
    if (!chunk) return false;
    chunks_[fullPath] = chunk;
    return true;
  }

  void unload(const std::string& fullPath) override {
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end()) return;
    // Channels playing this chunk are halted before its memory goes; other sounds play on.
    haltChunk(it->second);
    mix_.freeChunk(it->second);
    chunks_.erase(it);
  }

  void unloadAll() override {
    mix_.haltChannel(-1);
    for (auto& [path, chunk] : chunks_) mix_.freeChunk(chunk);
    chunks_.clear();
  }

  int start(const std::string& fullPath, bool loop, float volume) override {
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end()) return -1;
    int channel = mix_.playChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0) {
      // Every voice busy: grow rather than drop the sound.
      mix_.allocateChannels(mix_.allocateChannels(-1) + kVoices);
      // Asking for -1 channels only returns the current count, so 32 busy channels become 64 and
      // this second try finds a free one.
      channel = mix_.playChannel(-1, it->second, loop ? -1 : 0);
    }
    // A channel keeps its previous sound's volume, so it is set on each start.
    if (channel >= 0) mix_.volume(channel, mixVolume(volume));
    return channel;
  }

  void stop(int voice) override { mix_.haltChannel(voice); }
  void pause(int voice) override { mix_.pause(voice); }
  void resume(int voice) override { mix_.resume(voice); }
  void setVolume(int voice, float volume) override { mix_.volume(voice, mixVolume(volume)); }
  // The mixer counts a paused channel as playing, as the interface requires.
  bool active(int voice) const override { return mix_.playing(voice) != 0; }

 private:
  void haltChunk(Mix_Chunk* chunk) {
    int channels = mix_.allocateChannels(-1);
    for (int c = 0; c < channels; ++c) {
      // An idle channel can still name its last chunk, hence the `playing` test.
      if (mix_.playing(c) && mix_.getChunk(c) == chunk) mix_.haltChannel(c);
    }
  }
  const MixerApi& mix_;
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudioDevice(LineSink& sink) {
  if (!soundOutputPresent(SoundPlaces::ofThisMachine())) {
    sink.line("AudioEngine: no sound device or sound server here; sound stays silent");
    return nullptr;
  }
  const MixerApi* mix = MixerApi::load(sink);
  if (!mix) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    sink.line(std::string("AudioEngine: SDL audio unavailable: ") + SDL_GetError());
    return nullptr;
  }
  mix->init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (mix->openAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    sink.line(std::string("AudioEngine: cannot open the audio device: ") + SDL_GetError());
    // Balances the successful `SDL_InitSubSystem` above, since no device exists to do it on
    // destruction.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  mix->allocateChannels(kVoices);
  return std::make_unique<SdlAudioDevice>(*mix);
}

}  // namespace felt
