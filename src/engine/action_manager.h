#pragma once

#include <cstdint>
#include <vector>

namespace felt {

class Node;

// Steps the actions of every running node that has some, once per frame.
// The actions themselves live on their nodes; this is the list of nodes to
// visit, so nodes without actions cost nothing per frame.
class ActionManager {
 public:
  ActionManager() = default;
  ActionManager(const ActionManager&) = delete;
  ActionManager& operator=(const ActionManager&) = delete;

  void add(Node* target);
  void remove(Node* target);
  std::size_t targetCount() const;

  // An action started during `frame` (from a timer, say) first moves in the
  // next frame, so its time counts from the frame it was started in.
  void update(float dt, std::uint64_t frame);

 private:
  std::vector<Node*> targets_;
  bool updating_ = false;
  bool anyRemoved_ = false;
};

}  // namespace felt
