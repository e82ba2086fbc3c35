// Lua test files of the web, native and commerce surface, each run through
// `felt --script` against a real loopback back end. A file's header lines say
// what the run must show, as for the other Lua test files:
//   -- seconds: S            loop time after the file ran
//   -- platform: NAME        android or ios (a scripted native host)
//   -- expect-output: TEXT   TEXT appears in the output
// The back end's address is the environment's FELT_TEST_HTTP, the run's
// writable directory FELT_TEST_WRITABLE.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/loopback_http_server.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

const fs::path kLuaDir = fs::path(FELT_SOURCE_DIR) / "tests" / "script_services" / "lua";

// Returns the test names: every entry whose name ends in "_test.lua", minus ".lua", so
// "foo_test.lua" gives "foo_test". directory_iterator promises no order, so the sort keeps the
// order of the test cases the same on each machine. A missing directory makes the iterator throw.
std::vector<std::string> luaTests() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kLuaDir)) {
    const std::string name = entry.path().filename().string();
    // "_test.lua" is nine characters long, so the size check drops a file with nothing in front of
    // that suffix.
    if (name.size() > 9 && name.ends_with("_test.lua")) names.push_back(name.substr(0, name.size() - 4));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// What a file gets when it has no header lines. The seconds stay text because they are only pasted
// into the command line.
struct Header {
  std::string seconds = "0";
  std::string platform = "desktop";
  std::vector<std::string> outputs;
};

// Looks at every line of the file, not just the top ones. A repeated seconds or platform line
// overrides the earlier one, while expect-output lines add up. A file that can't be opened gives
// the defaults.
Header readHeader(const fs::path& file) {
  Header header;
  std::ifstream in(file);
  // regex_match needs the whole line to fit: "-- seconds: 2" gives m[1] "seconds" and m[2] "2",
  // while an indented line is passed over.
  const std::regex line(R"(^-- (seconds|platform|expect-output): (.*)$)");
  for (std::string text; std::getline(in, text);) {
    std::smatch m;
    if (!std::regex_match(text, m, line)) continue;
    if (m[1] == "seconds") header.seconds = m[2];
    if (m[1] == "platform") header.platform = m[2];
    if (m[1] == "expect-output") header.outputs.push_back(m[2]);
  }
  return header;
}

// The back end the files talk to.
void addRoutes(httplib::Server& server) {
  server.Get("/json/object", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"code":"200","data":{"n":5,"name":"felt"}})", "application/json");
  });
  server.Get("/json/broken", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("not json", "text/plain");
  });
  server.Get("/json/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Post("/json/echo", [](const httplib::Request& req, httplib::Response& res) {
    // The body is pasted in unquoted, so it must be JSON itself; an empty one becomes null to keep
    // the answer valid JSON.
    const std::string body = req.body.empty() ? "null" : req.body;
    res.set_content(
        R"({"got":)" + body + R"(,"contentType":")" + req.get_header_value("Content-Type") + "\"}",
        "application/json");
  });
  // httplib takes the first route that matches, in the order added. This route and the missing.png
  // one must therefore stay ahead of the general /files/ route, which matches their paths too.
  server.Get(R"(/files/slow/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    // Holds the answer back long enough for a script to act while the request is still pending.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    res.set_content("late bytes of " + req.matches[1].str(), "application/octet-stream");
  });
  server.Get(R"(/files/missing\.png)",
             [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
  server.Get(R"(/files/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("bytes of " + req.matches[1].str(), "application/octet-stream");
  });
  server.Post(R"(/files/(.*))", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("posted " + req.body, "application/octet-stream");
  });
  // The channel back end, sending its codes and times as texts.
  server.Post("/adminBackend/v2/channel/config", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"code":"200","data":{"withdraw_status":"1","withdraw_type":"9","pay_type":"3"}})",
                    "application/json");
  });
  // Mixes forms on purpose: one time is a date text, the other a text of digits, and config holds
  // both "10" and 20.
  server.Get("/adminBackend/v1/game/configTop", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"code":"200","data":{"dataType":1,"data":{"starTime":"2026-12-01 00:00:00",)"
                    R"("endTime":"1798761600","config":["10",20],"costList":["150"]}}})",
                    "application/json");
  });
  // A real image for avatars and icons.
  server.Get("/avatar.png", [](const httplib::Request&, httplib::Response& res) {
    // Read anew for each request; if the file can't be opened the body is empty.
    std::ifstream in(fs::path(FELT_SOURCE_DIR) / "res/images/ui/icon/icon_mask.png", std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    res.set_content(bytes.str(), "image/png");
  });
}

class LuaServices : public ::testing::TestWithParam<std::string> {};

// Each file gets its own server and writable directory, so nothing carries over between files.
// Both are locals that outlive the child process, which has ended by the time pclose returns.
TEST_P(LuaServices, RunsThroughFeltScript) {
  const fs::path file = kLuaDir / (GetParam() + ".lua");
  const Header header = readHeader(file);
  test::LoopbackHttpServer backEnd;
  addRoutes(backEnd.server);
  backEnd.start();
  test::TempDir writable;

  // The leading assignments set the variables for the child only. popen hands over standard output
  // alone, so 2>&1 is what brings error messages into the checked text.
  const std::string command = "FELT_TEST_HTTP='" + backEnd.url("") + "' FELT_TEST_WRITABLE='" +
                              writable.dir() + "' '" FELT_BINARY "' --script '" + file.string() +
                              "' --platform " + header.platform + " --writable-dir '" + writable.dir() +
                              "' --settings '" FELT_SOURCE_DIR "/settings/dev.json' --seconds " +
                              header.seconds + " 2>&1";
  FILE* run = popen(command.c_str(), "r");
  ASSERT_NE(run, nullptr);
  std::string output;
  char buffer[4096];
  // Reads until the child closes its end; waiting for its exit first could block forever once the
  // pipe is full.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, run)) > 0;) output.append(buffer, n);
  const int status = pclose(run);
  // pclose returns a wait status, not an exit code, so a normal end is checked before the code is
  // taken out.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
  for (const std::string& text : header.outputs) {
    // A plain search over the whole output: the texts may appear in any order and anywhere in a
    // line.
    EXPECT_NE(output.find(text), std::string::npos) << "the output lacks: " << text << "\n" << output;
  }
}

// The file's name becomes the test's name, and GoogleTest accepts only letters, digits and
// underscores there.
INSTANTIATE_TEST_SUITE_P(Files, LuaServices, ::testing::ValuesIn(luaTests()),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace felt
