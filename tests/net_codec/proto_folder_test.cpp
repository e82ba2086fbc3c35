/*
 * Checks registerProtoFolder, which finds a folder through the FileUtils search paths and
 * registers the schemas in it with a codec, returning false and logging a line if no search path
 * has the folder.
 */
#include <gtest/gtest.h>

#include "codec_fixture.h"
#include "support/temp_dir.h"

namespace felt {
namespace {

TEST(ProtoFolder, FirstSearchPathHoldingTheFolderWinsAndImportsResolveWithinIt) {
  test::TempDir resources;
  test::TempDir writable;
  resources.write("proto/base.proto", "syntax = \"proto3\"; message Coin { int32 n = 1; }");
  resources.write("proto/readme.txt", "not a schema");
  writable.write("proto/base.proto", "syntax = \"proto3\"; message Coin { int64 n = 1; string note = 2; }");
  writable.write("proto/purse.proto",
                 "syntax = \"proto3\"; import \"base.proto\"; message Purse { Coin c = 1; }");
  // writable is searched first, so its proto/ is the one taken. Its Coin has two fields against
  // one in resources, which tells the folders apart, and purse.proto exists only there and imports
  // the base.proto beside it.
  FileUtils files(resources.dir(), writable.dir());
  files.addSearchPath(writable.dir());
  files.addSearchPath(resources.dir());
  test::CollectedLines log;
  ProtoCodec codec(log);
  EXPECT_TRUE(registerProtoFolder(codec, files, "proto/", log));
  EXPECT_TRUE(log.lines.empty());
  ASSERT_NE(codec.schema("Coin"), nullptr);
  EXPECT_EQ(codec.schema("Coin")->fields.size(), 2u);  // the delivered folder shadows the shipped one
  EXPECT_NE(codec.schema("Purse"), nullptr);
}

TEST(ProtoFolder, MissingFolderIsReported) {
  test::TempDir resources;
  FileUtils files(resources.dir(), resources.dir());
  test::CollectedLines log;
  ProtoCodec codec(log);
  EXPECT_FALSE(registerProtoFolder(codec, files, "proto/", log));
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.any("proto/"));
}

}  // namespace
}  // namespace felt
