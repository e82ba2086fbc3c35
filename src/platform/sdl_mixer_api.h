#pragma once

#include <SDL_mixer.h>

#include "base/line_sink.h"

namespace felt {

// SDL_mixer, opened when sound is first needed rather than at start-up: it
// brings in some twenty codec and synthesizer libraries, most of the
// dynamic loader's work before the first frame. Only these calls are used.
struct MixerApi {
  decltype(&Mix_Init) init;
  decltype(&Mix_OpenAudio) openAudio;
  decltype(&Mix_CloseAudio) closeAudio;
  decltype(&Mix_AllocateChannels) allocateChannels;
  decltype(&Mix_LoadWAV) loadWav;
  decltype(&Mix_FreeChunk) freeChunk;
  decltype(&Mix_PlayChannel) playChannel;
  decltype(&Mix_HaltChannel) haltChannel;
  decltype(&Mix_Pause) pause;
  decltype(&Mix_Resume) resume;
  decltype(&Mix_Volume) volume;
  decltype(&Mix_Playing) playing;
  decltype(&Mix_GetChunk) getChunk;

  // The library's calls, loaded once per process; nullptr (with one line to
  // `sink` on the first try) when the library or a call is missing.
  static const MixerApi* load(LineSink& sink);
};

}  // namespace felt
