#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

std::string read(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The dev server encodes with proto/; the login module registers its own
// copy. A field added to one and not the other decodes as nothing.
TEST(ModuleSchemas, TheLoginModuleShipsTheSchemasTheDevServerSpeaks) {
  const fs::path source = FELT_SOURCE_DIR;
  std::size_t files = 0;
  for (const auto& entry : fs::directory_iterator(source / "proto")) {
    if (entry.path().extension() != ".proto") continue;
    ++files;
    const fs::path copy = source / "modules/login/llogin/proto" / entry.path().filename();
    ASSERT_TRUE(fs::exists(copy)) << copy;
    EXPECT_EQ(read(copy), read(entry.path())) << copy << " differs from " << entry.path();
  }
  EXPECT_GT(files, 0u);
}

}  // namespace
