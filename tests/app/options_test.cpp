/*
 * Checks the command line reader on its own: `parseOptions` turns a list of words into an
 * `Options` and a text `error`, which is empty when the words were accepted. The tests cover
 * accepted values, the words handed on to a script, rejected input, options that depend on or
 * exclude each other, and the help text. No app is started and no file named here has to exist.
 */
#include "app/options.h"

#include <gtest/gtest.h>

namespace felt {
namespace {

TEST(Options, ReadsEveryOption) {
  auto parsed = parseOptions({"--platform", "android", "--writable-dir", "/tmp/w", "--settings", "s.json",
                              "--frames", "10", "--seconds", "2.5", "--trace", "t.jsonl", "--window"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.platform, "android");
  EXPECT_EQ(parsed.options.writableDir, "/tmp/w");
  EXPECT_EQ(parsed.options.settingsFile, "s.json");
  // `frames` and `seconds` are optional values; dereferencing them is valid only because both were
  // given above.
  EXPECT_EQ(*parsed.options.frames, 10);
  EXPECT_DOUBLE_EQ(*parsed.options.seconds, 2.5);
  EXPECT_EQ(parsed.options.traceFile, "t.jsonl");
  EXPECT_TRUE(parsed.options.window);
  EXPECT_FALSE(parsed.options.debugger);
  EXPECT_EQ(parseOptions({"--debugger", "4711"}).options.debugger, 4711);
  // 800 x 360 at density 3 makes a picture of 2400 x 1080 pixels, well below the limit of 8192 a
  // side.
  const Options phone = parseOptions({"--pixel-density", "3", "--window-size", "800x360"}).options;
  EXPECT_EQ(phone.windowSize, (std::pair{800, 360}));
  EXPECT_EQ(phone.pixelDensity, 3);
}

TEST(Options, TheScriptTakesTheWordsAfterItsFileAndEverythingAfterDoubleDash) {
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> scriptArgs;
  };
  // In the third case "--seconds" is still the app's option and takes "2" as its value, so the
  // script gets "a" and "b". In the fourth, "--" ends the app's options and the same word goes to
  // the script untouched. A "--" with nothing after it is accepted and adds nothing.
  const Case cases[] = {
      {{"--script", "t.lua"}, {}},
      {{"--script", "t.lua", "a", "b"}, {"a", "b"}},
      {{"--script", "t.lua", "a", "--seconds", "2", "b"}, {"a", "b"}},
      {{"--script", "t.lua", "--", "-x", "--seconds", "y"}, {"-x", "--seconds", "y"}},
      {{"--seconds", "2", "--script", "t.lua", "--"}, {}},
  };
  for (const Case& c : cases) {
    auto parsed = parseOptions(c.args);
    ASSERT_EQ(parsed.error, "") << c.args.size();
    EXPECT_EQ(parsed.options.script, "t.lua");
    EXPECT_EQ(parsed.options.args, c.scriptArgs) << c.args.size();
  }
  // Without a script, a bare word or "--" is still a wrong command line.
  EXPECT_NE(parseOptions({"word"}).error, "");
  EXPECT_NE(parseOptions({"--", "x"}).error, "");
}

TEST(Options, RejectsBadInputWithAReason) {
  // Some entries break a limit: 70000 is above 65535, the highest port, and 3000 pixels at density
  // 3 make 9000, over 8192. Others lack a value, carry trailing text as in "1x", or name an option
  // without the one it needs, such as "--watch" without "--modules-dir".
  const std::vector<std::vector<std::string>> bad = {
      {"--platform", "symbian"},
      {"--frames", "0"},
      {"--frames", "ten"},
      {"--seconds", "-1"},
      {"--trace"},
      {"--bogus"},
      {"--seconds", "1x"},
      {"--login", "robot"},
      {"--login", "mobile:98x:1"},
      {"--login", "mobile:98"},
      {"--window-scale", "9"},
      {"--window-size", "800"},
      {"--window-size", "800x"},
      {"--window-size", "x360"},
      {"--window-size", "800x360x2"},
      {"--window-size", "-800x360"},
      {"--window-size", "10x360"},
      {"--window-size", "5000x360"},
      {"--pixel-density", "0"},
      {"--pixel-density", "5"},
      {"--pixel-density", "1.5"},
      // A picture over 8192 pixels a side cannot be allocated everywhere.
      {"--window-size", "3000x1000", "--pixel-density", "3"},
      {"--expect-scene"},
      {"--modules-dir"},
      {"--watch"},
      {"--enter-game", "0"},
      {"--enter-game", "dragon"},
      {"--enter-game"},
      {"--console-port", "70000"},
      {"--record"},
      {"--replay"},
      {"--record", "a", "--replay", "b"},
      {"--record-personal"},
      {"--replay-changed-modules"},
      // What the tape does not hold (touches, console lines, saved files).
      {"--record", "a", "--window"},
      {"--replay", "a", "--console"},
      {"--record", "a", "--modules-dir", "m", "--watch"},
      {"--replay", "a", "--script", "t.lua"},
      {"--debugger"},
      {"--debugger", "70000"},
      {"--debugger", "port"},
  };
  // Only the presence of a reason is checked, so messages can be reworded freely. The first word
  // identifies the entry that failed.
  for (const auto& args : bad) EXPECT_NE(parseOptions(args).error, "") << args[0];
}

TEST(Options, RecordAndReplay) {
  // "--record-personal" is accepted only beside "--record"; the list above rejects it alone.
  auto recorded = parseOptions({"--record", "run.jsonl", "--record-personal"});
  ASSERT_EQ(recorded.error, "");
  EXPECT_EQ(recorded.options.recordFile, "run.jsonl");
  EXPECT_TRUE(recorded.options.recordPersonal);
  // Screenshots are output and may be taken during a replay, whereas a source of live input such
  // as "--console" is refused with it.
  auto replayed = parseOptions({"--replay", "run.jsonl", "--replay-changed-modules", "--screenshots", "s"});
  ASSERT_EQ(replayed.error, "");
  EXPECT_EQ(replayed.options.replayFile, "run.jsonl");
  EXPECT_TRUE(replayed.options.replayChangedModules);
  EXPECT_EQ(replayed.options.screenshotDir, "s");
}

TEST(Options, DevelopmentInputsOfAModuleAuthor) {
  // Naming a port is enough to turn the console on. Port 0 is a valid choice, so
  // `consolePortGiven` records that one was named.
  auto parsed = parseOptions({"--enter-game", "1009", "--strict", "--console-port", "0"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.enterGame, 1009);
  // A table is reached through a login: guest unless --login says otherwise.
  EXPECT_EQ(parsed.options.login, "guest");
  EXPECT_TRUE(parsed.options.strict);
  EXPECT_TRUE(parsed.options.console);
  EXPECT_TRUE(parsed.options.consolePortGiven);
  // The guest default only fills a gap: a login that was given is kept when "--enter-game" follows
  // it.
  EXPECT_EQ(parseOptions({"--login", "mobile:98:1", "--enter-game", "7"}).options.login, "mobile:98:1");
}

TEST(Options, HelpNamesEveryOption) {
  const std::string help = optionsHelp();
  // This list is kept by hand; a new option is covered only once its name is added here.
  for (const char* name :
       {"--platform", "--writable-dir", "--settings", "--frames", "--seconds", "--trace", "--window",
        "--enter-game", "--strict", "--console", "--console-port", "--debugger"}) {
    EXPECT_NE(help.find(name), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace felt
