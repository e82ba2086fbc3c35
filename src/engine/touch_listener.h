#pragma once

#include <functional>
#include <memory>

#include "engine/geometry.h"

namespace felt {

class Node;

// One finger on the screen, in design points with the origin at the lower
// left of the window.
class Touch {
 public:
  Touch() = default;
  Touch(int id, Vec2 start) : id_(id), start_(start), previous_(start), location_(start) {}

  int getId() const { return id_; }
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  Vec2 getDelta() const { return location_ - previous_; }
  void moveTo(Vec2 location) {
    previous_ = location_;
    location_ = location;
  }

 private:
  int id_ = 0;
  Vec2 start_;
  Vec2 previous_;
  Vec2 location_;
};

// A single-touch listener. `onTouchBegan` returns true to claim the touch;
// only a claimer hears the moved, ended and cancelled phases. A swallowing
// claimer keeps the touch from every listener below it.
class TouchListener {
 public:
  using Ptr = std::shared_ptr<TouchListener>;

  static Ptr create() { return std::make_shared<TouchListener>(); }

  std::function<bool(const Touch&)> onTouchBegan;
  std::function<void(const Touch&)> onTouchMoved;
  std::function<void(const Touch&)> onTouchEnded;
  std::function<void(const Touch&)> onTouchCancelled;

  void clearHandlers() {
    onTouchBegan = nullptr;
    onTouchMoved = nullptr;
    onTouchEnded = nullptr;
    onTouchCancelled = nullptr;
  }

  bool isSwallowTouches() const { return swallow_; }
  void setSwallowTouches(bool swallow) { swallow_ = swallow; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // The node it is bound to at scene-graph priority; null for a listener
  // with fixed priority or one whose node is gone.
  Node* getOwner() const { return owner_; }

 private:
  friend class Node;

  bool swallow_ = false;
  bool enabled_ = true;
  Node* owner_ = nullptr;
};

}  // namespace felt
