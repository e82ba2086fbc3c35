/*
 * Finds nodes by address with linear probing: indexOf() picks the first slot, and find() and add()
 * step on, wrapping round, until a match or a free slot. The mask needs a power-of-two size, and
 * the search ends only because the table stays at most half full.
 */
#include "engine/render/node_placements.h"

#include <cstdint>

namespace felt {

void NodePlacements::reset(std::size_t nodes) {
  std::size_t size = 16;
  while (size < nodes * 2) size *= 2;
  if (slots_.size() < size) slots_.resize(size);
  // A null node alone marks a slot free; the old placement may stay.
  for (Slot& slot : slots_) slot.node = nullptr;
  used_ = 0;
}

std::size_t NodePlacements::indexOf(const Node* node) const {
  auto h = reinterpret_cast<std::uintptr_t>(node);
  h ^= h >> 17;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<std::size_t>(h >> 20) & (slots_.size() - 1);
}

const NodePlacements::Placement* NodePlacements::find(const Node* node) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = indexOf(node);; i = (i + 1) & mask) {
    if (slots_[i].node == node) return &slots_[i].placement;
    if (!slots_[i].node) return nullptr;
  }
}

// Does not check for an existing entry, so call find() first. The returned reference lasts until a
// later add() grows the table.
NodePlacements::Placement& NodePlacements::add(const Node* node, const Placement& placement) {
  // Parents of the listed nodes are added too, so the table may fill beyond
  // its first size: grow by rehashing (rare; the size is kept afterwards).
  if ((used_ + 1) * 2 > slots_.size()) {
    // Places depend on the table size, so entries are added anew: 16 slots hold 8 nodes, and the
    // ninth makes it 32.
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& slot : old)
      if (slot.node) add(slot.node, slot.placement);
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = indexOf(node);
  while (slots_[i].node) i = (i + 1) & mask;
  slots_[i] = Slot{node, placement};
  ++used_;
  return slots_[i].placement;
}

}  // namespace felt
