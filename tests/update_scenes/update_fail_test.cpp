#include "update/update_fail.h"

#include "update_scene_rig.h"

namespace felt {
namespace {

using test::UpdateRig;

struct PanelCase {
  const char* what;
  const char* config;  // nullptr: no configuration file on the server
  const char* text;
  const char* url;
};

TEST(UpdateFail, ShowsTheConfigurationLinkAndOpensItWhenPressed) {
  const PanelCase cases[] = {
      {"link served", R"({"defaultApk":"https://dl.example/felt.apk","apkVersion":"1.1.2"})",
       UpdateFail::kReady, "https://dl.example/felt.apk"},
      {"answer without a link", R"({"apkVersion":"1.1.2"})", UpdateFail::kReady, ""},
      {"answer that is not JSON", "<html>", UpdateFail::kNoNetwork, ""},
      {"no configuration file", nullptr, UpdateFail::kNoNetwork, ""},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateRig r;
    if (c.config) r.serveConfig(c.config);
    r.startServer();
    auto services = r.makeServices();
    UpdateFail::Ptr panel = UpdateFail::create(services);
    r.rig.scene().addChild(panel);
    ASSERT_NE(panel->link(), nullptr);
    EXPECT_EQ(panel->link()->getString(), UpdateFail::kWaiting);
    ASSERT_TRUE(r.runUntil([&] { return panel->link()->getString() != UpdateFail::kWaiting; }));
    EXPECT_EQ(panel->link()->getString(), c.text);
    EXPECT_EQ(panel->downloadUrl(), c.url);

    r.rig.tapNode(*panel->linkButton());
    r.frame();
    EXPECT_EQ(r.opened,
              std::string(c.url).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
  }
}

TEST(UpdateFail, AnUnreachableServerAsksToCheckTheNetwork) {
  UpdateRig r;
  r.startServer();
  auto services = r.makeServices();
  r.server->http.stop();
  UpdateFail::Ptr panel = UpdateFail::create(services);
  r.rig.scene().addChild(panel);
  ASSERT_TRUE(r.runUntil([&] { return panel->link()->getString() != UpdateFail::kWaiting; }));
  EXPECT_EQ(panel->link()->getString(), UpdateFail::kNoNetwork);
  EXPECT_EQ(panel->getName(), "UpdateFail");
  EXPECT_EQ(panel->getOpacity(), r.rig.gt.MASK_LAYER_OPACITY);
}

}  // namespace
}  // namespace felt
