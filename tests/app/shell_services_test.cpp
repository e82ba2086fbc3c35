/*
 * Builds whole shells over temporary directories and checks that their parts are wired together:
 * sound to the platform host, the log's memory calls to the texture cache, the stored language to
 * the session's texts. Effects are read at the far end, from the host's recorded calls, the
 * console stream or the cache.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/shell.h"
#include "platform/scripted_host.h"
#include "session/net_tables.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

struct ShellServices : ::testing::Test {
  test::TempDir resources;
  test::TempDir writable;
  std::ostringstream console;

  // Each shell made in one test shares the same two directories, so what one stores the next can
  // read.
  std::unique_ptr<Shell> makeShell(TargetPlatform platform = TargetPlatform::Linux) {
    ShellConfig config;
    config.platform = platform;
    config.resourceRoot = resources.dir();
    config.writablePath = writable.dir();
    config.manualClock = true;
    config.console = &console;
    return std::make_unique<Shell>(config);
  }
};

TEST_F(ShellServices, VibrationReachesTheHostOnAndroid) {
  auto shell = makeShell(TargetPlatform::Android);
  // A cast to a reference throws if the host is of another type, so the test stops here instead of
  // using a null pointer.
  auto& host = dynamic_cast<ScriptedHost&>(shell->host());
  shell->soundEngine.vibrate(0.5);
  const auto calls = host.callsTo("org/felt/app/AppActivity.vibrate");
  ASSERT_EQ(calls.size(), 1u);
  ASSERT_EQ(calls[0].args.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].args[0].asFloat(), 0.5f);
}

TEST_F(ShellServices, MemorySwitchesReachTheTextureCache) {
  auto shell = makeShell();
  shell->assets.textures().addTexture("icons/a.png", Texture::blank(16, 8, "icons/a.png"));
  shell->gt.debugMode = true;
  // Debug mode stays on while both switches are off, which shows that it alone triggers neither
  // the listing nor the release.
  shell->gt.printMemoryInfo = false;
  shell->gt.releaseMemory = false;

  shell->log.printMemory();
  shell->log.releaseSceneMemory();
  EXPECT_EQ(console.str().find("icons/a.png"), std::string::npos) << "both switches are off";
  EXPECT_EQ(shell->assets.textures().size(), 1u);

  shell->gt.printMemoryInfo = true;
  shell->log.printMemory();
  // The texture has 16 x 8 = 128 pixels, 512 bytes at four bytes each, yet the line shows 1 KB and
  // not 0.
  EXPECT_NE(console.str().find("\"icons/a.png\" holders=0 16 x 8 = 1 KB"), std::string::npos)
      << console.str();
  EXPECT_NE(console.str().find("TextureCache: 1 textures"), std::string::npos);

  shell->gt.releaseMemory = true;
  shell->log.releaseSceneMemory();
  // The cache was the texture's last holder, as holders=0 showed, so the release may drop it.
  EXPECT_EQ(shell->assets.textures().size(), 0u);
}

TEST_F(ShellServices, LanguageIsChosenOnceAndSharedByTheSession) {
  {
    auto first = makeShell();
    EXPECT_EQ(first->languageString.language(), "English");
    first->userDefault.setStringForKey("language", "Hindi");
    // Flushed so that the choice is on disk before the next shell starts.
    ASSERT_TRUE(first->userDefault.flush());
  }
  auto shell = makeShell();
  EXPECT_EQ(shell->languageString.language(), "Hindi");
  // A new choice applies from the next start only.
  shell->userDefault.setStringForKey("language", "English");
  EXPECT_EQ(shell->languageString.language(), "Hindi");
  // Addresses are compared: the session must use the Hindi choice's shared table itself, not an
  // equal copy.
  EXPECT_EQ(&shell->session.net.TipInfo(), &TipInfo_Ind());
}

}  // namespace
}  // namespace felt
