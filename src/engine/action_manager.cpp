/*
 * Steps the actions of a list of nodes and lets that list change while it is being walked. Removal
 * during a pass only blanks the entry and sets a flag; the blanks are erased when the pass ends.
 */
#include "engine/action_manager.h"

#include <algorithm>

#include "engine/node.h"

namespace felt {

void ActionManager::add(Node* target) {
  if (target) targets_.push_back(target);
}

void ActionManager::remove(Node* target) {
  auto it = std::find(targets_.begin(), targets_.end(), target);
  if (it == targets_.end()) return;
  // Erasing mid-pass would shift later nodes down one index, and the loop in update() would skip
  // one.
  if (updating_) {
    *it = nullptr;
    anyRemoved_ = true;
  } else {
    targets_.erase(it);
  }
}

std::size_t ActionManager::targetCount() const {
  return static_cast<std::size_t>(std::count_if(targets_.begin(), targets_.end(), [](Node* n) { return n; }));
}

void ActionManager::update(float dt, std::uint64_t frame) {
  updating_ = true;
  // Targets added during the pass are stepped too; their fresh actions see
  // dt 0 this frame.
  for (std::size_t i = 0; i < targets_.size(); ++i) {
    // Fetched by index because add() may reallocate the vector during a step.
    if (Node* target = targets_[i]) target->stepActions(dt, frame);
  }
  updating_ = false;
  if (anyRemoved_) {
    std::erase(targets_, nullptr);
    anyRemoved_ = false;
  }
}

}  // namespace felt
