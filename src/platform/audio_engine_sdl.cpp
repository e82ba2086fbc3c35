#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <map>

#include "platform/audio_device.h"

namespace felt {

namespace {

constexpr int kVoices = 32;

int mixVolume(float volume) {
  return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

class SdlAudioDevice final : public AudioDevice {
 public:
  ~SdlAudioDevice() override {
    Mix_HaltChannel(-1);
    unloadAll();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  bool audible() const override { return true; }

  bool load(const std::string& fullPath) override {
    if (chunks_.count(fullPath)) return true;
    Mix_Chunk* chunk = Mix_LoadWAV(fullPath.c_str());
    if (!chunk) return false;
    chunks_[fullPath] = chunk;
    return true;
  }

  void unload(const std::string& fullPath) override {
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end()) return;
    haltChunk(it->second);
    Mix_FreeChunk(it->second);
    chunks_.erase(it);
  }

  void unloadAll() override {
    Mix_HaltChannel(-1);
    for (auto& [path, chunk] : chunks_) Mix_FreeChunk(chunk);
    chunks_.clear();
  }

  int start(const std::string& fullPath, bool loop, float volume) override {
    auto it = chunks_.find(fullPath);
    if (it == chunks_.end()) return -1;
    int channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    if (channel < 0) {
      // Every voice busy: grow rather than drop the sound.
      Mix_AllocateChannels(Mix_AllocateChannels(-1) + kVoices);
      channel = Mix_PlayChannel(-1, it->second, loop ? -1 : 0);
    }
    if (channel >= 0) Mix_Volume(channel, mixVolume(volume));
    return channel;
  }

  void stop(int voice) override { Mix_HaltChannel(voice); }
  void pause(int voice) override { Mix_Pause(voice); }
  void resume(int voice) override { Mix_Resume(voice); }
  void setVolume(int voice, float volume) override { Mix_Volume(voice, mixVolume(volume)); }
  bool active(int voice) const override { return Mix_Playing(voice) != 0; }

 private:
  void haltChunk(Mix_Chunk* chunk) {
    int channels = Mix_AllocateChannels(-1);
    for (int c = 0; c < channels; ++c) {
      if (Mix_Playing(c) && Mix_GetChunk(c) == chunk) Mix_HaltChannel(c);
    }
  }
  std::map<std::string, Mix_Chunk*> chunks_;
};

}  // namespace

std::unique_ptr<AudioDevice> openSdlAudioDevice(LineSink& sink) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    sink.line(std::string("AudioEngine: SDL audio unavailable: ") + SDL_GetError());
    return nullptr;
  }
  Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 2048) != 0) {
    sink.line(std::string("AudioEngine: cannot open the audio device: ") + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  Mix_AllocateChannels(kVoices);
  return std::make_unique<SdlAudioDevice>();
}

}  // namespace felt
