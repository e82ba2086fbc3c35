/*
 * Turns script-style integer handles into device voices and keeps the volume, loop and pause state
 * of each sound beside its voice. Playing resolves the path, loads the file, starts a voice and
 * records it in `sounds_`; later calls look the handle up there and do nothing, or return a
 * neutral value, when it is gone. Background music is an ordinary entry whose handle is also held
 * in `musicId_`. `update` has to run regularly, since it is what removes sounds that ended by
 * themselves.
 */
#include "platform/audio_engine.h"

#include <algorithm>
#include <vector>

#include "platform/audio_device.h"

namespace felt {

namespace {
float clampVolume(float v) {
  return std::clamp(v, 0.0f, 1.0f);
}
}  // namespace

std::unique_ptr<AudioEngine> AudioEngine::create(const FileUtils& files, LineSink& sink, bool allowDevice) {
  return std::make_unique<AudioEngine>(files, sink,
                                       allowDevice ? makeDeferredAudioDevice(sink) : makeSilentAudioDevice());
}

std::unique_ptr<AudioEngine> AudioEngine::createSilent(const FileUtils& files, LineSink& sink) {
  return std::make_unique<AudioEngine>(files, sink, makeSilentAudioDevice());
}

// `files` and `sink` are kept by reference and must outlive the engine; `device` must not be null.
AudioEngine::AudioEngine(const FileUtils& files, LineSink& sink, std::unique_ptr<AudioDevice> device)
    : files_(files), sink_(sink), device_(std::move(device)) {}

AudioEngine::~AudioEngine() {
  stopAll();
  device_->unloadAll();
}

bool AudioEngine::isAudible() const {
  return device_->audible();
}

std::string AudioEngine::resolve(const std::string& path) const {
  return files_.fullPathForFilename(path);
}

AudioEngine::Sound* AudioEngine::find(int audioId) {
  auto it = sounds_.find(audioId);
  return it == sounds_.end() ? nullptr : &it->second;
}

const AudioEngine::Sound* AudioEngine::find(int audioId) const {
  auto it = sounds_.find(audioId);
  return it == sounds_.end() ? nullptr : &it->second;
}

// The load comes first because the mixer device starts only files it already holds. A failure at
// any step leaves `sounds_` and `nextId_` untouched.
int AudioEngine::play2d(const std::string& path, bool loop, float volume) {
  std::string full = resolve(path);
  if (full.empty()) {
    sink_.line("AudioEngine: no sound file \"" + path + "\"");
    return kInvalidAudioId;
  }
  if (!device_->load(full)) {
    sink_.line("AudioEngine: cannot decode \"" + full + "\"");
    return kInvalidAudioId;
  }
  volume = clampVolume(volume);
  int voice = device_->start(full, loop, volume);
  if (voice < 0) {
    sink_.line("AudioEngine: cannot play \"" + full + "\"");
    return kInvalidAudioId;
  }
  // The device reuses voices of ended sounds; a handle still on that voice is over.
  std::erase_if(sounds_, [voice](const auto& entry) { return entry.second.voice == voice; });
  // Voices repeat but handles do not: if handle 5 ended on voice 3 and this sound gets voice 3 as
  // handle 9, a late `stop(5)` finds nothing and cannot silence 9.
  int id = nextId_++;
  sounds_[id] = Sound{full, voice, loop, volume, false};
  return id;
}

void AudioEngine::stop(int audioId) {
  auto it = sounds_.find(audioId);
  if (it == sounds_.end()) return;
  device_->stop(it->second.voice);
  sounds_.erase(it);
  if (audioId == musicId_) musicId_ = kInvalidAudioId;
}

void AudioEngine::stopAll() {
  for (const auto& [id, sound] : sounds_) device_->stop(sound.voice);
  sounds_.clear();
  musicId_ = kInvalidAudioId;
}

void AudioEngine::pause(int audioId) {
  Sound* s = find(audioId);
  if (!s || s->paused) return;
  device_->pause(s->voice);
  s->paused = true;
}

std::vector<int> AudioEngine::pauseAll() {
  std::vector<int> paused;
  // `pause` changes only a flag inside the entry, so calling it during this loop leaves the
  // iteration valid.
  for (const auto& [id, sound] : sounds_) {
    if (sound.paused) continue;
    pause(id);
    paused.push_back(id);
  }
  return paused;
}

void AudioEngine::resume(int audioId) {
  Sound* s = find(audioId);
  if (!s || !s->paused) return;
  device_->resume(s->voice);
  s->paused = false;
}

void AudioEngine::resumeAll() {
  for (const auto& entry : sounds_) resume(entry.first);
}

void AudioEngine::setVolume(int audioId, float volume) {
  Sound* s = find(audioId);
  if (!s) return;
  s->volume = clampVolume(volume);
  device_->setVolume(s->voice, s->volume);
}

float AudioEngine::getVolume(int audioId) const {
  const Sound* s = find(audioId);
  return s ? s->volume : 0.0f;
}

// A finished sound still reports Playing until `update` removes its entry.
AudioEngine::AudioState AudioEngine::getState(int audioId) const {
  const Sound* s = find(audioId);
  if (!s) return AudioState::Error;
  return s->paused ? AudioState::Paused : AudioState::Playing;
}

bool AudioEngine::isLoop(int audioId) const {
  const Sound* s = find(audioId);
  return s && s->loop;
}

bool AudioEngine::preload(const std::string& path) {
  std::string full = resolve(path);
  if (full.empty()) {
    sink_.line("AudioEngine: no sound file \"" + path + "\"");
    return false;
  }
  return device_->load(full);
}

void AudioEngine::uncache(const std::string& path) {
  std::string full = resolve(path);
  if (full.empty()) return;
  // Handles are collected first because `stop` erases from `sounds_`, which would invalidate the
  // iterator of a loop over it.
  std::vector<int> ids;
  for (const auto& [id, sound] : sounds_) {
    if (sound.path == full) ids.push_back(id);
  }
  for (int id : ids) stop(id);
  device_->unload(full);
}

void AudioEngine::uncacheAll() {
  stopAll();
  device_->unloadAll();
}

// The old track ends even if the new one then fails to play, which leaves `musicId_` invalid.
bool AudioEngine::playBackgroundMusic(const std::string& path, bool loop) {
  stopBackgroundMusic();
  musicId_ = play2d(path, loop, musicVolume_);
  return musicId_ != kInvalidAudioId;
}

void AudioEngine::stopBackgroundMusic() {
  if (musicId_ != kInvalidAudioId) stop(musicId_);
}

// The level is remembered without a track too, and the next `playBackgroundMusic` starts at it.
void AudioEngine::setBackgroundMusicVolume(float volume) {
  musicVolume_ = clampVolume(volume);
  if (musicId_ != kInvalidAudioId) setVolume(musicId_, musicVolume_);
}

bool AudioEngine::isBackgroundMusicPlaying() const {
  return getState(musicId_) == AudioState::Playing;
}

// The tick must precede the `active` checks, because a device may end its sounds there. Paused
// sounds count as active and keep their handles.
void AudioEngine::update() {
  device_->tick();
  std::erase_if(sounds_, [this](const auto& entry) { return !device_->active(entry.second.voice); });
  if (!find(musicId_)) musicId_ = kInvalidAudioId;
}

}  // namespace felt
