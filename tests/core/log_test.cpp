#include "core/log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <filesystem>
#include <sstream>

#include "base/json.h"
#include "core/dump.h"
#include "platform/host_classes.h"
#include "platform/scripted_host.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

namespace fs = std::filesystem;

const std::string kStoragePath = std::string(host::kActivity) + ".getStoragePath";

// A debug Android client with its own storage folder and host.
struct Rig {
  // The body runs after log is built; that is early enough because Log looks at debugMode and asks
  // the host when it is called, not in its constructor.
  explicit Rig(TargetPlatform platform = TargetPlatform::Android) : gt({1334, 750}, platform) {
    gt.debugMode = true;
    host.answerText(kStoragePath, storage.dir());
  }

  // Call this before expecting file output: canWriteLog finds the folder and sets the log path,
  // and writeLog carries its result to the later log calls.
  bool startFileLogging() {
    gt.writeLog = log.canWriteLog();
    return gt.writeLog;
  }
  // Formats the manual clock in local time, so expected stamps match in whatever time zone the
  // test runs. The result must fit in 63 characters, because strftime leaves the buffer
  // unspecified when the text is too long.
  std::string localText(const char* format) const {
    std::time_t seconds = static_cast<std::time_t>(std::floor(clock.now()));
    char text[64];
    std::strftime(text, sizeof text, format, std::localtime(&seconds));
    return text;
  }
  std::string logName() const { return localText("%Y%m%d-%H%M%S") + "Log.txt"; }
  // An index of `count` earlier logs, oldest first, each file present.
  std::vector<std::string> seedIndex(int count) {
    std::vector<std::string> paths;
    std::string index;
    for (int i = 0; i < count; ++i) {
      // The digit before the dash repeats every ten files, so the number after it keeps names
      // distinct: i = 2 and i = 12 end in 100002 and 100012. Age is given by the order of the
      // index lines.
      std::string name = "2026010" + std::to_string(i % 10) + "-" + std::to_string(100000 + i) + "Log.txt";
      storage.write(name, "old\n");
      paths.push_back(storage.file(name));
      index += paths.back() + "\n";
    }
    storage.write(Log::kIndexFile, index);
    return paths;
  }
  std::vector<std::string> indexLines() const {
    std::vector<std::string> lines;
    std::istringstream in(storage.read(Log::kIndexFile));
    // getline yields no extra empty entry after the final newline, so the size equals the number
    // of index entries.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  // Declaration order matters: files needs writable, and log needs the five objects before it.
  // Keeping log last also means it is destroyed before the things it uses.
  test::TempDir writable;
  test::TempDir storage;
  FileUtils files{writable.dir(), writable.dir()};
  ScriptedHost host;
  ManualClock clock;
  std::ostringstream console;
  GlobalState gt;
  Log log{gt, files, host, clock, console};
};

// Gives each TEST_F a fresh Android Rig. The table-driven LogFiles cases build their own Rig per
// row instead, because folders and state must not carry over between rows.
class LogTest : public ::testing::Test, public Rig {};

// Value() is nil. The message and each argument are followed by one space, so {1, nil, 2} prints
// "a 1 ": the nil ends the line and the 2 after it is dropped.
TEST_F(LogTest, LineIsMessageThenEachArgumentUpToTheFirstNil) {
  struct Case {
    std::vector<Value> args;
    std::string line;
  } cases[] = {
      {{}, "a "},
      {{1, Value(), 2}, "a 1 "},
      {{true, 42, 1.5, "t"}, "a true 42 1.5 t "},
      {{Value(), "dropped"}, "a "},
  };
  for (const auto& c : cases) {
    console.str("");
    log.log("a", std::span<const Value>(c.args));
    EXPECT_EQ(console.str(), std::string(Log::kConsolePrefix) + c.line + "\n");
  }
}

TEST_F(LogTest, TheAppsConsoleStampsFoldsRepeatsAndColoursFailuresOnlyWhenAsked) {
  log.setConsoleStyle({.timestamps = true, .collapseRepeats = true, .colour = false});
  // The quarter second becomes the .250 in the expected stamp; localText floors the time, so the
  // test adds that part by hand.
  clock.advance(0.25);
  // Four equal lines print once and count three repeats. With the different line that follows,
  // this makes three console lines.
  for (int i = 0; i < 4; ++i) log.line("heartbeat");
  log.line("socket closed");
  log.flushConsole();
  std::istringstream lines(console.str());
  std::vector<std::string> seen;
  for (std::string line; std::getline(lines, line);) seen.push_back(line);
  ASSERT_EQ(seen.size(), 3u) << console.str();
  EXPECT_EQ(seen[0], localText("%H:%M:%S") + ".250 " + Log::kConsolePrefix + "heartbeat ");
  EXPECT_EQ(seen[1], "  (the line above repeated 3 more times)");
  EXPECT_NE(seen[2].find("socket closed"), std::string::npos);
  EXPECT_EQ(console.str().find('\x1b'), std::string::npos);

  console.str("");
  log.setConsoleStyle({.timestamps = false, .collapseRepeats = false, .colour = true});
  // The word failed marks a failure here: red starts before the prefix and is reset before the
  // newline, so the next line is plain again.
  log.line("update failed: version file unreachable");
  log.line("all good");
  EXPECT_EQ(console.str(), std::string("\x1b[31m") + Log::kConsolePrefix +
                               "update failed: version file unreachable \x1b[0m\n" + Log::kConsolePrefix +
                               "all good \n");
}

TEST_F(LogTest, ReleaseBuildProducesNothingAnywhere) {
  gt.debugMode = false;
  gt.writeLog = true;  // set by hand: still nothing may reach a file
  gt.printMemoryInfo = true;
  gt.storagePath = storage.dir();
  gt.logPath = storage.file("x" + std::string("Log.txt"));
  Trace trace;
  ASSERT_TRUE(trace.open(writable.file("trace.jsonl")));
  log.attachTrace(&trace);
  log.setTextureCache({[] { return std::string("textures"); }, {}});

  log.log("secret", 1);
  log.line("from below");
  log.dump(Value::list({1, 2}), "t");
  EXPECT_FALSE(log.canWriteLog());

  trace.close();
  EXPECT_EQ(console.str(), "");
  EXPECT_EQ(writable.read("trace.jsonl"), "");
  EXPECT_TRUE(host.calls().empty());
  EXPECT_TRUE(fs::is_empty(storage.path()));
}

// The two console printers scenes call on purpose print in every build:
// printTable always, printMemory whenever printMemoryInfo is on.
TEST_F(LogTest, PrintTableAndPrintMemoryPrintInAReleaseBuildToo) {
  gt.debugMode = false;
  log.setTextureCache({[] { return std::string("textures"); }, {}});
  log.printTable(Value::list({7}));
  log.printTable(Value());
  gt.printMemoryInfo = false;
  log.printMemory();
  EXPECT_EQ(console.str(),
            "---------printTable 1---------------\nkey:1 value:7\n---------printTable 2---------------\n"
            "printTable: no table\n");
  gt.printMemoryInfo = true;
  log.printMemory();
  EXPECT_NE(console.str().find("\ntextures\n"), std::string::npos) << console.str();
}

// Each row starts from a Rig and changes at most one condition through its platform or setup. The
// setup runs before canWriteLog, which meets the host and folder as the row left them.
TEST(LogFiles, CanWriteLogNeedsAndroidDebugAndAnOpenableCommandFileInAGrantedFolder) {
  struct Case {
    const char* what;
    TargetPlatform platform;
    std::function<void(Rig&)> setup;
    bool result;
    int maxLogNum;
  } cases[] = {
      {"desktop", TargetPlatform::Linux, nullptr, false, 5},
      {"host call fails", TargetPlatform::Android, [](Rig& r) { r.host.forget(kStoragePath); }, false, 5},
      {"host says null", TargetPlatform::Android, [](Rig& r) { r.host.answerText(kStoragePath, "null"); },
       false, 5},
      {"host says nothing", TargetPlatform::Android, [](Rig& r) { r.host.answerText(kStoragePath, ""); },
       false, 5},
      {"folder missing", TargetPlatform::Android,
       [](Rig& r) { r.host.answerText(kStoragePath, r.storage.file("gone") + "/"); }, false, 5},
      {"neither command file opens", TargetPlatform::Android,
       [](Rig& r) {
         // A folder under the command file's name makes opening it as a file fail, without
         // depending on file permissions.
         fs::create_directory(r.storage.path() / "rummyLog");
         fs::create_directory(r.storage.path() / "superLog");
       },
       false, 5},
      {"rummyLog", TargetPlatform::Android, nullptr, true, 5},
      {"superLog when rummyLog cannot open", TargetPlatform::Android,
       [](Rig& r) { fs::create_directory(r.storage.path() / "rummyLog"); }, true, 100},
  };
  for (const auto& c : cases) {
    Rig r(c.platform);
    if (c.setup) c.setup(r);
    EXPECT_EQ(r.log.canWriteLog(), c.result) << c.what;
    // Falling back to superLog raises the limit from 5 to 100; a refusal leaves it at 5.
    EXPECT_EQ(r.gt.maxLogNum, c.maxLogNum) << c.what;
    if (c.result) {
      EXPECT_EQ(r.gt.storagePath, r.storage.dir()) << c.what;
      EXPECT_EQ(r.gt.logPath, r.storage.dir() + r.logName()) << c.what;
    } else {
      // After a refusal the path is the text "null", not an empty string.
      EXPECT_EQ(r.gt.logPath, "null") << c.what;
    }
    if (c.platform != TargetPlatform::Android) {
      EXPECT_TRUE(r.host.calls().empty()) << c.what;
    }
  }
}

// The accepted form is #ipconfig=host:port# within the first line, and other text may surround it.
// A missing closing mark, a missing or empty port, or a second colon leaves the address unpinned.
TEST_F(LogTest, CommandFileFirstLinePinsTheProxyAddressOnlyInItsFullForm) {
  struct Case {
    std::string content;
    bool pinned;
  } cases[] = {
      {"#ipconfig=10.0.0.7:9100#\n", true},
      {"note #ipconfig=10.0.0.7:9100# more", true},
      {"#ipconfig=10.0.0.7:9100\n", false},
      {"#ipconfig=10.0.0.7#", false},
      {"#ipconfig=10.0.0.7:#", false},
      {"#ipconfig=a:1:2#", false},
      {"first line\n#ipconfig=10.0.0.7:9100#", false},
      {"", false},
  };
  for (const auto& c : cases) {
    // The rows share one gt, so an address pinned by an earlier row would make a refused row look
    // pinned.
    gt.LoginServer.reset();
    gt.useFixIp = false;
    storage.write("rummyLog", c.content);
    ASSERT_TRUE(log.canWriteLog()) << c.content;
    EXPECT_EQ(gt.useFixIp, c.pinned) << c.content;
    if (c.pinned) {
      EXPECT_EQ(gt.LoginServer, (AddressRecord{"10.0.0.7", "9100"}));
    } else {
      EXPECT_FALSE(gt.LoginServer.has_value()) << c.content;
    }
  }
}

TEST_F(LogTest, FileLinesCarryTheTimeAndTheIndexGetsThisRunOnce) {
  ASSERT_TRUE(startFileLogging());
  log.log("hello", 1);
  // 61 seconds change both the minute and the second, so a stamp reused from the first line would
  // show.
  clock.advance(61);
  std::string second = localText("%Y-%m-%d %H:%M:%S");
  log.log("again");

  // The substr keeps as many characters as the folder path has, so the expected value is the
  // folder followed by logFileName.
  EXPECT_EQ(gt.logPath, storage.file(logName()).substr(0, storage.dir().size()) + gt.logFileName);
  // Back to the first line's time, so localText gives its stamp again.
  clock.advance(-61);
  EXPECT_EQ(storage.read(gt.logFileName),
            localText("%Y-%m-%d %H:%M:%S") + "  hello 1 \n" + second + "  again \n");
  // Two lines were logged but the index holds one entry, as a run is entered once.
  EXPECT_EQ(indexLines(), std::vector<std::string>{gt.logPath});
  EXPECT_TRUE(gt.writeLogName);
}

TEST_F(LogTest, LogFileNameIsFixedAtFirstUse) {
  std::string first = log.getLogFileName();
  // An hour later a newly computed name would differ, so equality shows that the first one was
  // kept.
  clock.advance(3600);
  EXPECT_EQ(log.getLogFileName(), first);
  clock.advance(-3600);
  EXPECT_EQ(first, logName());
}

// At the limit of 5, five earlier logs and this run make six, so the oldest line goes and five
// remain. With three earlier logs the index grows to four and nothing is deleted.
TEST(LogFiles, IndexKeepsTheNewestLogsAndDeletesAtMostOneOldFilePerRun) {
  struct Case {
    const char* what;
    const char* commandFile;
    int earlier;
    std::function<void(const std::vector<std::string>&)> spoil;
    std::size_t lines;
    bool oldestGone;
    bool oldestLineDropped;
  } cases[] = {
      {"at the limit", "rummyLog", 5, nullptr, 5, true, true},
      {"below the limit", "rummyLog", 3, nullptr, 4, false, false},
      {"oldest already deleted", "rummyLog", 5, [](const auto& p) { fs::remove(p[0]); }, 5, true, true},
      {"oldest names a folder: kept, line dropped", "rummyLog", 5,
       [](const auto& p) {
         // The file has to go first, because create_directory cannot replace it with a folder.
         fs::remove(p[0]);
         fs::create_directory(p[0]);
       },
       5, false, true},
      {"superLog keeps a hundred", "superLog", 100, nullptr, 100, true, true},
  };
  for (const auto& c : cases) {
    Rig r;
    // Blocking rummyLog forces the fallback, which brings the limit of 100.
    if (std::string(c.commandFile) == "superLog") fs::create_directory(r.storage.path() / "rummyLog");
    std::vector<std::string> earlier = r.seedIndex(c.earlier);
    if (c.spoil) c.spoil(earlier);

    ASSERT_TRUE(r.startFileLogging()) << c.what;
    r.log.log("first");
    // The second line must not trim again: that would delete earlier[1], which the loop below
    // would notice.
    r.log.log("second");

    std::vector<std::string> lines = r.indexLines();
    EXPECT_EQ(lines.size(), c.lines) << c.what;
    EXPECT_EQ(lines.back(), r.gt.logPath) << c.what;
    EXPECT_EQ(lines.front() != earlier.front(), c.oldestLineDropped) << c.what;
    EXPECT_EQ(!fs::exists(earlier.front()), c.oldestGone) << c.what;
    for (std::size_t i = 1; i < earlier.size(); ++i) EXPECT_TRUE(fs::exists(earlier[i])) << c.what;
  }
}

TEST_F(LogTest, IndexNeverDeletesFilesOutsideTheStorageFolder) {
  test::TempDir elsewhere;
  elsewhere.write("keepLog.txt", "precious");
  std::vector<std::string> earlier = seedIndex(5);
  // The foreign path comes first and so counts as the oldest, the one due for removal. Six entries
  // plus this run make seven; one line is dropped per run, which leaves six even though the limit
  // is 5.
  std::string index = elsewhere.file("keepLog.txt") + "\n";
  for (const auto& path : earlier) index += path + "\n";
  storage.write(Log::kIndexFile, index);

  ASSERT_TRUE(startFileLogging());
  log.log("first");
  EXPECT_EQ(elsewhere.read("keepLog.txt"), "precious");
  EXPECT_EQ(indexLines().front(), earlier.front());
  EXPECT_EQ(indexLines().size(), 6u);
}

TEST_F(LogTest, UnwritableLogFileIsIgnoredAndTheConsoleGoesOn) {
  ASSERT_TRUE(startFileLogging());
  // The folder takes the log file's own path, so it can be created only after startFileLogging has
  // set logPath.
  fs::create_directory(gt.logPath);
  log.log("still printed");
  EXPECT_EQ(console.str().find("still printed") != std::string::npos, true);
  EXPECT_TRUE(fs::is_directory(gt.logPath));
}

TEST_F(LogTest, LinesFromLowerLayersAndTheTraceGetTheSameText) {
  test::TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  log.attachTrace(&trace);
  log.line("socket closed");
  trace.close();
  auto entry = parseJson(dir.read("trace.jsonl"));
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->get("kind"), Value("log"));
  // The trace text keeps the trailing space but has no console prefix.
  EXPECT_EQ(entry->get("text"), Value("socket closed "));
  EXPECT_EQ(console.str(), std::string(Log::kConsolePrefix) + "socket closed \n");
}

TEST_F(LogTest, DumpLogsTheCallerThenTheRendering) {
  // A nil label becomes "<var>", a nil nesting takes the default, and the caller text is trimmed
  // at both ends. Each rendered line is logged on its own, hence the prefix and trailing space on
  // each.
  log.dump(Value::list({"x"}), Value(), Value(), "  modules/login/LoginScene.lua:42  ");
  std::string p = Log::kConsolePrefix;
  EXPECT_EQ(console.str(), p + "dump from: modules/login/LoginScene.lua:42 \n" + p + "- \"<var>\" = { \n" +
                               p + "-     1 = \"x\" \n" + p + "- } \n");
}

TEST_F(LogTest, DumpMasksPersonalFieldsInTheConsoleAndTheTrace) {
  test::TempDir dir;
  Trace trace;
  ASSERT_TRUE(trace.open(dir.file("trace.jsonl")));
  log.attachTrace(&trace);
  Value card = Value::table();
  card.set("bankCardNo", "6222020200112233");
  card.set("creditCVV", "cvv-987");
  Value user = Value::table();
  user.set("loginPassword", "hunter2");
  user.set("modileNum", "13812345678");
  user.set("smsCode", "4711");
  user.set("card", card);
  user.set("nick", "kz");
  log.dump(user, "user", Value(), "login.lua:1");
  trace.close();
  std::string traced;
  std::istringstream rows(dir.read("trace.jsonl"));
  for (std::string row; std::getline(rows, row);)
    traced += parseJson(row).value_or(Value()).get("text").toText() + "\n";
  for (const std::string& text : {console.str(), traced}) {
    for (const char* secret : {"6222020200112233", "cvv-987", "hunter2", "13812345678", "4711"})
      EXPECT_EQ(text.find(secret), std::string::npos) << secret << " in " << text;
    EXPECT_NE(text.find("= \"***5678\""), std::string::npos) << text;
    EXPECT_NE(text.find("\"bankCardNo\" = \"***\""), std::string::npos) << text;
    EXPECT_NE(text.find("= \"kz\""), std::string::npos) << text;
  }
}

// Numbers come first in numeric order, 2 before 10, then strings alphabetically. Padding is worked
// out per table: "inner" with its quotes is 7 wide and sets the outer column, while the inner
// table's "b" gets no padding.
TEST(Dump, AlignsKeysOnTheLongestAndOrdersThem) {
  Value inner = Value::table();
  inner.set("b", 2);
  Value t = Value::table();
  t.set("name", "kz");
  t.set(10, true);
  t.set(2, 1.5);
  t.set("inner", inner);
  EXPECT_EQ(dumpLines(t, "cfg", Value()), (std::vector<std::string>{
                                              "- \"cfg\" = {",
                                              "-     2       = 1.5",
                                              "-     10      = true",
                                              "-     \"inner\" = {",
                                              "-         \"b\" = 2",
                                              "-     }",
                                              "-     \"name\"  = \"kz\"",
                                              "- }",
                                          }));
}

TEST(Dump, TablesMetBeforeShowAsRefAlsoWhenMerelyShared) {
  Value self = Value::table();
  self.set("me", self);
  EXPECT_EQ(dumpLines(self, Value(), Value()),
            (std::vector<std::string>{"- \"<var>\" = {", "-     \"me\" = *REF*", "- }"}));
  self.set("me", Value());  // shared tables keep a cycle alive; break it

  Value shared = Value::table();
  Value pair = Value::list({shared, shared});
  EXPECT_EQ(dumpLines(pair, 5, Value())[3], "-     2 = *REF*");
}

TEST(Dump, DefaultNestingExpandsSixLevels) {
  Value top = Value::table();
  Value at = top;
  for (int level = 2; level <= 7; ++level) {
    Value next = Value::table();
    at.set("n", next);
    at = next;
  }
  at.set("leaf", 1);
  // A nesting argument that is not a number falls back to the default.
  std::vector<std::string> lines = dumpLines(top, Value(), "not a number");
  EXPECT_EQ(lines[6], "- " + std::string(4 * 6, ' ') + "\"n\" = *MAX NESTING*");
  // Seven opening lines, the leaf and seven closing lines make 15.
  EXPECT_EQ(dumpLines(top, Value(), 7).size(), 15u);
}

TEST(Dump, HostileShapesFinish) {
  Value mixed = Value::table();
  for (int i = 0; i < 50; ++i) {
    // Numeric keys repeat, as i = 0 and i = 23 both give 0, so the expected count is read from the
    // table. Number and string keys together test the sorting; the extra 2 are the outer braces.
    mixed.set(i * 7 % 23, i);
    mixed.set(std::to_string(i) + "a", i);
  }
  EXPECT_EQ(dumpLines(mixed, Value(), Value()).size(), mixed.asTable()->size() + 2);

  Value top = Value::table();
  Value at = top;
  for (int i = 0; i < 100000; ++i) {
    Value next = Value::table();
    at.set(1, next);
    at = next;
  }
  // The huge nesting value keeps the depth limit from ending the dump early on a chain of 100000
  // links.
  EXPECT_FALSE(dumpLines(top, Value(), 1e9).empty());
  // Take the chain apart link by link: released whole, each table would
  // release the next inside its own destructor, one frame per level.
  for (at = top, top = Value(); at.isTable();) {
    // next holds the child before the link is cut, so moving at on releases one table only.
    Value next = at.get(1);
    at.set(1, Value());
    at = next;
  }
}

// The header number rises with each call, even for nil. The entry k, set first, is printed first,
// whereas dumpLines puts numbers ahead of strings.
TEST_F(LogTest, PrintTableWritesEachEntryAndANoticeForNoTable) {
  Value t = Value::table();
  t.set("k", "v");
  t.set(1, 2);
  log.printTable(t);
  log.printTable(Value());
  EXPECT_EQ(console.str(),
            "---------printTable 1---------------\nkey:k value:v\nkey:1 value:2\n"
            "---------printTable 2---------------\nprintTable: no table\n");
}

// The first pair of calls runs on the defaults, which print nothing but release once. With both
// switches flipped, the second pair prints but does not release, so the count stays at 1.
TEST_F(LogTest, MemorySwitchesGateTheTextureCache) {
  int released = 0;
  log.setTextureCache({[] { return std::string("3 textures"); }, [&] { ++released; }});
  log.printMemory();
  log.releaseSceneMemory();
  gt.printMemoryInfo = true;
  gt.releaseMemory = false;
  log.printMemory();
  log.releaseSceneMemory();
  EXPECT_EQ(console.str(), "\n3 textures\n");
  EXPECT_EQ(released, 1);
}

}  // namespace
}  // namespace felt
