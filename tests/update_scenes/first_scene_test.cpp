/*
 * Runs the client's start from the logo scene through the module update to the login scene, with a
 * loopback server and a manual clock. Modules are published and the server started before the
 * services are made, because these take their base address from the running server.
 */
#include "update/first_scene.h"

#include "engine/widgets/sprite.h"
#include "update_scene_rig.h"

namespace felt {
namespace {

using test::UpdateRig;

TEST(FirstScene, HoldsTheLogoTwoSecondsThenUpdatesAndHandsOverToLogin) {
  UpdateRig r;
  for (const char* m : {"common", "login", "util"}) r.publish(m, "1.0.0");
  r.startServer();
  ASSERT_TRUE(r.rig.trace.open(r.sources.file("run.trace")));
  r.rig.director.setTrace(&r.rig.trace);
  FirstScene::Ptr first = FirstScene::create(r.makeServices());
  EXPECT_EQ(r.rig.gt.resVersion, "1.0.0");
  r.rig.director.replaceScene(first);
  // Lets the director take up the scene without any time passing, so the two seconds are counted
  // from here.
  r.rig.director.step(0);

  ASSERT_EQ(first->getChildrenCount(), 1u);
  auto* logo = dynamic_cast<Sprite*>(first->getChildren()[0].get());
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->getTexture()->key(), "res/login/logo.jpg");
  // A window of the design size draws the logo unscaled, at the centre, fully visible.
  EXPECT_FLOAT_EQ(logo->getScaleX(), 1);
  EXPECT_FLOAT_EQ(logo->getScaleY(), 1);
  EXPECT_EQ(logo->getPosition(), r.rig.gt.winCenter);
  EXPECT_EQ(logo->getOpacity(), 255);

  // 1.9 s is just short of the two seconds and 2.1 s just past them, which pins the change between
  // the two checks.
  r.rig.run(1.9);
  EXPECT_EQ(r.rig.director.getRunningScene(), first.get());
  r.rig.run(0.2);
  r.rig.director.step(0);
  EXPECT_EQ(r.rig.director.getRunningScene()->getClassName(), "UpdateScene");

  ASSERT_TRUE(r.runUntil([&] { return !r.shownModules.empty(); }));
  EXPECT_EQ(r.shownModules, (std::vector<std::string>{"llogin/CCLoginScene"}));
  for (const char* m : {"common", "login", "util"}) EXPECT_EQ(r.installed(m, "version.txt"), "1.0.0") << m;

  // Closed before reading, so that the whole trace is in the file.
  r.rig.trace.close();
  const std::string trace = r.sources.read("run.trace");
  for (const char* step :
       {"FirstScene", "UpdateScene", R"("module":"common")", R"("module":"login")", R"("module":"util")"}) {
    EXPECT_NE(trace.find(step), std::string::npos) << step << " missing from the trace";
  }
}

}  // namespace
}  // namespace felt
