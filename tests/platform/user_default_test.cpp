/*
 * Checks UserDefault, a store of keys and values kept in one JSON file in the writable folder.
 * Most tests change it through one store and then read the file or open a second store on the same
 * folder, as a restart would. Without a clock a change is written at once; with one, writes are at
 * least a second apart, and tick, flush or closing the store brings out what is waiting. A corrupt
 * file or a failed write gives a line in the sink, and reads go on answering.
 */
#include "platform/user_default.h"

#include <gtest/gtest.h>

#include "support/recording_sink.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

using test::RecordingSink;
using test::TempDir;

struct Store {
  TempDir res;
  TempDir writable;
  FileUtils files{res.dir(), writable.dir()};
  RecordingSink sink;
  // Each call loads the file from disk again, so it stands for the next start of the app. The sink
  // is shared, so its lines add up over the stores a test opens.
  UserDefault open() { return UserDefault(files, sink); }
};

TEST(UserDefault, FreshInstallGivesTheCallersDefaults) {
  Store s;
  UserDefault ud = s.open();
  EXPECT_EQ(ud.getStringForKey("SAVEKEY_IMEI", "null"), "null");
  EXPECT_EQ(ud.getStringForKey("SAVE_ClinetToken"), "");
  EXPECT_EQ(ud.getIntegerForKey("SAVE_LastLoginType"), 0);
  EXPECT_TRUE(ud.getBoolForKey("SAVE_SOUND_SET", true));
  // A missing file is the normal state on first start, so it is not reported, and reading alone
  // does not create it.
  EXPECT_TRUE(s.sink.lines.empty());
  EXPECT_FALSE(std::filesystem::exists(ud.filePath()));
}

// The store holds the login token: only the app's user may read it, and
// the folders the app creates for its data are its own too.
TEST(UserDefault, TheStoreAndTheAppsFoldersArePrivate) {
  namespace fs = std::filesystem;
  // Keeps only the nine permission bits, so the checks below are exact matches: 0600 for files and
  // 0700 for folders.
  const auto mode = [](const std::string& p) { return fs::status(p).permissions() & fs::perms::all; };
  Store s;
  UserDefault ud = s.open();
  ud.setStringForKey("SAVE_ClinetToken", "tok");
  EXPECT_EQ(mode(ud.filePath()), fs::perms::owner_read | fs::perms::owner_write);
  // This write replaces a file that already exists, and the mode must hold there as well as on
  // first creation.
  ud.setStringForKey("SAVE_ClinetToken", "renewed");
  EXPECT_EQ(mode(ud.filePath()), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(s.files.writeStringToFile("x", "icons/cache/a.png"));
  ASSERT_TRUE(s.files.createDirectory("login/login"));
  EXPECT_EQ(mode(s.writable.file("icons/cache/a.png")), fs::perms::owner_read | fs::perms::owner_write);
  // icons and icons/cache were made on the way to writing a file, so parents must get the same
  // mode as a folder asked for by name.
  for (const char* folder : {"icons", "icons/cache", "login", "login/login"})
    EXPECT_EQ(mode(s.writable.file(folder)), fs::perms::owner_all) << folder;
}

TEST(UserDefault, EveryChangeIsOnDiskWithoutFlush) {
  Store s;
  {
    // Scoped so that this store is closed before the second one reads the file.
    UserDefault ud = s.open();
    ud.setStringForKey("SAVE_ClinetToken", "tok");
    // Larger than 2147483647, the limit of a signed 32-bit integer, so it would come back changed
    // if a step on the way narrowed it.
    ud.setIntegerForKey("SAVE_GET_SERVICETIME", 4102444800);  // past 2038
    ud.setBoolForKey("SAVE_VIBRATE_SET", false);
    ud.setStringForKey("https://cdn/avatars/9 1.png", "x");  // any text is a key
    ud.setStringForKey("名字", "值");
    ud.setStringForKey("", "empty key");
    ud.setStringForKey("gone", "soon");
    // The key had already been stored, so the deletion has to reach the file too, or the next
    // store would bring it back.
    ud.deleteValueForKey("gone");
  }
  UserDefault again = s.open();
  EXPECT_EQ(again.getStringForKey("SAVE_ClinetToken"), "tok");
  EXPECT_EQ(again.getIntegerForKey("SAVE_GET_SERVICETIME"), 4102444800);
  // The default is the opposite of the stored value, so false can only have come from the file.
  EXPECT_FALSE(again.getBoolForKey("SAVE_VIBRATE_SET", true));
  EXPECT_EQ(again.getStringForKey("https://cdn/avatars/9 1.png"), "x");
  EXPECT_EQ(again.getStringForKey("名字"), "值");
  EXPECT_EQ(again.getStringForKey(""), "empty key");
  EXPECT_FALSE(again.hasKey("gone"));
  EXPECT_TRUE(s.sink.lines.empty());
}

TEST(UserDefault, ReadsConvertBetweenKindsOrFallBackToTheDefault) {
  Store s;
  UserDefault ud = s.open();
  ud.setIntegerForKey("int", 42);
  ud.setBoolForKey("bool", true);
  ud.setStringForKey("numeric", "-17");
  ud.setStringForKey("word", "abc");
  // Begins with a number but is not one: the whole text must convert, so the read below gives the
  // default 5 and not 12.
  ud.setStringForKey("partly", "12abc");
  ud.setStringForKey("yes", "true");
  EXPECT_EQ(ud.getStringForKey("int"), "42");
  EXPECT_EQ(ud.getStringForKey("bool"), "true");
  EXPECT_EQ(ud.getIntegerForKey("numeric"), -17);
  EXPECT_EQ(ud.getIntegerForKey("word", 5), 5);
  EXPECT_EQ(ud.getIntegerForKey("partly", 5), 5);
  // Conversion is not the same in all directions: a bool reads as text, but as an integer it gives
  // the default.
  EXPECT_EQ(ud.getIntegerForKey("bool", 5), 5);
  EXPECT_TRUE(ud.getBoolForKey("yes"));
  // "true" was read as a boolean just above; "abc" is not one, so the caller's default comes back.
  EXPECT_TRUE(ud.getBoolForKey("word", true));
  EXPECT_FALSE(ud.getBoolForKey("int", false));
}

TEST(UserDefault, CorruptFilesAreMovedAsideWithOneLineNeverOverwritten) {
  // Corrupt means more than broken JSON. A valid array is refused, and so is an object with a
  // nested one inside, where the good entry "a" does not save the file.
  struct Case {
    const char* what;
    std::string content;
  } cases[] = {
      {"truncated JSON", "{\"SAVE_ClinetToken\": \"tok"},
      {"not an object", "[1, 2, 3]"},
      {"unsupported value", "{\"a\": 1, \"b\": {\"nested\": true}}"},
      {"binary garbage", std::string("\0\xff\xfe", 3)},
  };
  for (const auto& c : cases) {
    Store s;
    // Put in place before the store opens, since the file is read then.
    s.writable.write(UserDefault::kFileName, c.content);
    UserDefault ud = s.open();
    EXPECT_EQ(ud.getStringForKey("SAVE_ClinetToken", "def"), "def") << c.what;
    ASSERT_EQ(s.sink.lines.size(), 1u) << c.what;
    EXPECT_NE(s.sink.lines[0].find("UserDefault.json.corrupt-1"), std::string::npos) << s.sink.lines[0];
    EXPECT_EQ(s.writable.read("UserDefault.json.corrupt-1"), c.content) << c.what;
    // The first write is the moment at which the old data could be lost, so the copy set aside is
    // compared once more after it.
    ud.setStringForKey("k", "v");
    EXPECT_EQ(s.writable.read("UserDefault.json.corrupt-1"), c.content) << c.what;
    EXPECT_EQ(s.open().getStringForKey("k"), "v") << c.what;
  }
}

TEST(UserDefault, ASecondCorruptFileTakesTheNextFreeName) {
  Store s;
  s.writable.write("UserDefault.json.corrupt-1", "first");
  // Not valid JSON, so it is moved aside. Number 1 is taken, and the count goes up to the next
  // free one instead of replacing it.
  s.writable.write(UserDefault::kFileName, "second{");
  UserDefault ud = s.open();
  EXPECT_EQ(s.writable.read("UserDefault.json.corrupt-1"), "first");
  EXPECT_EQ(s.writable.read("UserDefault.json.corrupt-2"), "second{");
}

TEST(UserDefault, AnUnreadableFileIsMovedAsideToo) {
  Store s;
  // Writing inside it makes UserDefault.json a folder. Reading that as a file fails for root too,
  // which taking away permissions would not ensure.
  s.writable.write("UserDefault.json/inside", "a folder where the file should be");
  UserDefault ud = s.open();
  ASSERT_EQ(s.sink.lines.size(), 1u);
  EXPECT_TRUE(std::filesystem::is_directory(s.writable.file("UserDefault.json.corrupt-1")));
  // Moving the folder away has freed the name, so the store can write its file there again.
  ud.setBoolForKey("b", true);
  EXPECT_TRUE(s.open().getBoolForKey("b"));
}

TEST(UserDefault, ALeftoverTemporaryFileFromACrashDoesNotReplaceTheStore) {
  Store s;
  s.open().setStringForKey("SAVE_ServerIP", "10.0.0.1");
  // What a crash halfway through the next write would leave behind.
  s.writable.write("UserDefault.json.tmp", "{\"SAVE_ServerIP\": \"10.0.");
  UserDefault ud = s.open();
  EXPECT_EQ(ud.getStringForKey("SAVE_ServerIP"), "10.0.0.1");
  // Only UserDefault.json is loaded, so the broken temporary file is neither read nor reported.
  EXPECT_TRUE(s.sink.lines.empty());
  // The next write has to succeed with the leftover still in the way, and it must carry the older
  // key along.
  ud.setStringForKey("SAVE_ServerPort", "8000");
  EXPECT_EQ(s.open().getStringForKey("SAVE_ServerIP"), "10.0.0.1");
}

TEST(UserDefault, AFailedWriteIsReportedAndTheValueKeptForTheRun) {
  TempDir res, base;
  base.write("not_a_dir", "x");
  // The writable folder is given as a path that is really a file, so no write below it can
  // succeed.
  FileUtils files(res.dir(), base.file("not_a_dir"));
  RecordingSink sink;
  UserDefault ud(files, sink);
  ud.setStringForKey("language", "hi");
  // The value lives in memory whether or not it reached the disk, so the running app sees its own
  // change.
  EXPECT_EQ(ud.getStringForKey("language"), "hi");
  ASSERT_EQ(sink.lines.size(), 1u);
  EXPECT_NE(sink.lines[0].find("cannot write"), std::string::npos);
  // Flush tries the write again and reports by its result that the value is still not on disk.
  EXPECT_FALSE(ud.flush());
}

TEST(UserDefault, SecretValuesNeverReachTheSink) {
  Store s;
  // The fraction 1.5 is what gets this file refused, as strings are a supported kind. The report
  // is about content that holds a password, so it must not quote it.
  s.writable.write(UserDefault::kFileName, "{\"SAVE_PASSWORD\": \"hunter2\", \"x\": 1.5}");
  UserDefault ud = s.open();
  ASSERT_EQ(s.sink.lines.size(), 1u);
  EXPECT_EQ(s.sink.lines[0].find("hunter2"), std::string::npos);
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// What the file holds now, read by a second store without a clock.
std::string onDisk(test::TempDir& res, test::TempDir& writable, const std::string& key) {
  // A sink of its own, so that lines from this reading do not mix with those of the store under
  // test.
  test::RecordingSink sink;
  FileUtils files{res.dir(), writable.dir()};
  // The default marks an absent key and cannot be confused with a stored empty text.
  return UserDefault(files, sink).getStringForKey(key, "<none>");
}

TEST(UserDefault, WithAClockChangesReachTheDiskAtMostOnceASecond) {
  test::TempDir res, writable;
  FileUtils files{res.dir(), writable.dir()};
  test::RecordingSink sink;
  ManualClock clock;
  UserDefault ud(files, sink, UserDefault::kFileName, &clock);
  ud.setStringForKey("a", "1");
  EXPECT_EQ(onDisk(res, writable, "a"), "1") << "the first change is written at once";
  // The clock has not moved since the first write, so these two changes wait in memory and go out
  // together later.
  ud.setStringForKey("b", "2");
  ud.setStringForKey("c", "3");
  EXPECT_TRUE(ud.hasPendingWrite());
  EXPECT_EQ(onDisk(res, writable, "b"), "<none>");
  clock.advance(0.5);
  ud.tick();
  EXPECT_EQ(onDisk(res, writable, "c"), "<none>") << "half a second is too soon";
  // 0.5 + 0.5 is exactly one second, so the limit itself counts as long enough.
  clock.advance(0.5);
  ud.tick();
  EXPECT_FALSE(ud.hasPendingWrite());
  EXPECT_EQ(onDisk(res, writable, "b"), "2");
  EXPECT_EQ(onDisk(res, writable, "c"), "3");

  // A deletion is held back like any other change. The last write came at the tick above, with no
  // time passed since.
  ud.deleteValueForKey("a");
  EXPECT_TRUE(ud.hasPendingWrite()) << "within a second of the last write";
  // Flush does not wait for the second to pass, and nothing advances the clock before the check.
  EXPECT_TRUE(ud.flush());
  EXPECT_EQ(onDisk(res, writable, "a"), "<none>") << "flush writes at once";
}

TEST(UserDefault, AChangeStillWaitingIsWrittenWhenTheStoreCloses) {
  test::TempDir res, writable;
  FileUtils files{res.dir(), writable.dir()};
  test::RecordingSink sink;
  ManualClock clock;
  {
    UserDefault ud(files, sink, UserDefault::kFileName, &clock);
    ud.setStringForKey("first", "x");
    // The first change was written at once, so this one has to wait. The clock does not move after
    // that, which leaves closing the store as the only thing that can write it.
    ud.setStringForKey("late", "y");
    EXPECT_TRUE(ud.hasPendingWrite());
  }
  EXPECT_EQ(onDisk(res, writable, "late"), "y");
}

}  // namespace
}  // namespace felt
