/*
 * Runs the whole program in process through `runFelt` and judges it as a shell script would: by
 * exit status, by the two output streams and by the files it leaves. Status 0 is a good run, 1 a
 * run that went wrong on the way (a scene not reached, a trapped error under `--strict` or in a
 * script) and 2 an input that cannot be used. The app's console goes to `out` and the reasons for
 * a failure to `err`. Runs keep their writable root in a temporary folder and are bounded by
 * `--frames` or `--seconds`, without which nothing here would end them.
 */
#include "app/felt_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/json.h"
#include "platform/tcp_listener.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

// The development settings: a debug build's.
std::string devSettings() {
  return std::string(FELT_SOURCE_DIR) + "/settings/dev.json";
}

// Lines that do not parse as JSON are left out, so a trace of nothing but garbage comes back empty
// and fails the callers' checks for emptiness.
std::vector<Value> traceLines(const std::string& text) {
  std::vector<Value> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    auto v = parseJson(line);
    if (v) lines.push_back(*v);
  }
  return lines;
}

TEST(FeltRun, HeadlessRunWritesATraceAndEndsCleanly) {
  test::TempDir dir;
  std::ostringstream out, err;
  int rc = runFelt({"--writable-dir", dir.file("w"), "--trace", dir.file("trace.jsonl"), "--frames", "5"},
                   out, err);
  EXPECT_EQ(rc, 0);
  auto lines = traceLines(dir.read("trace.jsonl"));
  // Has to be fatal: the checks below index the first line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].get("kind").asText(), "scene");
  EXPECT_EQ(lines[0].get("name").asText(), "FirstScene");
  EXPECT_TRUE(lines[0].get("t").isNumber());
}

// The writable root holds the login token: only the app's user may enter it,
// whatever the umask; the folders made above it keep the system's mode.
TEST(FeltRun, TheWritableRootItCreatesIsPrivate) {
  // The first name has an existing parent; the second needs a folder made above it and ends in a
  // slash, which must not lead the mode to be set on the wrong folder.
  for (const char* name : {"w", "above/w/"}) {
    test::TempDir dir;
    // With a umask of 022 a new folder would normally get mode 755, so 700 on the root shows that
    // the mode was set on purpose. The umask belongs to the whole process and is put back right
    // after the run.
    const mode_t old = ::umask(022);
    std::ostringstream out, err;
    EXPECT_EQ(runFelt({"--writable-dir", dir.file(name), "--frames", "1"}, out, err), 0) << err.str();
    ::umask(old);
    const fs::path root = fs::path(dir.file(name)).lexically_normal();
    EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms::owner_all) << name;
    if (std::string(name) != "w") {
      // The folder above was made with the ordinary mode: 777 less 022 leaves others the right to
      // read it.
      EXPECT_EQ(fs::status(dir.file("above")).permissions() & fs::perms::others_read, fs::perms::others_read);
    }
  }
}

// A pipeline must be able to trust the exit status: what was asked for by
// name and cannot be had ends the run with status 2 and one line.
TEST(FeltRun, UnusableInputsNamedOnTheCommandLineAreErrors) {
  test::TempDir dir;
  dir.write("bad.json", "{ not json");
  // A regular file, so no folder "a-file/shots" can be made beneath it.
  dir.write("a-file", "");
  // Holds a free port for the length of the test, so the `--debugger` case that names it cannot
  // bind.
  const std::unique_ptr<TcpListener> taken = TcpListener::listen(0, nullptr);
  ASSERT_TRUE(taken);
  struct Case {
    std::vector<std::string> args;
    const char* says;
  } cases[] = {
      {{"--settings", dir.file("bad.json")}, "not a JSON object"},
      {{"--settings", dir.file("missing.json")}, "cannot be read"},
      {{"--screenshots", dir.file("a-file/shots")}, "cannot be written"},
      {{"--login", "mobile:12"}, "--login"},
      // The shipped settings are a release build's: no unsigned modules.
      {{"--modules-dir", dir.dir()}, "debug builds only"},
      {{"--settings", devSettings(), "--modules-dir", dir.file("missing")}, "is not a folder"},
      // A server that runs the Lua it is sent: debug builds only, and a port taken is said.
      {{"--debugger", "0"}, "debug builds only"},
      {{"--settings", devSettings(), "--debugger", std::to_string(taken->port())}, "--debugger"},
  };
  for (const Case& c : cases) {
    // The one-frame limit also ends the run if a bad input is accepted by mistake; the case then
    // fails on its status instead of hanging.
    std::vector<std::string> args = {"--writable-dir", dir.file("w"), "--frames", "1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::ostringstream out, err;
    EXPECT_EQ(runFelt(args, out, err), 2) << c.args[0];
    const std::string said = err.str();
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    // Exactly one newline: the reason is a single line, with nothing printed before or after it.
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

TEST(FeltRun, ModulesDirOfADebugBuildIsTaken) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("mods"));
  std::ostringstream out, err;
  // An empty modules folder is acceptable, and `--watch` is allowed because `--modules-dir` comes
  // with it; on its own it is a wrong command line.
  EXPECT_EQ(runFelt({"--writable-dir", dir.file("w"), "--frames", "1", "--settings", devSettings(),
                     "--modules-dir", dir.file("mods"), "--watch"},
                    out, err),
            0)
      << err.str();
}

TEST(FeltRun, TheTemplateModuleRunsFromItsFolderInPlaceOfTheUpdate) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("mods"));
  std::filesystem::copy(std::string(FELT_SOURCE_DIR) + "/tools/module-template/login", dir.file("mods/login"),
                        std::filesystem::copy_options::recursive);
  std::ostringstream out, err;
  // Three seconds leave time to get from the first scene to the module's own. `--expect-scene`
  // turns a failure to arrive into status 1.
  EXPECT_EQ(runFelt({"--writable-dir", dir.file("w"), "--seconds", "3", "--settings", devSettings(),
                     "--modules-dir", dir.file("mods"), "--expect-scene", "CCLoginScene"},
                    out, err),
            0)
      << err.str();
  // Without `--strict` a Lua error leaves the status at 0, so the output has to be searched as
  // well.
  EXPECT_EQ(out.str().find("[LUA ERROR]"), std::string::npos) << out.str();
}

// A folder that is no slot would never load: refused at once, naming the
// slots; a slot without a folder is skipped, not reported as loaded.
TEST(FeltRun, ModuleFoldersMustBeSlotsAndMissingSlotsAreNotLoaded) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("mods/lobby"));
  // Stays in place for both runs: the refusal names "lobby" alone, and the second run succeeds
  // with this folder still there, so a dot folder is not taken for a misnamed slot.
  std::filesystem::create_directories(dir.file("mods/.git"));
  std::ostringstream out, err;
  EXPECT_EQ(runFelt({"--writable-dir", dir.file("w"), "--frames", "1", "--settings", devSettings(),
                     "--modules-dir", dir.file("mods")},
                    out, err),
            2);
  const std::string refusal = err.str();
  EXPECT_NE(refusal.find("lobby is not a module slot; the shell loads common, login, util, main, hall"),
            std::string::npos)
      << refusal;
  EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;

  std::filesystem::remove(dir.file("mods/lobby"));
  std::filesystem::copy(std::string(FELT_SOURCE_DIR) + "/tools/module-template/login", dir.file("mods/login"),
                        std::filesystem::copy_options::recursive);
  // Fresh streams keep the first run's refusal out of what is checked below.
  std::ostringstream out2, err2;
  EXPECT_EQ(runFelt({"--writable-dir", dir.file("w"), "--seconds", "3", "--settings", devSettings(),
                     "--modules-dir", dir.file("mods")},
                    out2, err2),
            0)
      << err2.str();
  const std::string console = out2.str();
  EXPECT_NE(console.find("module login: loaded from"), std::string::npos) << console;
  EXPECT_NE(console.find("module common: no folder in"), std::string::npos) << console;
  EXPECT_EQ(console.find("module common: loaded"), std::string::npos) << console;
}

// --strict lets a plain run smoke-test modules: any trapped error is exit 1.
TEST(FeltRun, StrictFailsARunWhoseLuaErrorReachedTheTrap) {
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("mods"));
  std::filesystem::copy(std::string(FELT_SOURCE_DIR) + "/tools/module-template/login", dir.file("mods/login"),
                        std::filesystem::copy_options::recursive);
  // The middle case is the control: the same Lua error without `--strict` leaves the status at 0,
  // so the 1 in the last case comes from the option.
  struct Case {
    const char* onEnter;
    bool strict;
    int status;
  } cases[] = {
      {"gt.log('fine')", true, 0},
      {"error('broken table')", false, 0},
      {"error('broken table')", true, 1},
  };
  // Read once, before any case changes the file. Each case edits a copy of this text, so one
  // case's replacement never carries over into the next.
  const std::string original = dir.read("mods/login/llogin/CCLoginScene.lua");
  const std::string was = "gt.log(\"CCLoginScene entered\")";
  // If the template's line is reworded, the test stops here with a clear failure; otherwise
  // `replace` would be given `npos` as its position and throw.
  ASSERT_NE(original.find(was), std::string::npos);
  for (const Case& c : cases) {
    std::string scene = original;
    dir.write("mods/login/llogin/CCLoginScene.lua", scene.replace(scene.find(was), was.size(), c.onEnter));
    std::vector<std::string> args = {"--writable-dir", dir.file("w"), "--seconds",     "3",
                                     "--settings",     devSettings(), "--modules-dir", dir.file("mods")};
    if (c.strict) args.push_back("--strict");
    std::ostringstream out, err;
    EXPECT_EQ(runFelt(args, out, err), c.status) << c.onEnter << err.str();
    if (c.status == 1) {
      // The count is part of the check: the error raised on entering the scene is trapped once,
      // not once per frame.
      EXPECT_NE(err.str().find("--strict: 1 error(s)"), std::string::npos) << err.str();
    }
  }
}

TEST(FeltRun, TraceFolderIsMadeWhenMissing) {
  test::TempDir dir;
  std::ostringstream out, err;
  // Neither "deep" nor "er" exists yet, so both levels have to be made before the trace can be
  // opened.
  EXPECT_EQ(
      runFelt({"--writable-dir", dir.file("w"), "--trace", dir.file("deep/er/trace.jsonl"), "--frames", "2"},
              out, err),
      0)
      << err.str();
  EXPECT_FALSE(traceLines(dir.read("deep/er/trace.jsonl")).empty());
}

TEST(FeltRun, ExpectSceneFailsARunThatNeverGetsThere) {
  test::TempDir dir;
  std::ostringstream out, err;
  EXPECT_EQ(
      runFelt({"--writable-dir", dir.file("w"), "--frames", "3", "--expect-scene", "FirstScene"}, out, err),
      0);
  // The same three frames that reach FirstScene are too few for CCMainScene, so the run ends
  // normally and only the expectation fails it.
  EXPECT_EQ(
      runFelt({"--writable-dir", dir.file("w"), "--frames", "3", "--expect-scene", "CCMainScene"}, out, err),
      1);
  EXPECT_NE(err.str().find("never reached the scene CCMainScene"), std::string::npos);
}

// A Lua-built scene in a window (SDL's off-screen driver here): the loop
// runs with the window, so a timer of the script fires within the run.
TEST(FeltRun, AScriptRunsItsLoopInAWindow) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  test::TempDir dir;
  const std::string script = dir.file("scene.lua");
  {
    std::ofstream lua(script);
    lua << "local director = felt.Director.getInstance()\n"
           "local scene = felt.Scene.create(\"WindowScene\")\n"
           "scene:addChild(felt.LayerColor.create({r = 200, g = 40, b = 40, a = 255}, 300, 200))\n"
           "director:replaceScene(scene)\n"
           "director:getScheduler():scheduleOnce(function() error(\"the loop ran\") end, 0.05)\n";
  }
  std::ostringstream out, err;
  // The error is the signal that the loop ran: the timer is due after 0.05 s, well within the 0.3
  // s run. It also makes the expected status 1, although `--strict` is not given.
  EXPECT_EQ(runFelt({"--writable-dir", dir.file("w"), "--window", "--script", script, "--seconds", "0.3"},
                    out, err),
            1)
      << err.str();
  EXPECT_NE(out.str().find("the loop ran"), std::string::npos) << out.str();
}

TEST(FeltRun, HelpAndBadCommandLines) {
  std::ostringstream out, err;
  EXPECT_EQ(runFelt({"--help"}, out, err), 0);
  EXPECT_NE(out.str().find("--trace"), std::string::npos);
  // A frame count that is not a number gets status 2, the same as the unusable inputs above.
  EXPECT_EQ(runFelt({"--frames", "x"}, out, err), 2);
}

}  // namespace
}  // namespace felt
