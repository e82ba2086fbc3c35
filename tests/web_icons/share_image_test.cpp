/*
 * Covers two ways of producing an image file: a JPEG copy made for sharing, and an icon fetched
 * straight over HTTP into the writable directory. The share tests need only the rig's frames. The
 * download tests also need a loopback server and an HTTP client, so runUntil() alternates HTTP
 * completions with director frames until the expected outcome shows.
 */
#include "web/share_image.h"

#include <fstream>

#include "icon_rig.h"
#include "support/loopback_http_server.h"
#include "web/icon_download_manager_http.h"

namespace felt {
namespace {

using test::IconRig;

TEST(ShareImage, AMissingImageGivesNothing) {
  IconRig r;
  bool called = false;
  EXPECT_FALSE(getShareImgFile(r.gt, r.assets, r.files, r.log, "no_such.png",
                               [&](const std::string&) { called = true; }));
  r.tick();
  EXPECT_FALSE(called);
}

TEST(ShareImage, WritesAJpegCopyAndCallsBackOnceItIsThere) {
  IconRig r;
  std::string calledWith;
  auto path = getShareImgFile(r.gt, r.assets, r.files, r.log, "default_icon.png",
                              [&](const std::string& p) { calledWith = p; });
  ASSERT_TRUE(path);
  EXPECT_EQ(*path, r.cache("share_screenShot_img.jpg"));
  // The path is returned at once, but the callback comes in a later frame, here within the four
  // that tick() runs.
  r.tick();
  EXPECT_EQ(calledWith, *path);
  std::ifstream in(*path, std::ios::binary);
  char magic[2] = {};
  in.read(magic, 2);
  // FF D8 opens a JPEG stream, so this proves a conversion and not just a new extension. The casts
  // matter where char is signed and 0xFF would read as -1.
  EXPECT_EQ(static_cast<unsigned char>(magic[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(magic[1]), 0xD8);
}

struct DirectDownload : ::testing::Test {
  void SetUp() override {
    server.server.Get("/icon.png", [this](const httplib::Request&, httplib::Response& res) {
      ++served;
      res.set_content("fresh bytes", "image/png");
    });
    server.start();
  }
  // Frames and HTTP completions until `done` or 10 s of waiting on the server.
  template <class Done>
  void runUntil(Done done) {
    // Bounds the wait, so a download that never finishes ends in a failed expectation and not in a
    // hang.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      http.pump();
      r.director.step(1.0f / 60);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  test::LoopbackHttpServer server;
  IconRig r;
  HttpClient http{r.log};
  // Atomic because the server's handler counts on its own thread while the test reads.
  std::atomic<int> served{0};
};

TEST_F(DirectDownload, ACachedImageAnswersAtOnceUnlessRefreshed) {
  std::ofstream(r.cache("image_hall_3.png")) << "cached bytes";
  std::vector<std::string> calls;
  auto record = [&](const std::string& p) { calls.push_back(p); };
  downLoadIcon(http, r.files, r.director.getScheduler(), server.url("/icon.png"), "hall", 3, false, record);
  // Checked before any pump or frame: the cached file answers inside the call itself.
  EXPECT_EQ(calls, std::vector<std::string>{r.cache("image_hall_3.png")});
  EXPECT_EQ(served, 0);

  // With the refresh flag set, the existing file no longer answers; it is fetched again and
  // overwritten.
  downLoadIcon(http, r.files, r.director.getScheduler(), server.url("/icon.png"), "hall", 3, true, record);
  runUntil([&] { return calls.size() == 2; });
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(served, 1);
  std::ifstream in(r.cache("image_hall_3.png"));
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(content, "fresh bytes");
}

TEST_F(DirectDownload, AFailedFetchCallsNothing) {
  bool called = false;
  downLoadIcon(http, r.files, r.director.getScheduler(), server.url("/missing.png"), "hall", 4, false,
               [&](const std::string&) { called = true; });
  // No callback will signal the end, so the wait is on the pending count; the extra frames then
  // give a late callback its chance to show up.
  runUntil([&] { return http.pending() == 0; });
  r.tick();
  EXPECT_FALSE(called);
  EXPECT_FALSE(r.files.isFileExist(r.cache("image_hall_4.png")));
}

}  // namespace
}  // namespace felt
