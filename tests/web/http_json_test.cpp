/*
 * Runs HttpJson against a loopback server and checks which callback an answer reaches. The fixture
 * registers the routes and starts the server, and its two callback makers turn an answer into a
 * string in successes or failures. Requests stay pending until settle() pumps the client, so a
 * test sends first, settles, and then compares the vectors.
 */
#include "web/http_json.h"

#include <sstream>

#include "web_fixture.h"

namespace felt {
namespace {

struct HttpJsonFixture : test::WebFixture {
  HttpJson http{client, log};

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
    // Reports what arrived rather than the body itself: a 7-byte JSON post gives
    // {"type":"application/json","size":7}.
    server.server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"type":")" + req.get_header_value("Content-Type") + R"(","size":)" +
                          std::to_string(req.body.size()) + "}",
                      "application/json");
    });
    server.start();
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
