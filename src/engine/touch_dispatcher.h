#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/touch_listener.h"

namespace felt {

class Node;

// Routes single touches to listeners. Order of asking on began: fixed-priority
// listeners below 0 (lowest first), then node-bound listeners from the node
// drawn on top down to the bottom one, then fixed-priority listeners above 0.
// Only listeners on visible nodes of the running scene take part.
class TouchDispatcher {
 public:
  using RootSource = std::function<Node*()>;
  // The running tree's draw-order revision: while it holds, the listeners
  // found for the last touch are reused instead of walking the tree.
  using RevisionSource = std::function<std::uint64_t()>;

  explicit TouchDispatcher(RootSource root, RevisionSource revision = {})
      : root_(std::move(root)), revision_(std::move(revision)) {}
  TouchDispatcher(const TouchDispatcher&) = delete;
  TouchDispatcher& operator=(const TouchDispatcher&) = delete;

  // Shorthand for node->addTouchListener(listener).
  void addListenerWithSceneGraphPriority(const TouchListener::Ptr& listener, Node* node);
  // Priority 0 belongs to node-bound listeners and is refused (false).
  bool addListenerWithFixedPriority(const TouchListener::Ptr& listener, int priority);
  // Removes a fixed-priority or node-bound listener.
  void removeListener(const TouchListener::Ptr& listener);

  // Coordinates in design points, origin lower-left. A began while a touch
  // is down first cancels the old touch.
  void touchBegan(float x, float y);
  void touchMoved(float x, float y);
  void touchEnded(float x, float y);
  void touchCancelled(float x, float y);
  bool isTouchDown() const { return down_; }

 private:
  struct Fixed {
    TouchListener::Ptr listener;
    int priority = 0;
  };

  void gatherCandidates();
  bool attached(const TouchListener& listener) const;
  bool stillEligible(const TouchListener& listener) const;
  void finish(void (*phase)(TouchListener&, const Touch&));

  RootSource root_;
  RevisionSource revision_;
  const Node* orderRoot_ = nullptr;  // whose order order_ holds, at orderRevision_
  std::uint64_t orderRevision_ = 0;
  std::vector<Fixed> fixed_;
  Touch touch_;
  bool down_ = false;
  int nextTouchId_ = 0;
  std::vector<TouchListener::Ptr> claimers_;
  // Reused between touches to keep dispatch free of allocation.
  std::vector<Node*> order_;
  std::vector<TouchListener::Ptr> candidates_;
  // The node-bound listeners of order_, top first: what a touch asks while
  // the order holds (binding or dropping a listener moves the revision).
  std::vector<TouchListener::Ptr> sceneListeners_;
};

}  // namespace felt
