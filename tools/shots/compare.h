#pragma once

#include <cstddef>

#include "shots/picture.h"

namespace felt::shots {

// How two pictures of the same scene may differ and still count as the same.
struct Tolerance {
  // The largest difference of any channel that is no difference at all
  // (rounding, dithering).
  int channel = 24;
  // Pixels that differ beyond `channel` and are not explained by an edge
  // that moved by a pixel (anti-aliasing) allowed before the picture counts
  // as changed.
  std::size_t pixels = 16;
};

struct Comparison {
  bool sameSize = true;
  std::size_t changed = 0;   // pixels that differ, edges moved by a pixel aside
  std::size_t smoothed = 0;  // pixels that differ only as an edge moved by a pixel
  bool beyond = false;       // changed beyond the tolerance
  // NEW dimmed to grey, its changed pixels red and its smoothed ones yellow;
  // empty when the sizes differ.
  Picture difference;
};

Comparison compare(const Picture& before, const Picture& after, const Tolerance& tolerance);

}  // namespace felt::shots
