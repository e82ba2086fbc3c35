/*
 * Builds small archives with libzip in a temporary folder, unpacks them with unpackPackage and
 * checks both the result and what is on disk. Ordinary archives must come out complete and with
 * private permissions. Archives that break a rule must fail with an error and leave no output
 * folder at all. Each test fills its archive through a callback, so entry names, attributes and
 * sizes are set right where they matter.
 */
#include "update/package_unpacker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <functional>

#include "support/temp_dir.h"

namespace felt {
namespace {

// Builds a zip at `path` through `fill`, which adds entries to the archive.
void makeZip(const std::string& path, const std::function<void(zip_t*)>& fill) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  // A failed ASSERT leaves only this helper; the calling test is marked failed but carries on.
  ASSERT_NE(z, nullptr);
  fill(z);
  // libzip reads the entry sources and writes the archive here, so buffers given to it in fill
  // must live until this call.
  ASSERT_EQ(zip_close(z), 0);
}

// Hands libzip a malloc'd copy of the text. The final 1 passed to zip_source_buffer lets libzip
// free the buffer, which outlives this call because the data is read only at zip_close.
void addText(zip_t* z, const char* name, const std::string& text) {
  char* copy = static_cast<char*>(malloc(text.size()));
  memcpy(copy, text.data(), text.size());
  zip_file_add(z, name, zip_source_buffer(z, copy, text.size(), 1), 0);
}

TEST(PackageUnpacker, ExtractsOrdinaryEntries) {
  test::TempDir dir;
  makeZip(dir.file("ok.zip"), [](zip_t* z) {
    zip_dir_add(z, "mod/", 0);
    addText(z, "mod/a.lua", "return 1");
    addText(z, "mod/sub/b.lua", "return 2");
  });
  UnpackResult r = unpackPackage(dir.file("ok.zip"), dir.file("out"));
  ASSERT_TRUE(r.ok) << r.error;
  // The entry for mod/ is not counted. mod/sub/ has no entry of its own, so its folder has to come
  // from the file's path.
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(dir.read("out/mod/sub/b.lua"), "return 2");
}

TEST(PackageUnpacker, RefusesHostileArchivesBeforeWritingAnything) {
  struct Case {
    const char* what;
    std::function<void(zip_t*)> fill;
    // An empty {} keeps the default limits; the last two cases lower one limit each.
    UnpackLimits limits;
  } cases[] = {
      {"parent escape", [](zip_t* z) { addText(z, "mod/../../x", "x"); }, {}},
      {"absolute name", [](zip_t* z) { addText(z, "/tmp/x", "x"); }, {}},
      {"symbolic link",
       [](zip_t* z) {
         addText(z, "mod/link", "/etc/passwd");
         // The Unix mode sits in the upper 16 bits of the attributes, and index 0 is the entry
         // just added. A link's target is stored as the entry's content.
         zip_file_set_external_attributes(z, 0, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
       },
       {}},
      {"compression bomb", [](zip_t* z) { addText(z, "mod/zeros", std::string(4 << 20, '\0')); }, {}},
      {"bomb of entries of exactly 1 MiB",
       [](zip_t* z) {
         for (int i = 0; i < 8; ++i)
           addText(z, ("mod/z" + std::to_string(i)).c_str(), std::string(1 << 20, '\0'));
       },
       {}},
      {"bomb of many small entries",
       [](zip_t* z) {
         // 400 entries of 60000 zero bytes make 24,000,000 bytes, though each entry is small.
         for (int i = 0; i < 400; ++i)
           addText(z, ("mod/s" + std::to_string(i)).c_str(), std::string(60000, '\0'));
       },
       {}},
      {"too many entries",
       [](zip_t* z) {
         for (int i = 0; i < 5; ++i) addText(z, ("mod/f" + std::to_string(i)).c_str(), "x");
       },
       {.maxEntries = 4}},
      {"too large in all",
       [](zip_t* z) {
         // Each entry fits in 5000 bytes alone; only the sum of 6000 goes over.
         addText(z, "mod/a", std::string(3000, 'a'));
         addText(z, "mod/b", std::string(3000, 'b'));
       },
       {.maxTotalBytes = 5000}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    makeZip(dir.file("bad.zip"), c.fill);
    UnpackResult r = unpackPackage(dir.file("bad.zip"), dir.file("out"), c.limits);
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_FALSE(r.error.empty()) << c.what;
    // Even the output folder must be absent, so a valid entry ahead of the offending one may not
    // be written first.
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "out")) << c.what;
  }
}

// Python's zipfile.writestr stores Unix permission bits without a file type.
TEST(PackageUnpacker, EntriesWithPermissionBitsButNoFileTypeArePlainFiles) {
  test::TempDir dir;
  makeZip(dir.file("py.zip"), [](zip_t* z) {
    addText(z, "mod/main.lua", "return 3");
    zip_file_set_external_attributes(z, 0, 0, ZIP_OPSYS_UNIX, 0600u << 16);
  });
  UnpackResult r = unpackPackage(dir.file("py.zip"), dir.file("out"));
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(dir.read("out/mod/main.lua"), "return 3");
}

TEST(PackageUnpacker, UnpackedFilesAndFoldersArePrivate) {
  test::TempDir dir;
  makeZip(dir.file("ok.zip"), [](zip_t* z) {
    zip_dir_add(z, "mod/", 0);
    addText(z, "mod/sub/b.lua", "return 2");
  });
  ASSERT_TRUE(unpackPackage(dir.file("ok.zip"), dir.file("out")).ok);
  namespace fs = std::filesystem;
  // perms::all includes the set-id and sticky bits, so the comparisons demand exactly 0600 and
  // 0700.
  const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; };
  EXPECT_EQ(mode(dir.path() / "out/mod/sub/b.lua"), fs::perms::owner_read | fs::perms::owner_write);
  // Covers the output root, a folder with its own entry and one implied by a file path.
  for (const char* folder : {"out", "out/mod", "out/mod/sub"})
    EXPECT_EQ(mode(dir.path() / folder), fs::perms::owner_all) << folder;
}

TEST(PackageUnpacker, NotAZipIsAnError) {
  test::TempDir dir;
  dir.write("junk.zip", "this is not an archive");
  UnpackResult r = unpackPackage(dir.file("junk.zip"), dir.file("out"));
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("zip"), std::string::npos);
}

}  // namespace
}  // namespace felt
