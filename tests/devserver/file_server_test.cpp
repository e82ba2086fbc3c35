/*
 * Runs the dev server's FileServer on a real local socket and talks to it through HttpClient. Each
 * server is started on port 0, which lets the system pick a free port, and the requests are built
 * from server.port(). Responses arrive through callbacks while the client is pumped, so the tests
 * pump in a loop until the answer is in.
 */
#include "devserver/file_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "devserver/back_end.h"
#include "platform/http_client.h"
#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

// Turns the callback into a plain return value by pumping until it has run. It gives up after 5000
// rounds of at least 1 ms, and the caller then gets a default HttpResponse.
HttpResponse fetch(HttpClient& client, const std::string& url) {
  HttpResponse out;
  bool done = false;
  client.send({.url = url}, [&](const HttpResponse& r) {
    out = r;
    done = true;
  });
  for (int i = 0; i < 5000 && !done; ++i) {
    client.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return out;
}

TEST(FileServer, ServesItsFolderAndNothingOutsideIt) {
  test::TempDir dir;
  dir.write("site/10049/login/login.version", R"({"version":"1"})");
  // Lies beside the served folder, one level above its root, so only a path that climbs out can
  // reach it.
  dir.write("secret.txt", "outside");
  devserver::FileServer server;
  std::string error;
  ASSERT_TRUE(server.start(dir.file("site"), 0, &error)) << error;
  test::RecordingSink log;
  HttpClient client(log);
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

  HttpResponse found = fetch(client, base + "/10049/login/login.version");
  EXPECT_EQ(found.status, 200);
  EXPECT_EQ(found.body, R"({"version":"1"})");
  EXPECT_EQ(fetch(client, base + "/missing").status, 404);
  // %2F is an encoded slash: once decoded, the path reads ../secret.txt.
  HttpResponse escaped = fetch(client, base + "/..%2Fsecret.txt");
  EXPECT_NE(escaped.body, "outside");
}

TEST(FileServer, AnswersTheGeolocationServiceForDevelopmentRuns) {
  test::TempDir dir;
  devserver::FileServer server;
  // Nothing was written to this folder, so the answer below cannot come from a file.
  ASSERT_TRUE(server.start(dir.dir(), 0));
  test::RecordingSink log;
  HttpClient client(log);
  HttpResponse out;
  bool done = false;
  // Sent by hand because fetch takes only a URL. The query after the path must not keep the
  // request from being recognised.
  client.send({.method = "POST",
               .url = "http://127.0.0.1:" + std::to_string(server.port()) +
                      devserver::BackEnd::kGeolocatePath + "?key=dev",
               .body = R"({"considerIp":true})"},
              [&](const HttpResponse& r) {
                out = r;
                done = true;
              });
  for (int i = 0; i < 5000 && !done; ++i) {
    client.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(out.status, 200);
  EXPECT_EQ(out.body, devserver::BackEnd::kGeolocateAnswer);
}

TEST(FileServer, AMissingFolderIsRefused) {
  devserver::FileServer server;
  std::string error;
  EXPECT_FALSE(server.start("/no/such/folder", 0, &error));
  EXPECT_NE(error.find("/no/such/folder"), std::string::npos);
}

}  // namespace
}  // namespace felt
