#pragma once

#include <string>

namespace felt {

// Where a Linux desktop's sound goes: ALSA's devices, or a sound server's
// socket (PulseAudio, PipeWire).
struct SoundPlaces {
  std::string alsaDevices = "/dev/snd";
  std::string runtimeDir;    // $XDG_RUNTIME_DIR
  std::string pulseServer;   // $PULSE_SERVER
  std::string chosenDriver;  // $SDL_AUDIODRIVER
  static SoundPlaces ofThisMachine();
};

// False when no sound output can exist: no ALSA playback device, no sound
// server, no driver chosen by hand. SDL's ALSA probe would only print a page
// of errors then, so the audio engine stays silent without trying.
bool soundOutputPresent(const SoundPlaces& places);

}  // namespace felt
