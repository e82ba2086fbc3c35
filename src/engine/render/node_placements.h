#pragma once

#include <cstddef>
#include <vector>

#include "engine/geometry.h"

namespace felt {

class Node;

// Per-frame facts about the nodes being drawn (world transform, clip
// region), keyed by node in an open-addressed table whose storage is kept
// between frames: no allocation per node per frame.
class NodePlacements {
 public:
  struct Placement {
    AffineTransform world;
    int region = 0;       // the clip region the node is drawn within
    int childRegion = 0;  // the one its descendants are drawn within
  };

  // Empties the table and sizes it for `nodes` entries.
  void reset(std::size_t nodes);
  // Null when `node` has no entry yet.
  const Placement* find(const Node* node) const;
  Placement& add(const Node* node, const Placement& placement);

 private:
  struct Slot {
    const Node* node = nullptr;
    Placement placement;
  };
  std::size_t indexOf(const Node* node) const;

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};

}  // namespace felt
