// The host's memory warning frees what can be made again and says what it
// freed; a lost GL context comes back and the scene is drawn as before.
#include "app/device_lifecycle.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

#include "app/shell.h"
#include "base/json.h"
#include "engine/render/gl_device.h"
#include "engine/render/renderer.h"
#include "engine/widgets/label.h"
#include "engine/widgets/sprite.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// A headless shell over the repository's real resources, with a fresh writable folder and the
// clock moved by hand. `shell` is declared last so that it is destroyed first: its config points
// at `console` and its trace listener writes to `rows`, and both must outlive it.
struct DeviceLifecycle : ::testing::Test {
  test::TempDir writable;
  std::ostringstream console;
  std::vector<Value> rows;
  std::unique_ptr<Shell> shell;

  void SetUp() override {
    ShellConfig config;
    config.resourceRoot = (std::filesystem::path(FELT_SOURCE_DIR) / "res").string() + "/";
    config.writablePath = writable.dir();
    config.manualClock = true;
    config.console = &console;
    config.settings = Value::table();
    config.settings.set("debugMode", true);
    shell = std::make_unique<Shell>(config);
    // The listener gets each trace row as JSON text and keeps the memory warnings alone, so the
    // size of `rows` is the number of warnings reported.
    shell->trace.setRowListener([this](std::string_view text) {
      std::optional<Value> row = parseJson(text);
      if (row && row->get("kind").asText() == "memory_warning") rows.push_back(*row);
    });
    answerDeviceLifecycle(*shell);
    // A step of zero seconds lets the scene take over without moving time, so the tests find a
    // running scene. `frameDrawn` then marks the frame as done.
    shell->director.runWithScene(Scene::create("LobbyScene"));
    shell->director.step(0);
    shell->director.frameDrawn();
  }
};

TEST_F(DeviceLifecycle, AMemoryWarningFreesWhatCanBeMadeAgainAndKeepsWhatIsShown) {
  Assets& assets = shell->assets;
  Scene& scene = *shell->director.getRunningScene();
  auto shown = Sprite::create(assets, "Hall/base/default_head.png");
  scene.addChild(shown);
  // Nothing in the test keeps a pointer to this texture or the next one, so only the cache holds
  // them. They are the two that the warning counts as freed.
  ASSERT_TRUE(assets.textures().addImage("login/login_img_bg.png")) << "a past scene's background";
  ASSERT_TRUE(assets.textures().addImage("rcommon/newPopup/ui_button_ok.png"));
  scene.addChild(Label::create(assets, "Welcome back, 1,250 coins", 30));
  // Measured before the warning, while the pixels are still in memory.
  const std::size_t shownPixels = shown->getTexture()->pixelBytes();

  shell->notifications.notify(HostNotifications::Kind::MemoryWarning);

  EXPECT_FALSE(assets.textures().getTextureForKey("login/login_img_bg.png"));
  EXPECT_FALSE(assets.textures().getTextureForKey("rcommon/newPopup/ui_button_ok.png"));
  ASSERT_TRUE(assets.textures().getTextureForKey("Hall/base/default_head.png")) << "a sprite shows it";
  EXPECT_FALSE(shown->getTexture()->holdsPixels()) << "its file's bytes decode it again";
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].get("textures").asInteger(), 2);
  // The one image is the sprite's: its texture stays in the cache and gives up only its decoded
  // pixels.
  EXPECT_EQ(rows[0].get("images").asInteger(), 1);
  EXPECT_GT(rows[0].get("glyphs").asInteger(), 10) << "the label's letters";
  // The background alone is 1334 x 750 pixels at 4 bytes each, 4,002,000 bytes. With the sprite's
  // pixels added this is a lower bound, since the button's texture and the glyphs are freed as
  // well.
  EXPECT_GE(static_cast<std::size_t>(rows[0].get("bytes").asInteger()), (1334u * 750 * 4) + shownPixels);
  EXPECT_NE(console.str().find("memory warning: freed 2 unused textures"), std::string::npos)
      << console.str();

  // What is shown is drawn as before, its pixels decoded again.
  Renderer renderer;
  TexturePtr frame = renderer.renderToTexture(scene, 240, 240);
  ASSERT_TRUE(frame);
  EXPECT_TRUE(shown->getTexture()->surface());
  // A second warning finds nothing more to free.
  shell->notifications.notify(HostNotifications::Kind::MemoryWarning);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].get("textures").asInteger(), 0);
}

TEST_F(DeviceLifecycle, ALostContextIsRestoredAndTheSceneRedrawnAsItWas) {
  GlDevice* device = GlDevice::shared();
  // The shared device is null where no GL context can be made; the test is skipped there, not
  // failed.
  if (!device) GTEST_SKIP() << "no GL context";
  Scene& scene = *shell->director.getRunningScene();
  scene.addChild(Sprite::create(shell->assets, "Hall/base/default_head.png"));
  scene.getChildren().back()->setPosition(60, 60);
  Renderer renderer;
  TexturePtr before = renderer.renderToTexture(scene, 120, 120);
  // Settles any redraw still pending, so that `needsRedraw()` further down can be put down to the
  // restored context.
  shell->director.step(1.0f / 60);
  shell->director.frameDrawn();

  shell->notifications.notify(HostNotifications::Kind::ContextLost);
  EXPECT_TRUE(device->lost());
  shell->notifications.notify(HostNotifications::Kind::ContextRestored);
  EXPECT_FALSE(device->lost());
  EXPECT_TRUE(shell->director.needsRedraw()) << "the window draws the frame again";
  TexturePtr after = renderer.renderToTexture(scene, 120, 120);
  ASSERT_TRUE(before && after);
  // Compares all 57,600 bytes of the two 120 x 120 pictures; a single differing channel fails the
  // test.
  EXPECT_EQ(std::memcmp(before->surface()->pixels, after->surface()->pixels, 120 * 120 * 4), 0);
  EXPECT_NE(console.str().find("GL context restored"), std::string::npos);
}

}  // namespace
}  // namespace felt
