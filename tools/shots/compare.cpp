/*
 * Compares two pictures pixel by pixel and draws where they differ. compare sorts each pixel into
 * alike, smoothed or changed with the help of alike and nearby, and paints the matching colour
 * into a copy of the newer picture. Only the changed count decides the verdict.
 */
#include "shots/compare.h"

#include <algorithm>
#include <cstdlib>

namespace felt::shots {

namespace {

bool alike(const std::uint8_t* a, const std::uint8_t* b, int channel) {
  for (int i = 0; i < 4; ++i) {
    // The bytes widen to int before the subtraction, so it can go negative. A difference of
    // exactly `channel` still passes.
    if (std::abs(a[i] - b[i]) > channel) return false;
  }
  return true;
}

// Whether `colour` is found within one pixel of (x, y) in `picture`.
bool nearby(const Picture& picture, int x, int y, const std::uint8_t* colour, int channel) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      const int nx = x + dx;
      const int ny = y + dy;
      if (nx < 0 || ny < 0 || nx >= picture.width || ny >= picture.height) continue;
      if (alike(picture.at(nx, ny), colour, channel)) return true;
    }
  }
  return false;
}

void paint(std::uint8_t* pixel, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  pixel[0] = r;
  pixel[1] = g;
  pixel[2] = b;
  pixel[3] = 255;
}

}  // namespace

Comparison compare(const Picture& before, const Picture& after, const Tolerance& tolerance) {
  Comparison result;
  if (before.width != after.width || before.height != after.height) {
    result.sameSize = false;
    result.beyond = true;
    return result;
  }
  result.difference = after;
  for (int y = 0; y < after.height; ++y) {
    for (int x = 0; x < after.width; ++x) {
      const std::uint8_t* was = before.at(x, y);
      const std::uint8_t* is = after.at(x, y);
      std::uint8_t* shown = result.difference.at(x, y);
      if (alike(was, is, tolerance.channel)) {
        // Squeezes brightness into 170 to 255, so black becomes 170 and white 255, and the red and
        // yellow marks stand out.
        const auto grey = static_cast<std::uint8_t>((is[0] + is[1] + is[2]) / 3 / 3 + 170);
        // Both directions are needed: a new black dot on white finds white beside it in `after`,
        // but no black in `before`, and so counts as changed.
        paint(shown, grey, grey, grey);
      } else if (nearby(after, x, y, was, tolerance.channel) && nearby(before, x, y, is, tolerance.channel)) {
        // Each picture has the other's colour a pixel away: an edge that
        // moved, as anti-aliasing moves one.
        ++result.smoothed;
        paint(shown, 255, 200, 0);
      } else {
        ++result.changed;
        paint(shown, 230, 0, 0);
      }
    }
  }
  result.beyond = result.changed > tolerance.pixels;
  return result;
}

}  // namespace felt::shots
