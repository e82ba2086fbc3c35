/*
 * Tests how files are found, written and fenced in. FileUtils is given two roots, the shipped
 * resources and a writable directory: reads of relative names go through an ordered list of search
 * entries, while relative writes land in the writable root. Lookups that fail give an empty path
 * or no value, and changes report success as a bool. The last test covers confinedPath, which
 * decides by kind of access whether a path may be used, after links and dots are resolved.
 */
#include "platform/file_utils.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace felt {
namespace {

using test::TempDir;

// Two empty temporary roots with a FileUtils over them; the folders are declared first because
// files takes their paths when it is built.
struct Dirs {
  TempDir res;
  TempDir writable;
  FileUtils files{res.dir(), writable.dir()};
};

// Entries are tried in the order they were added, and the writable ones come first here. So
// main.lua is found as the updated copy, while only_shipped.lua falls through to src/ in the
// resources. Most of the entries name folders that do not exist, which must not stop the search.
TEST(FileUtilsSearch, WritableEntriesShadowShippedFilesOfTheSameName) {
  Dirs d;
  d.res.write("src/main.lua", "shipped");
  d.writable.write("src/main.lua", "updated");
  d.res.write("src/only_shipped.lua", "shipped");
  const std::string w = d.files.getWritablePath();
  for (const std::string& p :
       {w, w + "src_et/", w + "src/", w + "res/sd/", w + "res/", std::string("src_et/"), std::string("src/"),
        std::string("res/sd/"), std::string("res/")}) {
    d.files.addSearchPath(p);
  }
  EXPECT_EQ(*d.files.getStringFromFile("main.lua"), "updated");
  EXPECT_EQ(*d.files.getStringFromFile("only_shipped.lua"), "shipped");
  EXPECT_EQ(d.files.fullPathForFilename("only_shipped.lua"), d.res.dir() + "src/only_shipped.lua");
}

// Entries are stored as full paths ending in a slash, so "res" and "res/" become the same one and
// the second is dropped, leaving the first in its place. The flag true puts first/ at the front
// although it was added third.
TEST(FileUtilsSearch, RelativeEntriesJoinTheResourceRootAndEntriesAreNotRepeated) {
  Dirs d;
  d.files.addSearchPath("res");
  d.files.addSearchPath(d.writable.dir() + "mod/mod");
  d.files.addSearchPath("first/", true);
  d.files.addSearchPath("res/");
  std::vector<std::string> expected = {d.res.dir() + "first/", d.res.dir() + "res/",
                                       d.writable.dir() + "mod/mod/"};
  EXPECT_EQ(d.files.getSearchPaths(), expected);
  // Replaces the whole list instead of adding to it.
  d.files.setSearchPaths({"a", "b"});
  EXPECT_EQ(d.files.getSearchPaths(), (std::vector<std::string>{d.res.dir() + "a/", d.res.dir() + "b/"}));
}

TEST(FileUtilsSearch, LookupsThatFindNoRegularFileGiveNothing) {
  Dirs d;
  d.res.write("res/a.png", "x");
  d.res.write("res/folder/inner.txt", "x");
  // Lies just outside the search entry res/, so the climbing names below point at a file that
  // really exists and are refused for the climb, not because nothing is there.
  d.res.write("secret.txt", "x");
  d.files.addSearchPath("res/");
  const std::string existing = d.res.file("res/a.png");
  struct Case {
    std::string name;
    std::string expected;
  } cases[] = {
      {"a.png", existing},
      {existing, existing},              // an absolute existing file is itself
      {d.res.file("res/none.png"), ""},  // absolute but missing
      {"none.png", ""},                  // missing everywhere
      {"", ""},                          // no name
      {"../secret.txt", ""},             // climbs out of the search entry
      {"sub/../../secret.txt", ""},      // the same, hidden in the middle
  };
  for (const auto& c : cases) {
    EXPECT_EQ(d.files.fullPathForFilename(c.name), c.expected) << c.name;
    // The two lookups must agree: a file exists exactly when a path was found for it.
    EXPECT_EQ(d.files.isFileExist(c.name), !c.expected.empty()) << c.name;
  }
  EXPECT_EQ(d.files.fullPathForFilename("folder"), "");  // a folder is not a file
  EXPECT_FALSE(d.files.getStringFromFile("none.png").has_value());
  EXPECT_FALSE(d.files.getDataFromFile("none.png").has_value());
}

TEST(FileUtilsWrite, BytesSurviveARoundTripAndParentsAreCreated) {
  Dirs d;
  // The length is given because the text holds a zero byte, where a plain literal would end after
  // the first letter.
  std::string binary("a\0b\xff\n\r", 6);
  ASSERT_TRUE(d.files.writeStringToFile(binary, "deep/er/file.bin"));
  // Written by a relative name and read by a full path, which shows that relative writes land in
  // the writable directory.
  EXPECT_EQ(*d.files.getStringFromFile(d.writable.file("deep/er/file.bin")), binary);
  std::vector<unsigned char> data{0, 1, 254, 255};
  ASSERT_TRUE(d.files.writeDataToFile(data, d.writable.file("data.bin")));
  EXPECT_EQ(*d.files.getDataFromFile(d.writable.file("data.bin")), data);
  ASSERT_TRUE(d.files.writeStringToFile("", "empty.txt"));
  // An empty file gives an empty string, which is not the same as the missing value a failed read
  // gives.
  EXPECT_EQ(*d.files.getStringFromFile(d.writable.file("empty.txt")), "");
}

TEST(FileUtilsWrite, AppendAddsToTheEndAndCreatesAMissingFile) {
  Dirs d;
  ASSERT_TRUE(d.files.appendStringToFile("one\n", "log/run.txt"));
  ASSERT_TRUE(d.files.appendStringToFile("two\n", "log/run.txt"));
  EXPECT_EQ(d.writable.read("log/run.txt"), "one\ntwo\n");
}

TEST(FileUtilsWrite, RelativePathsThatClimbOutOfTheWritableDirectoryAreRefused) {
  Dirs d;
  EXPECT_FALSE(d.files.writeStringToFile("x", "../escape.txt"));
  // Starts inside the directory and leaves it halfway: a goes down one level and the two dots go
  // up two.
  EXPECT_FALSE(d.files.appendStringToFile("x", "a/../../escape.txt"));
  EXPECT_FALSE(d.files.writeStringToFileAtomic("x", "../escape.txt"));
  EXPECT_FALSE(d.files.createDirectory("../escape"));
  // Both spellings of escape.txt would end up in the parent folder, so one look there covers them.
  EXPECT_FALSE(std::filesystem::exists(d.writable.path().parent_path() / "escape.txt"));
}

// The new content goes to a temporary file beside the target, which then takes the target's place,
// so a reader sees the old file or the new one but no half-written mix.
TEST(FileUtilsWrite, AtomicWriteReplacesWholeAndLeavesNoTemporaryFile) {
  Dirs d;
  d.writable.write("settings.json", "old");
  ASSERT_TRUE(d.files.writeStringToFileAtomic("new", "settings.json"));
  EXPECT_EQ(d.writable.read("settings.json"), "new");
  // Listing the whole directory catches a leftover of any name.
  EXPECT_EQ(d.files.listFiles(d.writable.dir()), std::vector<std::string>{"settings.json"});
}

TEST(FileUtilsWrite, FailedAtomicWriteKeepsTheOldContent) {
  Dirs d;
  d.writable.write("settings.json", "old");
  // A folder where the temporary file would go makes the write fail.
  ASSERT_TRUE(d.files.createDirectory("settings.json.tmp"));
  EXPECT_FALSE(d.files.writeStringToFileAtomic("new", "settings.json"));
  // The target is not touched until the temporary file is complete, so a failure before that costs
  // nothing.
  EXPECT_EQ(d.writable.read("settings.json"), "old");
}

// A plain file stands where a parent folder would be needed, so the folder cannot be made and both
// calls must report it.
TEST(FileUtilsWrite, WritingUnderAFileFails) {
  Dirs d;
  d.writable.write("plain", "x");
  EXPECT_FALSE(d.files.writeStringToFile("y", "plain/child.txt"));
  EXPECT_FALSE(d.files.createDirectory("plain/child"));
}

TEST(FileUtilsFiles, RenameReplacesTheTargetAndRemoveDeletesOnlyFiles) {
  Dirs d;
  d.writable.write("a.txt", "A");
  d.writable.write("b.txt", "B");
  ASSERT_TRUE(d.files.renameFile("a.txt", "b.txt"));
  EXPECT_EQ(d.writable.read("b.txt"), "A");
  EXPECT_FALSE(d.files.renameFile("a.txt", "c.txt"));  // source gone
  ASSERT_TRUE(d.files.createDirectory("dir"));
  // Folders are left to removeDirectory, so that removeFile cannot take a folder by mistake.
  EXPECT_FALSE(d.files.removeFile("dir"));
  EXPECT_TRUE(d.files.removeFile("b.txt"));
  EXPECT_FALSE(d.files.removeFile("b.txt"));
}

TEST(FileUtilsDirectories, CreateIsRecursiveListIsSortedAndRemoveTakesEverything) {
  Dirs d;
  ASSERT_TRUE(d.files.createDirectory("logs/2026/12"));
  EXPECT_TRUE(d.files.createDirectory("logs/2026/12"));  // already there
  EXPECT_TRUE(d.files.isDirectoryExist(d.writable.file("logs/2026")));
  d.writable.write("logs/b.txt", "");
  d.writable.write("logs/a.txt", "");
  // The list goes one level deep, marks folders with a slash and is sorted by name, so callers
  // need not depend on the order the file system returns.
  EXPECT_EQ(d.files.listFiles("logs"), (std::vector<std::string>{"2026/", "a.txt", "b.txt"}));
  EXPECT_TRUE(d.files.listFiles("missing").empty());
  ASSERT_TRUE(d.files.removeDirectory("logs"));
  EXPECT_FALSE(d.files.isDirectoryExist("logs"));
  // Removing what is already gone fails, unlike creating what is already there, which succeeds.
  EXPECT_FALSE(d.files.removeDirectory("logs"));
}

}  // namespace
}  // namespace felt

namespace felt {
namespace {

// What each kind of access may reach, with the app's folders themselves
// reached through a link (as a phone's or a desktop's temp folder often is).
TEST(FileUtilsWalls, EachAccessReachesItsFoldersWhateverTheRouteToThem) {
  TempDir dir;
  dir.write("real/res/shipped.txt", "s");
  dir.write("real/w/own.txt", "o");
  dir.write("real/w/deep/x.txt", "x");
  dir.write("outside/secret.txt", "!");
  // FileUtils is opened through via, while some cases name the same files through real. Comparing
  // the text of the paths would refuse those, so both sides must be resolved first.
  std::filesystem::create_directory_symlink(dir.path() / "real", dir.path() / "via");
  // A link inside the writable directory that leads out of it: out/secret.txt looks like an inner
  // path and has to be refused by where it ends up.
  std::filesystem::create_directory_symlink(dir.path() / "outside", dir.path() / "real" / "w" / "out");
  FileUtils files(dir.file("via/res"), dir.file("via/w"));
  const std::string w = files.getWritablePath();
  const std::string secret = dir.file("outside/secret.txt");
  // Change is bound to the writable directory, Read also reaches the resources, and List and
  // SearchPath take folders. The last case gives its length of 22 so the zero byte stays inside
  // the name; system calls would stop there and see just own.txt.
  struct Case {
    std::string path;
    // The same path can be allowed for one access and refused for another, as shipped.txt in the
    // resources is for Read and Change.
    FileAccess access;
    bool allowed;
  } cases[] = {
      {"own.txt", FileAccess::Change, true},
      {w + "new/file.txt", FileAccess::Change, true},
      {dir.file("real/w/own.txt"), FileAccess::Change, true},
      {"deep/../own.txt", FileAccess::Change, true},
      {"", FileAccess::Change, false},
      {w, FileAccess::Change, false},  // the directory itself is not removed or renamed
      {w, FileAccess::List, true},
      {"deep", FileAccess::List, true},
      {"../res", FileAccess::List, false},
      {"out/secret.txt", FileAccess::Read, false},
      {"out", FileAccess::List, false},
      {"deep/../../w/../../outside/secret.txt", FileAccess::Read, false},
      {secret, FileAccess::Read, false},
      {"shipped.txt", FileAccess::Read, true},    // through the resources
      {"shipped.txt", FileAccess::Change, true},  // a new file in the writable directory
      {dir.file("via/res/shipped.txt"), FileAccess::Change, false},
      {dir.file("via/res/shipped.txt"), FileAccess::Read, true},
      {"sub/", FileAccess::SearchPath, true},  // relative: below the resources
      {w + "extra/", FileAccess::SearchPath, true},
      {"/", FileAccess::SearchPath, false},
      {"../outside/", FileAccess::SearchPath, false},
      {std::string("own.txt\0/../../outside", 22), FileAccess::Read, false},
  };
  for (const Case& c : cases) {
    std::string why;
    // An empty result means refused, and why then holds the reason; otherwise the result is the
    // path to use.
    const std::string got = files.confinedPath(c.path, c.access, &why);
    EXPECT_EQ(!got.empty(), c.allowed) << c.path << " (" << static_cast<int>(c.access) << "): " << why;
    if (!c.allowed) {
      EXPECT_FALSE(why.empty()) << c.path;
    }
  }
  // addSearchPath itself takes a folder outside both roots. That widens what may be read but not
  // what may be changed, so the secret refused above can now be read and still not written.
  files.addSearchPath(dir.file("outside"));
  EXPECT_FALSE(files.confinedPath(secret, FileAccess::Read).empty()) << "a search path the app set is read";
  EXPECT_TRUE(files.confinedPath(secret, FileAccess::Change).empty()) << "but not written";
}

}  // namespace
}  // namespace felt
