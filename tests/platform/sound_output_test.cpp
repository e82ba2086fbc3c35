#include "platform/sound_output.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace felt {
namespace {

TEST(SoundOutput, AnOutputIsThereOnlyWithAPlaybackDeviceASoundServerOrAChosenDriver) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("snd-none"));
  dir.write("snd-none/controlC0", "");
  dir.write("snd-none/pcmC0D0c", "");  // capture only
  dir.write("snd-card/pcmC0D0p", "");
  dir.write("run/pulse/native", "");
  struct Case {
    const char* what;
    SoundPlaces places;
    bool present;
  } cases[] = {
      {"no /dev/snd at all", {dir.file("missing"), "", "", ""}, false},
      {"a card that only records", {dir.file("snd-none"), "", "", ""}, false},
      {"a playback device", {dir.file("snd-card"), "", "", ""}, true},
      {"a PulseAudio socket", {dir.file("missing"), dir.file("run"), "", ""}, true},
      {"a runtime folder without a server", {dir.file("missing"), dir.file("snd-none"), "", ""}, false},
      {"PULSE_SERVER", {dir.file("missing"), "", "tcp:host", ""}, true},
      {"SDL_AUDIODRIVER", {dir.file("missing"), "", "", "dummy"}, true},
  };
  for (const Case& c : cases) EXPECT_EQ(soundOutputPresent(c.places), c.present) << c.what;
}

}  // namespace
}  // namespace felt
