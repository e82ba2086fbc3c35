/*
 * Runs the file downloader against a local HTTP server and checks the cached files, the callbacks
 * and the status. A request is started, settle() lets it finish, and only then are results
 * compared. The downloader stores a file under the decoded last segment of its URL and reports to
 * the success or error callback and also to a general one. Later tests cover names that must not
 * leave the cache folder, failed writes, and instances destroyed during a request or from their
 * own callback.
 */
#include "web/http_file_download_util.h"

#include <filesystem>
#include <sstream>

#include "web_fixture.h"

namespace felt {
namespace {

struct DownloadFixture : test::WebFixture {
  HttpFileDownLoadUtil util{client, files, log};
  std::vector<std::vector<Value>> general, errors, successes;
  std::string lastMethod, lastBody;

  void SetUp() override {
    // Answers any path with a text that contains the path, so a test can tell which URL filled a
    // cache file.
    server.server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      lastMethod = "GET";
      if (req.matches[1] == "missing.png") {
        res.status = 404;
        return;
      }
      res.set_content("bytes of " + req.matches[1].str(), "application/octet-stream");
    });
    server.server.Post(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
      lastMethod = "POST";
      lastBody = req.body;
      res.set_content("posted", "application/octet-stream");
    });
    server.start();
  }
  HttpFileDownLoadUtil::Callback keep(std::vector<std::vector<Value>>& into) {
    // The span only views the arguments during the call, so they are copied. The target vector is
    // held by reference and must live until the request is done.
    return [&into](std::span<const Value> args) { into.emplace_back(args.begin(), args.end()); };
  }
  std::string cache(const std::string& name) { return dir.read("res/resource/" + name); }
};

TEST_F(DownloadFixture, NamesTheFileAfterTheDecodedLastSegment) {
  util.sendHttpRequest(server.url("/a/my%20photo.png"), 7, keep(general));
  settle();
  ASSERT_EQ(general.size(), 1u);
  EXPECT_EQ(general[0][0].asText(), "success");
  EXPECT_EQ(general[0][1].asText(), "down load ok");
  EXPECT_EQ(general[0][2].asText(), dir.dir() + "res/resource/my photo.png");
  EXPECT_EQ(general[0][3].asInteger(), 7);
  EXPECT_EQ(cache("my photo.png"), "bytes of a/my photo.png");
  EXPECT_EQ(util.status(), "success");
}

TEST_F(DownloadFixture, SameLastSegmentSharesOneFileAndTheLaterWins) {
  util.sendHttpRequest(server.url("/one/icon.png"), 1, keep(general));
  settle();
  util.sendHttpRequest(server.url("/two/icon.png"), 2, keep(general));
  settle();
  // The cache name ignores the folders in the URL, so both requests write icon.png.
  EXPECT_EQ(cache("icon.png"), "bytes of two/icon.png");
}

TEST_F(DownloadFixture, OnlyGetAndPostAreSentAndPostDefaultsToAnEmptyTable) {
  // An unsupported method is not refused but sent as GET.
  util.sendHttpRequest(server.url("/x.bin"), 1, keep(general), "PUT");
  settle();
  EXPECT_EQ(lastMethod, "GET");
  util.sendHttpRequest(server.url("/y.bin"), 1, keep(general), "POST");
  settle();
  EXPECT_EQ(lastMethod, "POST");
  // Without data, a POST carries an empty table written as JSON.
  EXPECT_EQ(lastBody, "{}");
}

TEST_F(DownloadFixture, ExecuteWithoutAUrlDoesNothing) {
  util.setCallBackFunc(keep(general));
  util.execute();
  settle();
  // The status stays at "process" because no request was started, and no callback is made.
  EXPECT_EQ(util.status(), "process");
  EXPECT_TRUE(general.empty());
}

TEST_F(DownloadFixture, NotFoundReportsReadyStateAndStatus) {
  util.onError(keep(errors)).onSuccess(keep(successes));
  util.sendHttpRequest(server.url("/missing.png"), 3, keep(general));
  settle();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0][0].asInteger(), 4);
  EXPECT_EQ(errors[0][1].asInteger(), 404);
  ASSERT_EQ(general.size(), 1u);
  // An error report has three values, without the fourth that a success carries.
  EXPECT_EQ(general[0].size(), 3u);
  EXPECT_EQ(general[0][0].asText(), "error");
  EXPECT_TRUE(successes.empty());
}

TEST_F(DownloadFixture, UrlsThatNameNoFileInsideTheCacheAreRefused) {
  // The segments decode to "..", "." and a name with a zero byte. Each must end in a single error
  // report.
  for (const char* path : {"/a/%2E%2E", "/a/%2E", "/a/%00evil"}) {
    general.clear();
    util.sendHttpRequest(server.url(path), 1, keep(general));
    settle();
    ASSERT_EQ(general.size(), 1u) << path;
    EXPECT_EQ(general[0][0].asText(), "error") << path;
  }
  // Decoded separators only split the name: the file stays in the cache.
  general.clear();
  // Decoding gives "../../escape", of which only the part after the last slash becomes the file
  // name.
  util.sendHttpRequest(server.url("/a/..%2F..%2Fescape"), 1, keep(general));
  settle();
  EXPECT_EQ(cache("escape"), "bytes of a/../../escape");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "escape"));
}

TEST_F(DownloadFixture, AFileThatCannotBeWrittenIsAnErrorNotASuccess) {
  std::filesystem::create_directories(dir.path() / "res/resource/taken.png");  // a folder in the way
  util.onError(keep(errors)).onSuccess(keep(successes));
  util.sendHttpRequest(server.url("/taken.png"), 1, keep(general));
  settle();
  EXPECT_TRUE(successes.empty());
  ASSERT_EQ(errors.size(), 1u);
  // The server did deliver the bytes, so this code takes the place of the HTTP status to show that
  // the failure was local.
  EXPECT_EQ(errors[0][1].asInteger(), HttpFileDownLoadUtil::kFileWriteFailed);
}

TEST_F(DownloadFixture, AnInstanceDroppedMidRequestIsNeverReportedTo) {
  auto owned = std::make_unique<HttpFileDownLoadUtil>(client, files, log);
  owned->sendHttpRequest(server.url("/late.png"), 1, keep(general));
  EXPECT_EQ(owned->pending(), 1u);
  // Dropped while its request is still pending; the client must finish that request without
  // calling back into the destroyed object.
  owned.reset();
  settle();
  EXPECT_TRUE(general.empty());
  EXPECT_EQ(client.pending(), 0u);
}

TEST_F(DownloadFixture, ACallbackThatDropsItsInstanceEndsTheReport) {
  auto owned = std::make_unique<HttpFileDownLoadUtil>(client, files, log);
  owned->onSuccess([&](std::span<const Value> args) {
    // Copied before the reset, since destroying the instance may also free this lambda and what
    // args points to.
    successes.emplace_back(args.begin(), args.end());
    owned.reset();
  });
  owned->sendHttpRequest(server.url("/gone.png"), 1, keep(general));
  settle();
  EXPECT_EQ(successes.size(), 1u);
  // The success callback runs before the general one, so dropping the instance there must keep the
  // general one from being called.
  EXPECT_TRUE(general.empty());
  EXPECT_EQ(owned, nullptr);
}

}  // namespace
}  // namespace felt
