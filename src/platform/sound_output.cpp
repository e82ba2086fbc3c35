/*
 * Guesses from the environment and the file system whether sound could be played, without opening
 * a device or connecting to a server. ofThisMachine gathers the places to look and
 * soundOutputPresent checks them, so other places can be passed in instead.
 */
#include "platform/sound_output.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace felt {

namespace {

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

SoundPlaces SoundPlaces::ofThisMachine() {
  SoundPlaces places;
  places.runtimeDir = environment("XDG_RUNTIME_DIR");
  places.pulseServer = environment("PULSE_SERVER");
  places.chosenDriver = environment("SDL_AUDIODRIVER");
  return places;
}

bool soundOutputPresent(const SoundPlaces& places) {
  namespace fs = std::filesystem;
  if (!places.chosenDriver.empty() || !places.pulseServer.empty()) return true;
  std::error_code ec;
  if (!places.runtimeDir.empty()) {
    for (const char* socket : {"pulse/native", "pipewire-0"}) {
      if (fs::exists(fs::path(places.runtimeDir) / socket, ec)) return true;
    }
  }
  // A missing directory sets ec and yields an empty range. pcmC0D0p passes the name test; the
  // capture device pcmC0D0c does not.
  for (const auto& entry : fs::directory_iterator(places.alsaDevices, ec)) {
    const std::string name = entry.path().filename().string();
    // Playback devices are pcmC<card>D<device>p.
    if (name.starts_with("pcm") && name.ends_with("p")) return true;
  }
  return false;
}

}  // namespace felt
