/*
 * Checks the failure panel, which fetches the server's configuration, shows whether a download
 * link can be offered and opens that link when pressed. The tests serve a configuration, run
 * frames until the label leaves its waiting text, then tap the button and look at the addresses
 * recorded by the rig's openURL hook. The link comes from outside, so most of the care here goes
 * to which addresses may be opened.
 */
#include "update/update_fail.h"

#include "base/json.h"
#include "update_scene_rig.h"

namespace felt {
namespace {

using test::UpdateRig;

// The text and the url are expected separately, since a readable answer without a link still shows
// the ready text but leaves the address empty.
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
      {"an empty link", R"({"defaultApk":"","apkVersion":"1.1.2"})", UpdateFail::kReady, ""},
      {"answer that is not JSON", "<html>", UpdateFail::kNoNetwork, ""},
      {"no configuration file", nullptr, UpdateFail::kNoNetwork, ""},
  };
  for (const PanelCase& c : cases) {
    SCOPED_TRACE(c.what);
    UpdateRig r;
    r.rig.gt.debugMode = true;
    if (c.config) r.serveConfig(c.config);
    r.startServer();
    // Needs the server to be running, since the services take its address here.
    auto services = r.makeServices();
    UpdateFail::Ptr panel = UpdateFail::create(services);
    r.rig.scene().addChild(panel);
    ASSERT_NE(panel->link(), nullptr);
    // Still waiting straight after creation: the answer is delivered only when a frame pumps the
    // HTTP client.
    EXPECT_EQ(panel->link()->getString(), UpdateFail::kWaiting);
    ASSERT_TRUE(r.runUntil([&] { return panel->link()->getString() != UpdateFail::kWaiting; }));
    EXPECT_EQ(panel->link()->getString(), c.text);
    EXPECT_EQ(panel->downloadUrl(), c.url);

    r.rig.tapNode(*panel->linkButton());
    r.frame();
    EXPECT_EQ(r.opened,
              std::string(c.url).empty() ? std::vector<std::string>{} : std::vector<std::string>{c.url});
    // No link is nothing to refuse.
    EXPECT_EQ(r.console.str().find("download link refused"), std::string::npos);
  }
}

// The configuration is not signed: its link opens only as an http or https
// address, and only on a configured host when hosts are configured.
TEST(UpdateFail, OnlyWebLinksOnConfiguredHostsAreOpened) {
  // An empty host list admits any web host. Scheme and host ignore case, and the whole host must
  // match: dl.example.evil.example only begins with the configured name. In the address with an @,
  // the text before it is user information and the real host is evil.example, so it is refused
  // even with no hosts configured.
  struct LinkCase {
    const char* link;
    std::vector<std::string> hosts;
    bool opened;
  } cases[] = {
      {"https://dl.example/felt.apk", {}, true},
      {"HTTP://dl.example:8080/felt.apk", {}, true},
      {"file:///etc/passwd", {}, false},
      {"javascript:alert(1)", {}, false},
      {"intent://dl.example/#Intent;end", {}, false},
      {"https://dl.example@evil.example/felt.apk", {}, false},
      {"https://dl.example/felt apk", {}, false},
      {"https://dl.example/felt.apk", {"dl.example"}, true},
      {"https://DL.example/felt.apk", {"dl.example"}, true},
      {"https://evil.example/felt.apk", {"dl.example"}, false},
      {"https://dl.example.evil.example/felt.apk", {"dl.example"}, false},
  };
  for (const LinkCase& c : cases) {
    SCOPED_TRACE(c.link);
    UpdateRig r;
    r.rig.gt.debugMode = true;
    // Built as a value and serialized, so that toJson does the quoting of the link.
    Value config = Value::table();
    config.set("defaultApk", c.link);
    r.serveConfig(toJson(config));
    r.startServer();
    auto services = r.makeServices();
    services->downloadLinkHosts = c.hosts;
    UpdateFail::Ptr panel = UpdateFail::create(services);
    r.rig.scene().addChild(panel);
    ASSERT_TRUE(r.runUntil([&] { return panel->link()->getString() != UpdateFail::kWaiting; }));
    r.rig.tapNode(*panel->linkButton());
    r.frame();
    EXPECT_EQ(r.opened, c.opened ? std::vector<std::string>{c.link} : std::vector<std::string>{});
    if (!c.opened) {
      EXPECT_NE(r.console.str().find("UpdateFail: download link refused"), std::string::npos);
    }
  }
}

// A configuration is small; a server that sends more is not sending one.
TEST(UpdateFail, AConfigurationLargerThanAMebibyteIsNoConfiguration) {
  UpdateRig r;
  // The filler is 2,097,152 bytes, twice the limit. The text is still valid JSON with a good link
  // in front, so size alone can be the reason it is refused.
  r.serveConfig(R"({"defaultApk":"https://dl.example/felt.apk","pad":")" + std::string(2 << 20, 'x') + "\"}");
  r.startServer();
  auto services = r.makeServices();
  UpdateFail::Ptr panel = UpdateFail::create(services);
  r.rig.scene().addChild(panel);
  ASSERT_TRUE(r.runUntil([&] { return panel->link()->getString() != UpdateFail::kWaiting; }));
  EXPECT_EQ(panel->link()->getString(), UpdateFail::kNoNetwork);
  EXPECT_EQ(panel->downloadUrl(), "");
}

TEST(UpdateFail, AnUnreachableServerAsksToCheckTheNetwork) {
  UpdateRig r;
  r.startServer();
  auto services = r.makeServices();
  // Stopped only after the services took the address, so the request goes to a port where nothing
  // listens any more.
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
