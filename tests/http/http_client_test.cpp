/*
 * Runs a real HttpClient against an HTTP server on the loopback address and checks what the caller
 * gets for different outcomes. A LoopbackServer registers its routes while it is constructed;
 * fetch() then sends a request and pumps the client until the callback has copied the response
 * out. The cancellation case sends and pumps by itself, since no callback is expected there. A
 * readyState of 4 marks a received answer whatever its status, and 1 marks a request that got no
 * usable answer.
 */
#include "platform/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/loopback_http_server.h"

namespace felt {
namespace {

struct Lines : LineSink {
  std::vector<std::string> lines;
  void line(std::string_view text) override { lines.emplace_back(text); }
};

// The repeating alphabet makes a shifted range visible: offset 1234 falls on 'm', because 1234 %
// 26 is 12.
std::string fileContent() {
  std::string s;
  for (int i = 0; i < 3000; ++i) s += static_cast<char>('a' + i % 26);
  return s;
}

// The routes every case here uses.
struct LoopbackServer : test::LoopbackHttpServer {
  LoopbackServer() {
    server.Get("/json", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"a":1})", "application/json");
    });
    server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Three times the 0.2 seconds that the time-out case allows, so the answer comes too late
      // for it.
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
      res.set_content("late", "text/plain");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'x'), "text/plain");
    });
    server.Get("/file", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(fileContent(), "application/octet-stream");
    });
    server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(req.get_header_value("Content-Type") + "|" + req.body, "text/plain");
    });
    // Starting comes last, so that no request can arrive before its route exists.
    start();
  }
};

// Pumps like the frame loop does until the request completed (bounded).
HttpResponse fetch(HttpClient& client, HttpRequest request) {
  HttpResponse out;
  bool done = false;
  // The callback writes plain locals without a lock, so it has to run on this thread, inside
  // pump().
  client.send(std::move(request), [&](const HttpResponse& r) {
    out = r;
    done = true;
  });
  // Without this bound a request that never completes would hang the whole test run.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < deadline) {
    client.pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(done);
  return out;
}

TEST(HttpClient, AnswersCarryReadyStateFourAndTheStatus) {
  LoopbackServer server;
  Lines log;
  HttpClient client(log);
  struct Case {
    std::string path;
    long status;
    std::string body;
  } cases[] = {{"/json", 200, R"({"a":1})"}, {"/missing", 404, ""}};
  for (const auto& c : cases) {
    HttpResponse r = fetch(client, {.url = server.url(c.path)});
    EXPECT_EQ(r.readyState, 4) << c.path;
    EXPECT_EQ(r.status, c.status) << c.path;
    EXPECT_EQ(r.body, c.body) << c.path;
  }
}

TEST(HttpClient, NoAnswerIsReadyStateOneWithStatusZero) {
  Lines log;
  HttpClient client(log);
  int closedPort;
  {
    // Leaving the inner scope destroys the server, so the port number that remains should have no
    // listener.
    LoopbackServer gone;
    closedPort = gone.port();
  }
  HttpResponse r = fetch(client, {.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/x?key=secret"});
  EXPECT_EQ(r.readyState, 1);
  EXPECT_EQ(r.status, 0);
  // Stops here unless there is exactly one line, because the next check indexes it.
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(log.lines[0].find("secret"), std::string::npos) << "query strings never reach the log";
}

TEST(HttpClient, TimeOutGivesNoAnswer) {
  LoopbackServer server;
  Lines log;
  HttpClient client(log);
  HttpResponse r = fetch(client, {.url = server.url("/slow"), .timeoutSeconds = 0.2});
  EXPECT_EQ(r.readyState, 1);
  EXPECT_EQ(r.status, 0);
}

TEST(HttpClient, PostSendsBodyAndHeaders) {
  LoopbackServer server;
  Lines log;
  HttpClient client(log);
  HttpResponse r = fetch(client, {.method = "POST",
                                  .url = server.url("/echo"),
                                  .headers = {{"Content-Type", "application/json"}},
                                  .body = R"({"k":2})"});
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(r.body, R"(application/json|{"k":2})");
}

TEST(HttpClient, OversizedAnswerIsCutOffAsNoAnswer) {
  LoopbackServer server;
  Lines log;
  HttpClient client(log);
  // The route sends 100000 bytes, a hundred times this limit, and not even the part below the
  // limit may reach the caller.
  HttpResponse r = fetch(client, {.url = server.url("/big"), .maxBodyBytes = 1000});
  EXPECT_EQ(r.readyState, 1);
  EXPECT_TRUE(r.body.empty());
  EXPECT_NE(r.error.find("larger"), std::string::npos);
}

TEST(HttpClient, ResumeAsksForTheRestByRange) {
  LoopbackServer server;
  Lines log;
  HttpClient client(log);
  // The handler sets all 3000 bytes; httplib cuts them to the asked range and answers 206, which
  // leaves the 1766 bytes from offset 1234 on.
  HttpResponse r = fetch(client, {.url = server.url("/file"), .rangeFrom = 1234});
  EXPECT_EQ(r.status, 206);
  EXPECT_EQ(r.body, fileContent().substr(1234));
}

TEST(HttpClient, CancelledRequestNeverCompletes) {
  LoopbackServer server;
  Lines log;
  HttpClient client(log);
  bool called = false;
  auto handle = client.send({.url = server.url("/json")}, [&](const HttpResponse&) { called = true; });
  // Cancelled before the first pump(), the request must both keep its callback silent and drop out
  // of the pending count.
  client.cancel(handle);
  for (int i = 0; i < 50; ++i) client.pump();
  EXPECT_FALSE(called);
  EXPECT_EQ(client.pending(), 0u);
}

}  // namespace
}  // namespace felt
