#include "web/http_json.h"

#include <sstream>

#include "web_fixture.h"

namespace felt {
namespace {

struct HttpJsonFixture : test::WebFixture {
  BackgroundJobs jobs;
  HttpJson http{client, jobs, log};

  std::vector<std::string> successes, failures;

  void SetUp() override {
    gt.debugMode = true;
    server.server.Get("/object", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"name":"x","n":3})", "application/json");
    });
    server.server.Get("/text", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>oops</html>", "text/html");
    });
    server.server.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"type":")" + req.get_header_value("Content-Type") + R"(","size":)" +
                          std::to_string(req.body.size()) + "}",
                      "application/json");
    });
    // 15 MB of valid JSON; 1 MB that decodes to 350,000 tables; 256 KiB
    // within the limits.
    server.server.Get("/huge", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("[1" + std::string(15u << 20, ' ') + "]", "application/json");
    });
    server.server.Get("/costly", [](const httplib::Request&, httplib::Response& res) {
      std::string text = "[[]";
      while (text.size() < (1u << 20)) text += ",[]";
      res.set_content(text + "]", "application/json");
    });
    server.server.Get("/large", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(R"({"name":"large","list":)" + numbers(256u << 10) + "}", "application/json");
    });
    server.start();
  }

  // An array of numbers about `bytes` long.
  static std::string numbers(std::size_t bytes) {
    std::string text = "[1000000";
    while (text.size() < bytes) text += ",1000000";
    return text + "]";
  }

  HttpSuccess onSuccess() {
    return [this](const Value& v) {
      successes.push_back(v.isTable() ? v.get("name").asText("table") : v.toText());
    };
  }
  // The failure argument has two shapes: a table standing for the request, recorded by its
  // readyState, or the text of an answer that did not parse.
  HttpFailure onFailure() {
    return [this](const Value& v) {
      failures.push_back(v.isTable() ? "request:" + std::to_string(v.get("readyState").asInteger())
                                     : v.asText());
    };
  }
};

TEST_F(HttpJsonFixture, GetOutcomes) {
  http.getHttp(server.url("/object"), onSuccess(), onFailure());
  http.getHttp(server.url("/text"), onSuccess(), onFailure());
  // The 404 without a body must reach neither callback, which is why both vectors below hold a
  // single entry.
  http.getHttp(server.url("/missing"), onSuccess(), onFailure());
  settle();
  EXPECT_EQ(successes, std::vector<std::string>{"x"});
  EXPECT_EQ(failures, std::vector<std::string>{"<html>oops</html>"});
}

TEST_F(HttpJsonFixture, NoAnswerHandsTheRequestObjectToFailFun) {
  // Built while the server still runs, so it names the port that stop() then closes.
  const std::string url = server.url("/object");
  server.stop();
  http.getHttp(url, onSuccess(), onFailure(), 1.0);
  settle();
  EXPECT_TRUE(successes.empty());
  EXPECT_EQ(failures, std::vector<std::string>{"request:1"});
}

TEST_F(HttpJsonFixture, PostCarriesTheJsonContentTypeWithAndWithoutABody) {
  std::vector<Value> answers;
  auto keep = [&](const Value& v) { answers.push_back(v); };
  http.postHttp(server.url("/echo"), keep, onFailure());
  Value body = Value::table();
  body.set("k", 1);
  http.postHttp(server.url("/echo"), keep, onFailure(), body);
  settle();
  // Asserted before the indexing below, which needs both answers.
  ASSERT_EQ(answers.size(), 2u);
  for (const Value& a : answers) EXPECT_EQ(a.get("type").asText(), "application/json");
  std::vector<std::int64_t> sizes{answers[0].get("size").asInteger(), answers[1].get("size").asInteger()};
  // The two posts may complete in either order, so the sizes are sorted: 0 for the post without a
  // body, 7 for {"k":1}.
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<std::int64_t>{0, 7}));
  EXPECT_NE(console.str().find("--------->>> post jsonStr:{\"k\":1}"), std::string::npos);
}

// An answer costs what the limits allow, and a large one is decoded off the
// loop thread: its callback runs on a later frame.
TEST_F(HttpJsonFixture, AnswersAreBoundedAndLargeOnesDecodeOffTheLoop) {
  http.getHttp(server.url("/huge"), onSuccess(), onFailure());
  settle();
  EXPECT_TRUE(successes.empty());
  EXPECT_EQ(failures, std::vector<std::string>{"request:1"});
  EXPECT_NE(console.str().find("answer larger than"), std::string::npos);

  failures.clear();
  http.getHttp(server.url("/costly"), onSuccess(), onFailure());
  settle();
  jobs.waitIdle();
  jobs.pump();
  EXPECT_TRUE(successes.empty());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].substr(0, 7), "[[],[],");
  EXPECT_NE(console.str().find("more than 100000 values"), std::string::npos);

  failures.clear();
  http.getHttp(server.url("/large"), onSuccess(), onFailure());
  settle();
  EXPECT_TRUE(successes.empty()) << "decoded on the loop thread";
  EXPECT_EQ(jobs.pending(), 1u);
  jobs.waitIdle();
  jobs.pump();
  EXPECT_EQ(successes, std::vector<std::string>{"large"});
  EXPECT_TRUE(failures.empty());
}

TEST_F(HttpJsonFixture, MissingCallbacksDropTheirOutcome) {
  // Covers a parsed answer, an unparsable one and an error status; all three must still leave the
  // pending count with no callback to run.
  http.getHttp(server.url("/object"), nullptr, nullptr);
  http.getHttp(server.url("/text"), nullptr, nullptr);
  http.postHttp(server.url("/missing"), nullptr, nullptr);
  settle();
  EXPECT_EQ(client.pending(), 0u);
}

}  // namespace
}  // namespace felt
