#pragma once

#include <functional>
#include <memory>

#include "engine/node.h"
#include "engine/touch_listener.h"

namespace felt {

// Touch phases as handlers receive them.
enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };

// Base of the touchable controls. With touch enabled a widget owns a
// swallowing single-touch listener bound to itself: a touch that begins on
// it (and inside every clipping ancestor) while it is enabled presses it;
// moving off un-highlights it; ending on it clicks. Handlers hear the phases
// first, then the click.
class Widget : public Node {
 public:
  using Ptr = std::shared_ptr<Widget>;
  using ClickCallback = std::function<void(Widget* sender)>;
  using TouchCallback = std::function<void(Widget* sender, TouchEventType type)>;

  static Ptr create();

  void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return listener_ != nullptr; }
  // A disabled widget ignores touches and shows its disabled look.
  void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const { return swallow_; }
  bool isHighlighted() const { return highlighted_; }

  void addClickEventListener(ClickCallback callback) { click_ = std::move(callback); }
  void addTouchEventListener(TouchCallback callback) { touch_ = std::move(callback); }

  // True: the content size follows what the widget shows (image, text).
  void ignoreContentAdaptWithSize(bool ignore);
  bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }

  Vec2 getTouchBeganPosition() const { return beganAt_; }
  Vec2 getTouchMovePosition() const { return movedAt_; }
  Vec2 getTouchEndPosition() const { return endedAt_; }

  // True when the world point is on the widget and inside every clipping
  // ancestor (a button scrolled out of its list cannot be pressed).
  bool isTouchInside(Vec2 worldPoint) const;

 protected:
  virtual void onPressStateChanged() {}
  virtual void onAdaptChanged() {}
  // Drops the stored handlers: they often hold the widget they serve (a
  // script closure does), and a destroyed widget never calls them again.
  // Subclasses with handlers of their own extend it.
  void onCleanup() override;
  // Hooks for widgets that react to the raw phases (scroll views, edit boxes).
  virtual bool onTouchBegan(const Touch& touch);
  virtual void onTouchMoved(const Touch& touch);
  virtual void onTouchEnded(const Touch& touch);
  virtual void onTouchCancelled(const Touch& touch);
  void setHighlighted(bool highlighted);
  void emit(TouchEventType type);

 private:
  std::shared_ptr<TouchListener> listener_;
  ClickCallback click_;
  TouchCallback touch_;
  bool enabled_ = true;
  bool swallow_ = true;
  bool highlighted_ = false;
  bool ignoreSize_ = true;
  Vec2 beganAt_, movedAt_, endedAt_;
};

}  // namespace felt
