/*
 * Turns touches into a highlight, touch events and clicks. Enabling touch registers a listener
 * that forwards to the virtual onTouch methods, which subclasses can override. An accepted touch
 * highlights the widget, moves update the highlight, and the end counts as a click only if the
 * widget is still highlighted. Handlers are copied before they are called.
 */
#include "engine/widgets/widget.h"

#include "engine/render/drawable.h"

namespace felt {

Widget::Ptr Widget::create() {
  return std::make_shared<Widget>();
}

void Widget::setTouchEnabled(bool enabled) {
  if (enabled == isTouchEnabled()) return;
  if (!enabled) {
    removeTouchListener(listener_);
    listener_.reset();
    return;
  }
  listener_ = TouchListener::create();
  listener_->setSwallowTouches(swallow_);
  // The widget holds the listener, so its callbacks must not own the widget. Enable touch only
  // once a shared_ptr owns the widget: before that weak_from_this() is empty and the callbacks do
  // nothing.
  std::weak_ptr<Node> weak = weak_from_this();
  auto self = [weak]() { return std::static_pointer_cast<Widget>(weak.lock()); };
  listener_->onTouchBegan = [self](const Touch& t) {
    auto w = self();
    return w && w->onTouchBegan(t);
  };
  listener_->onTouchMoved = [self](const Touch& t) {
    if (auto w = self()) w->onTouchMoved(t);
  };
  listener_->onTouchEnded = [self](const Touch& t) {
    if (auto w = self()) w->onTouchEnded(t);
  };
  listener_->onTouchCancelled = [self](const Touch& t) {
    if (auto w = self()) w->onTouchCancelled(t);
  };
  addTouchListener(listener_);
}

void Widget::setEnabled(bool enabled) {
  setNeedsRedraw();
  enabled_ = enabled;
  // A press that ends with no further move is then reported as CANCELED rather than as a click.
  if (!enabled) highlighted_ = false;
  onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
  swallow_ = swallow;
  if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::ignoreContentAdaptWithSize(bool ignore) {
  ignoreSize_ = ignore;
  onAdaptChanged();
}

// The point must hit the widget and also lie within the clip rectangle of each clipping ancestor,
// so a row scrolled out of its view can't be pressed. Ancestors without a clip rectangle set no
// limit.
bool Widget::isTouchInside(Vec2 p) const {
  if (!hitTest(p)) return false;
  for (Node* n = getParent(); n; n = n->getParent()) {
    auto* clip = dynamic_cast<ClipSource*>(n);
    if (!clip) continue;
    auto rect = clip->clipRectInNodeSpace();
    // Each rectangle is in its own node's space, so the point is converted anew for every
    // ancestor.
    if (rect && !rect->containsPoint(n->convertToNodeSpace(p))) return false;
  }
  return true;
}

void Widget::onCleanup() {
  click_ = nullptr;
  touch_ = nullptr;
}

void Widget::setHighlighted(bool highlighted) {
  setNeedsRedraw();
  if (highlighted == highlighted_) return;
  highlighted_ = highlighted;
  onPressStateChanged();
}

void Widget::emit(TouchEventType type) {
  if (!touch_) return;
  // A copy, so a handler that replaces itself finishes its call.
  TouchCallback handler = touch_;
  handler(this, type);
}

bool Widget::onTouchBegan(const Touch& touch) {
  if (!enabled_ || !isTouchInside(touch.getLocation())) return false;
  beganAt_ = touch.getLocation();
  setHighlighted(true);
  emit(TouchEventType::BEGAN);
  return true;
}

void Widget::onTouchMoved(const Touch& touch) {
  movedAt_ = touch.getLocation();
  // Sliding off the widget drops the highlight and sliding back restores it, so only the last
  // position decides whether there is a click.
  setHighlighted(isTouchInside(movedAt_));
  emit(TouchEventType::MOVED);
}

void Widget::onTouchEnded(const Touch& touch) {
  endedAt_ = touch.getLocation();
  // Read before the next line clears it.
  bool clicked = highlighted_;
  setHighlighted(false);
  auto keep = weak_from_this().lock();  // a handler may remove this widget
  if (!clicked) return emit(TouchEventType::CANCELED);
  emit(TouchEventType::ENDED);
  // Tested after ENDED has been sent, so a touch handler that disables the widget or removes the
  // click callback also prevents the click.
  if (click_ && enabled_) {
    ClickCallback handler = click_;
    handler(this);
  }
}

void Widget::onTouchCancelled(const Touch&) {
  setHighlighted(false);
  emit(TouchEventType::CANCELED);
}

}  // namespace felt
