#include "shots/compare.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"

namespace felt::shots {
namespace {

// A grey picture with a dark square at (x, y), as a scene has a button.
Picture scene(int squareX, int squareY, int size = 8) {
  Picture picture{40, 30, std::vector<std::uint8_t>(40 * 30 * 4, 200)};
  for (int y = squareY; y < squareY + size; ++y) {
    for (int x = squareX; x < squareX + size; ++x) {
      std::uint8_t* p = picture.at(x, y);
      p[0] = p[1] = p[2] = 20;
    }
  }
  return picture;
}

TEST(PictureCompare, ForgivesRoundingAndEdgesMovedByAPixelButNotAChange) {
  struct Case {
    const char* name;
    Picture after;
    bool beyond;
  };
  Picture noisy = scene(10, 10);
  for (std::size_t i = 0; i < noisy.rgba.size(); i += 7)
    noisy.rgba[i] = static_cast<std::uint8_t>(noisy.rgba[i] + 9);
  Picture marked = scene(10, 10);
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) marked.at(30 + x, 2 + y)[0] = 255;
  }
  const Case cases[] = {
      {"the same", scene(10, 10), false},
      {"rounding", noisy, false},
      {"an edge a pixel to the right", scene(11, 10), false},
      {"moved by three pixels", scene(13, 12), true},
      {"a new mark of 25 pixels", marked, true},
      {"grown", scene(10, 10, 12), true},
  };
  const Picture before = scene(10, 10);
  for (const Case& c : cases) {
    const Comparison result = compare(before, c.after, Tolerance{});
    EXPECT_EQ(result.beyond, c.beyond)
        << c.name << ": " << result.changed << " changed, " << result.smoothed << " smoothed";
  }
  EXPECT_TRUE(compare(before, Picture{20, 30, std::vector<std::uint8_t>(20 * 30 * 4)}, Tolerance{}).beyond);
}

TEST(PictureCompare, TheDifferenceImageMarksWhatChanged) {
  const Comparison result = compare(scene(10, 10), scene(13, 12), Tolerance{});
  ASSERT_EQ(result.difference.width, 40);
  const std::uint8_t* moved = result.difference.at(11, 11);  // dark before, grey after
  EXPECT_EQ(moved[0], 230);
  EXPECT_EQ(moved[1], 0);
  const std::uint8_t* kept = result.difference.at(1, 1);
  EXPECT_EQ(kept[0], kept[2]);
}

TEST(ShotsTool, NamesEachChangedMissingAndNewPictureWritesItsDifferenceAndExitsOne) {
  test::TempDir dir;
  const std::filesystem::path old = dir.path() / "old";
  const std::filesystem::path now = dir.path() / "new";
  std::filesystem::create_directories(old);
  std::filesystem::create_directories(now);
  ASSERT_TRUE(writePng(scene(10, 10), (old / "lobby.png").string()));
  ASSERT_TRUE(writePng(scene(10, 10), (old / "table.png").string()));
  ASSERT_TRUE(writePng(scene(10, 10), (old / "login.png").string()));
  const auto run = [&](const std::string& extra) {
    const std::string command = std::string(FELT_SHOTS) + " compare " + old.string() + " " + now.string() +
                                " --diff " + (dir.path() / "diff").string() + extra + " > " +
                                dir.file("out") + " 2>&1";
    const int status = std::system(command.c_str());
    std::FILE* f = std::fopen(dir.file("out").c_str(), "r");
    std::string out;
    for (int c; f && (c = std::fgetc(f)) != EOF;) out += static_cast<char>(c);
    if (f) std::fclose(f);
    return std::make_pair(WEXITSTATUS(status), out);
  };
  ASSERT_TRUE(writePng(scene(10, 10), (now / "lobby.png").string()));
  ASSERT_TRUE(writePng(scene(10, 10), (now / "table.png").string()));
  ASSERT_TRUE(writePng(scene(10, 10), (now / "login.png").string()));
  EXPECT_EQ(run("").first, 0);

  ASSERT_TRUE(writePng(scene(20, 15), (now / "table.png").string()));
  std::filesystem::remove(now / "login.png");
  ASSERT_TRUE(writePng(scene(10, 10), (now / "shop.png").string()));
  const auto [status, out] = run("");
  EXPECT_EQ(status, 1) << out;
  EXPECT_NE(out.find("table.png: changed"), std::string::npos) << out;
  EXPECT_NE(out.find("login.png: missing"), std::string::npos) << out;
  EXPECT_NE(out.find("shop.png: new"), std::string::npos) << out;
  EXPECT_EQ(out.find("lobby.png"), std::string::npos) << out;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "diff" / "table.png"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "diff" / "lobby.png"));
  // A tolerance that forgives the move, and an option that is no number.
  std::filesystem::remove(now / "shop.png");
  ASSERT_TRUE(writePng(scene(10, 10), (now / "login.png").string()));
  EXPECT_EQ(run(" --pixels 1000").first, 0);
  EXPECT_EQ(run(" --pixels many").first, 2);
}

}  // namespace
}  // namespace felt::shots
