// felt-shots compare OLD NEW [--diff DIR] [--channel N] [--pixels N]
//
// Compares the PNG pictures of two folders by name: one line for each that
// changed beyond the tolerance (a difference image of it in DIR, by default
// NEW-diff/), is missing from NEW or is new in it. Exit 0 when none did, 1
// when one did, 2 for a wrong command or a folder or picture that cannot be read.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "shots/compare.h"

namespace {

namespace fs = std::filesystem;
using felt::shots::Tolerance;

constexpr const char* kUsage =
    "usage: felt-shots compare OLD NEW [--diff DIR] [--channel N] [--pixels N]\n"
    "  Compares the PNG pictures of folder OLD with those of the same name in NEW.\n"
    "  --diff DIR    where a difference image of each changed picture goes (NEW-diff)\n"
    "  --channel N   a channel differing by at most N (0-255) is no difference (24)\n"
    "  --pixels N    pixels that may differ, beyond edges moved by a pixel, before a\n"
    "                picture counts as changed (16)\n"
    "Exit 0: none changed; 1: one changed, is missing or is new; 2: a wrong command\n"
    "or a folder or picture that cannot be read.\n";

int usage(const std::string& why) {
  std::fprintf(stderr, "felt-shots: %s\n%s", why.c_str(), kUsage);
  return 2;
}

// Takes the files directly in the folder, with the extension exactly ".png" in lower case. The set
// gives names in sorted order, and with it a steady order of the report.
std::set<std::string> pictures(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    if (it->is_regular_file(ec) && it->path().extension() == ".png")
      names.insert(it->path().filename().string());
  }
  return names;
}

// Accepts a whole decimal number from 0 to max. `end != text` refuses an empty string and the test
// for '\0' refuses trailing text: with max 255, "24" passes while "24x", "-1" and "256" do not.
// `out` is written even when the answer is false, so callers must test the result first.
bool number(const char* text, long max, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && out >= 0 && out <= max;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || std::string_view(argv[1]) != "compare") return usage("compare OLD NEW is needed");
  const fs::path before = argv[2];
  const fs::path after = argv[3];
  fs::path diff = after.string() + "-diff";
  Tolerance tolerance;
  for (int i = 4; i < argc; ++i) {
    const std::string_view arg = argv[i];
    long value = 0;
    // Every option takes a value, so this one test makes argv[i + 1] valid for the branches below.
    if (i + 1 >= argc) return usage(std::string(arg) + " needs a value");
    if (arg == "--diff") {
      diff = argv[++i];
    } else if (arg == "--channel" && number(argv[i + 1], 255, value)) {
      tolerance.channel = static_cast<int>(value);
      ++i;
    } else if (arg == "--pixels" && number(argv[i + 1], 1L << 30, value)) {
      tolerance.pixels = static_cast<std::size_t>(value);
      ++i;
    } else {
      // Also reached by a known option whose number was refused, because number() is part of the
      // branch condition.
      return usage("unknown or bad option " + std::string(arg));
    }
  }
  for (const fs::path& folder : {before, after}) {
    if (!fs::is_directory(folder)) return usage(folder.string() + " is not a folder");
  }
  const std::set<std::string> old = pictures(before);
  const std::set<std::string> now = pictures(after);
  // Holds the worst outcome so far. Differences raise it through max to at least 1, so a 2 from an
  // unreadable picture is not lowered by a later one that merely changed.
  int status = 0;
  for (const std::string& name : now) {
    if (!old.count(name)) {
      std::printf("%s: new (no picture of that name in %s)\n", name.c_str(), before.string().c_str());
      status = std::max(status, 1);
    }
  }
  for (const std::string& name : old) {
    if (!now.count(name)) {
      std::printf("%s: missing from %s\n", name.c_str(), after.string().c_str());
      status = std::max(status, 1);
      continue;
    }
    std::string error;
    const auto was = felt::shots::readPng((before / name).string(), error);
    // The second picture is read only if the first one was, so `error` belongs to the read that
    // failed, and the single test of `is` below also guarantees that `was` holds a picture.
    const auto is = was ? felt::shots::readPng((after / name).string(), error) : std::nullopt;
    if (!is) {
      std::printf("%s: cannot be read: %s\n", name.c_str(), error.c_str());
      status = 2;
      continue;
    }
    const felt::shots::Comparison result = felt::shots::compare(*was, *is, tolerance);
    // Handled apart from `beyond`, which is set here too: with different sizes there is no
    // difference image to write.
    if (!result.sameSize) {
      std::printf("%s: changed size, %dx%d to %dx%d\n", name.c_str(), was->width, was->height, is->width,
                  is->height);
      status = std::max(status, 1);
    } else if (result.beyond) {
      std::error_code ec;
      // The folder is made only once there is an image for it, so a run without changes leaves
      // none behind. A failure here is not checked, as it shows when the image cannot be written.
      fs::create_directories(diff, ec);
      const fs::path image = diff / name;
      const bool written = felt::shots::writePng(result.difference, image.string());
      // The string built for the image path is a temporary that lives until the printf call ends,
      // so its c_str() stays valid while it is printed.
      std::printf(
          "%s: changed, %zu pixels (%zu more on edges moved by a pixel); %s\n", name.c_str(), result.changed,
          result.smoothed,
          written ? ("difference in " + image.string()).c_str() : "the difference could not be written");
      status = std::max(status, 1);
    }
  }
  // With status 0 no name was new or missing, so both folders hold the same names and the size of
  // `old` counts the pairs compared. Two folders without pictures give 0 and succeed.
  if (status == 0) std::printf("%zu pictures, none changed\n", old.size());
  return status;
}
