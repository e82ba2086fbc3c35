/*
 * Clips a larger inner panel to the view and moves it by dragging or timed scrolling. Both go
 * through setInnerContainerPosition, which clamps the position and then calls onInnerMoved.
 * Positions run from view size minus inner size up to 0, the lowest y showing the top of the
 * content. init has to run before any scrolling, since it makes the inner panel.
 */
#include "engine/widgets/scroll_view.h"

#include <algorithm>
#include <cmath>

namespace felt {

ScrollView::Ptr ScrollView::create() {
  auto v = std::make_shared<ScrollView>();
  v->init();
  return v;
}

void ScrollView::init() {
  ignoreContentAdaptWithSize(false);
  setClippingEnabled(true);
  inner_ = Layout::create();
  addChild(inner_);
  setTouchEnabled(true);
}

void ScrollView::setContentSize(Size size) {
  Node::setContentSize(size);
  // Lets a size be set before init has made the inner panel.
  if (!inner_) return;
  Size in = inner_->getContentSize();
  // Kept at least as large as the view, because std::clamp needs a lower bound no greater than 0.
  inner_->setContentSize({std::max(in.width, size.width), std::max(in.height, size.height)});
  jumpToTop();
}

void ScrollView::setInnerContainerSize(Size size) {
  Size view = getContentSize();
  inner_->setContentSize({std::max(size.width, view.width), std::max(size.height, view.height)});
  jumpToTop();
}

Vec2 ScrollView::clamp(Vec2 p) const {
  Size view = getContentSize(), in = inner_->getContentSize();
  // A view 100 high over an inner panel 300 high allows y from -200 to 0.
  return {std::clamp(p.x, view.width - in.width, 0.0f), std::clamp(p.y, view.height - in.height, 0.0f)};
}

void ScrollView::setInnerContainerPosition(Vec2 position) {
  inner_->setPosition(clamp(position));
  onInnerMoved();
}

void ScrollView::scrollToPercentVertical(float percent, float seconds) {
  Size view = getContentSize(), in = inner_->getContentSize();
  float minY = view.height - in.height;
  float p = std::clamp(percent, 0.0f, 100.0f) / 100;
  // Percent counts from the top: with minY at -200, 25 percent gives -150 and 100 gives 0.
  scrollTo({inner_->getPositionX(), minY * (1 - p)}, seconds);
}

void ScrollView::scrollToPercentHorizontal(float percent, float seconds) {
  Size view = getContentSize(), in = inner_->getContentSize();
  float minX = view.width - in.width;
  scrollTo({minX * std::clamp(percent, 0.0f, 100.0f) / 100, inner_->getPositionY()}, seconds);
}

void ScrollView::scrollTo(Vec2 target, float seconds) {
  unschedule("scrollTo");
  if (seconds <= 0) return setInnerContainerPosition(target);
  Vec2 from = inner_->getPosition();
  auto elapsed = std::make_shared<float>(0);
  // A weak pointer keeps the scheduled callback from holding the view alive.
  std::weak_ptr<Node> weak = weak_from_this();
  schedule(
      [weak, from, target, seconds, elapsed](float dt) {
        auto self = std::static_pointer_cast<ScrollView>(weak.lock());
        if (!self) return;
        *elapsed += dt;
        // Capped at 1 so a long last frame still lands on the target.
        float t = std::min(1.0f, *elapsed / seconds);
        self->setInnerContainerPosition(from + (target - from) * t);
        if (t >= 1) self->unschedule("scrollTo");
      },
      0, "scrollTo");
}

bool ScrollView::onTouchBegan(const Touch& touch) {
  if (!isEnabled() || !isTouchInside(touch.getLocation())) return false;
  unschedule("scrollTo");
  dragged_ = 0;
  return true;
}

void ScrollView::onTouchMoved(const Touch& touch) {
  Vec2 d = touch.getDelta();
  // Added up before the direction filter, so movement along a blocked axis counts too.
  dragged_ += std::fabs(d.x) + std::fabs(d.y);
  if (direction_ == Direction::VERTICAL || direction_ == Direction::NONE) d.x = 0;
  if (direction_ == Direction::HORIZONTAL || direction_ == Direction::NONE) d.y = 0;
  setInnerContainerPosition(inner_->getPosition() + d);
}

void ScrollView::onTouchEnded(const Touch&) {}
void ScrollView::onTouchCancelled(const Touch&) {}

}  // namespace felt
