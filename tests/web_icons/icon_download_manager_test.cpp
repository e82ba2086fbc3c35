/*
 * Follows avatars and module icons from the request to the image on screen. The native host never
 * reports completion, so the tests play its part: attach() or downloadIcon() sends the request,
 * completeAll() writes the files under negated ids, and tick() runs the frames in which the
 * manager finds them. A takeover moves the file to its positive name, records the URL in the
 * store, shows the image and raises an event. Image widths tell the pictures apart.
 */
#include "web/icon_download_manager.h"

#include <filesystem>

#include "engine/widgets/clipping_node.h"
#include "engine/widgets/image_view.h"
#include "icon_rig.h"

namespace felt {
namespace {

using test::IconRig;
using test::writePng;
namespace fs = std::filesystem;

constexpr const char* kOldUrl = "https://img.test/77-old.png";
constexpr const char* kNewUrl = "https://img.test/77-new.png";

// A cached avatar is a pair: the image file, and a store entry under the same name that holds the
// URL it came from. A test needs both for the manager to see a match.
void cacheAvatar(IconRig& r, std::int64_t id, const std::string& url, int width) {
  writePng(r.cache("head_img_" + std::to_string(id) + ".png"), width);
  r.store.setStringForKey("head_img_" + std::to_string(id) + ".png", url);
}

TEST(IconDownLoadManager, ACachedAvatarOfTheSameUrlShowsAtOnceWithoutADownload) {
  IconRig r;
  cacheAvatar(r, 77, kOldUrl, 40);
  auto s = r.sprite();
  // An empty optional marks the cached case; the tests below that fall back to the default image
  // get false instead.
  EXPECT_EQ(r.manager->attach(s, 77, kOldUrl), std::nullopt);
  EXPECT_EQ(r.shownBy(*s), r.cache("head_img_77.png"));
  EXPECT_TRUE(r.native.asked.empty());
  EXPECT_EQ(r.manager->pendingCount(), 0u);
}

TEST(IconDownLoadManager, ANewUrlShowsTheOldImageUntilTheNewOneIsTakenOver) {
  IconRig r;
  cacheAvatar(r, 77, kOldUrl, 40);
  r.native.widthOf[kNewUrl] = 60;
  auto s = r.sprite();
  r.manager->attach(s, 77, kNewUrl);
  EXPECT_EQ(r.widthShown(*s), 40);
  ASSERT_EQ(r.native.asked.size(), 1u);
  EXPECT_EQ(r.native.asked[0].url, kNewUrl);
  // The negated id sends the download to head_img_-77.png, so the old head_img_77.png stays usable
  // until the takeover.
  EXPECT_EQ(r.native.asked[0].negatedId, -77);
  r.tick();
  EXPECT_TRUE(r.events.empty()) << "nothing until the file is there";

  r.native.completeAll();
  r.tick();
  // Both images live under the same path, so a texture still cached under that key would show as
  // 40.
  EXPECT_EQ(r.widthShown(*s), 60) << "the changed image is read again, not taken from the cache";
  EXPECT_EQ(r.events, (std::vector<std::pair<std::string, std::int64_t>>{{"DownloaHeadFinish", 77}}));
  EXPECT_EQ(r.store.getStringForKey("head_img_77.png"), kNewUrl);
  EXPECT_FALSE(fs::exists(r.cache("head_img_-77.png")));
  EXPECT_EQ(r.manager->pendingCount(), 0u);
}

TEST(IconDownLoadManager, AnUncachedAvatarWithoutAUsableUrlShowsTheDefault) {
  for (const char* url : {"", "x"}) {
    SCOPED_TRACE(url);
    // A fresh rig for each URL keeps requests and textures of one pass out of the next.
    IconRig r;
    auto s = r.sprite();
    EXPECT_EQ(r.manager->attach(s, 5, url), false);
    EXPECT_EQ(r.shownBy(*s), IconDownLoadManager::kDefaultHead);
    EXPECT_TRUE(r.native.asked.empty());
  }
}

TEST(IconDownLoadManager, AReusedSpriteEndsWithTheLatestPlayersImage) {
  IconRig r;
  r.native.widthOf["https://img.test/a.png"] = 30;
  r.native.widthOf["https://img.test/b.png"] = 50;
  auto s = r.sprite();
  r.manager->attach(s, 1, "https://img.test/a.png");
  r.manager->attach(s, 2, "https://img.test/b.png");
  // Both downloads finish, as head_img_-1.png and head_img_-2.png, but the second attach replaced
  // the sprite's claim on the first. Width 30 or an event for player 1 would mean the stale one
  // was used.
  r.native.completeAll();
  r.tick();
  EXPECT_EQ(r.widthShown(*s), 50);
  EXPECT_EQ(r.events, (std::vector<std::pair<std::string, std::int64_t>>{{"DownloaHeadFinish", 2}}));
  EXPECT_TRUE(fs::exists(r.cache("head_img_-1.png"))) << "A's download is never taken over";
}

TEST(IconDownLoadManager, ForgottenWorkIsNeverTakenOver) {
  struct Case {
    const char* what;
    std::function<void(IconRig&, const Sprite::Ptr&)> forget;
  } cases[] = {
      {"detach", [](IconRig& r, const Sprite::Ptr& s) { r.manager->detach(s.get()); }},
      {"manager leaves the scene", [](IconRig& r, const Sprite::Ptr&) { r.manager->removeFromParent(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IconRig r;
    r.native.widthOf[kNewUrl] = 60;
    auto s = r.sprite();
    r.manager->attach(s, 77, kNewUrl);
    // Has to come between the request and its completion: the file for -77 does appear, yet nobody
    // may pick it up.
    c.forget(r, s);
    r.native.completeAll();
    r.tick();
    EXPECT_EQ(r.shownBy(*s), IconDownLoadManager::kDefaultHead);
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.manager->pendingCount(), 0u);
  }
}

TEST(IconDownLoadManager, ADownloadThatIsNoImageIsDroppedAndFetchedAgainNextTime) {
  IconRig r;
  auto s = r.sprite();
  r.manager->attach(s, 9, kNewUrl);  // the host serves no image for it
  r.native.completeAll();
  r.tick();
  // The file was moved to its final name although it is no image. Without a store entry it does
  // not count as cached, which is what makes the second attach ask again.
  EXPECT_TRUE(fs::exists(r.cache("head_img_9.png")));
  EXPECT_TRUE(r.events.empty());
  EXPECT_FALSE(r.store.hasKey("head_img_9.png"));
  EXPECT_EQ(r.manager->pendingCount(), 0u);

  r.manager->attach(s, 9, kNewUrl);
  // completeAll() emptied the list, so this one entry is the new request.
  EXPECT_EQ(r.native.asked.size(), 1u);
}

TEST(IconDownLoadManager, ADestroyedSpritesDownloadIsStillTakenOver) {
  IconRig r;
  r.native.widthOf[kNewUrl] = 60;
  auto s = r.sprite();
  r.manager->attach(s, 77, kNewUrl);
  // Unlike detach(), this leaves the download wanted: the file and URL are kept for later use and
  // the event still fires. The local pointer keeps the sprite readable.
  s->removeFromParent(true);
  r.native.completeAll();
  r.tick();
  EXPECT_EQ(r.shownBy(*s), IconDownLoadManager::kDefaultHead);
  EXPECT_EQ(r.store.getStringForKey("head_img_77.png"), kNewUrl);
  EXPECT_EQ(r.events.size(), 1u);
}

TEST(IconDownLoadManager, AnAvatarInAMaskFrameIsClippedToItsShape) {
  IconRig r;
  cacheAvatar(r, 77, kOldUrl, 40);
  Sprite::Ptr frame = Sprite::create(r.assets, "default_icon.png");
  frame->setName("Sprite_mask");
  r.director.getRunningScene()->addChild(frame);
  auto s = Sprite::create();
  frame->addChild(s);
  r.manager->attach(s, 77, kOldUrl);
  EXPECT_FALSE(s->isVisible());
  // The clipping node joins the hidden sprite as the frame's second child and holds a sprite of
  // its own for the picture.
  ASSERT_EQ(frame->getChildrenCount(), 2u);
  auto* clip = dynamic_cast<ClippingNode*>(frame->getChildren()[1].get());
  ASSERT_NE(clip, nullptr);
  auto* content = dynamic_cast<Sprite*>(clip->getChildren().at(0).get());
  ASSERT_NE(content, nullptr);
  // The 40-pixel avatar is scaled to the 24-pixel frame, a factor of 0.6.
  EXPECT_FLOAT_EQ(content->getScaleX(), 24.0f / 40);
}

TEST(IconDownLoadManager, AModuleIconIsFetchedUnderItsModuleAndAnnounced) {
  IconRig r;
  r.native.widthOf["https://img.test/icon.png"] = 32;
  ImageView::Ptr image = ImageView::create(r.assets);
  r.director.getRunningScene()->addChild(image);
  r.manager->downloadIcon(image, "lobby", 5, "https://img.test/icon.png", "default_icon.png");
  ASSERT_EQ(r.native.asked.size(), 1u);
  EXPECT_EQ(r.native.asked[0].module, "lobby");
  EXPECT_EQ(r.native.asked[0].negatedId, -5);
  EXPECT_EQ(image->getRenderFile(), "") << "keeps what it showed while the download runs";
  r.native.completeAll();
  r.tick();
  // The host wrote img_lobby-5.png; the takeover drops the minus sign, as for avatars.
  EXPECT_EQ(image->getRenderFile(), r.cache("img_lobby5.png"));
  EXPECT_EQ(r.events, (std::vector<std::pair<std::string, std::int64_t>>{{"DownloadlobbyFinish", 5}}));

  ImageView::Ptr other = ImageView::create(r.assets);
  // The false result comes with the passed default image already set, before another frame runs.
  EXPECT_EQ(r.manager->downloadIcon(other, "lobby", 6, "", "default_icon.png"), false);
  EXPECT_EQ(other->getRenderFile(), "default_icon.png");
}

}  // namespace
}  // namespace felt
