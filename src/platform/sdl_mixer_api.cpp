/*
 * Opens SDL_mixer at run time and fills a table of function pointers from it. MixerApi::load runs
 * open once through a static initialiser, and open passes each symbol name to bind. Success and
 * failure are both remembered, so a failed first attempt is not repeated in the same process.
 */
#include "platform/sdl_mixer_api.h"

#include <dlfcn.h>

#include <optional>
#include <string>

namespace felt {

namespace {

constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

// Casts the symbol to the slot's own type. Only the first missing name is noted, and the later
// lookups still run.
template <class Fn>
void bind(void* library, const char* name, Fn& out, std::string& missing) {
  out = reinterpret_cast<Fn>(dlsym(library, name));
  if (!out && missing.empty()) missing = name;
}

std::optional<MixerApi> open(std::string& why) {
  // Kept open for the process: the audio thread runs its code until exit.
  void* library = dlopen(kLibrary, RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    // dlerror describes the latest failure and then forgets it, so it is read before another dl
    // call.
    const char* error = dlerror();
    why = error ? error : kLibrary;
    return std::nullopt;
  }
  MixerApi api{};
  std::string missing;
  bind(library, "Mix_Init", api.init, missing);
  bind(library, "Mix_OpenAudio", api.openAudio, missing);
  bind(library, "Mix_CloseAudio", api.closeAudio, missing);
  bind(library, "Mix_AllocateChannels", api.allocateChannels, missing);
  bind(library, "Mix_LoadWAV", api.loadWav, missing);
  bind(library, "Mix_FreeChunk", api.freeChunk, missing);
  bind(library, "Mix_PlayChannel", api.playChannel, missing);
  bind(library, "Mix_HaltChannel", api.haltChannel, missing);
  bind(library, "Mix_Pause", api.pause, missing);
  bind(library, "Mix_Resume", api.resume, missing);
  bind(library, "Mix_Volume", api.volume, missing);
  bind(library, "Mix_Playing", api.playing, missing);
  bind(library, "Mix_GetChunk", api.getChunk, missing);
  // One absent call rejects the whole table, so callers need not test single pointers.
  if (!missing.empty()) {
    why = std::string(kLibrary) + " has no " + missing;
    return std::nullopt;
  }
  return api;
}

}  // namespace

const MixerApi* MixerApi::load(LineSink& sink) {
  // Declared ahead of the table because the table's initialiser writes the reason into it.
  static std::string why;
  static const std::optional<MixerApi> api = open(why);
  static bool told = false;
  if (!api && !told) {
    told = true;
    sink.line("AudioEngine: SDL_mixer cannot be loaded: " + why);
  }
  return api ? &*api : nullptr;
}

}  // namespace felt
