#pragma once

#include <functional>
#include <memory>

#include "engine/widgets/layout.h"

namespace felt {

// A clipping view over a larger inner container that touches drag along its
// direction. Content goes into getInnerContainer(); the container never
// leaves the view's edges (it is at least the view's size). Offsets count
// from the container's top edge: 0% shows its top, 100% its bottom.
class ScrollView : public Layout {
 public:
  using Ptr = std::shared_ptr<ScrollView>;
  enum class Direction { NONE, VERTICAL, HORIZONTAL, BOTH };

  static Ptr create();

  Layout* getInnerContainer() const { return inner_.get(); }
  void setInnerContainerSize(Size size);
  Size getInnerContainerSize() const { return inner_->getContentSize(); }
  Vec2 getInnerContainerPosition() const { return inner_->getPosition(); }
  void setInnerContainerPosition(Vec2 position);
  void setDirection(Direction d) { direction_ = d; }
  Direction getDirection() const { return direction_; }
  // Keeps the container inside its limits when the view is resized.
  void setContentSize(Size size) override;

  void jumpToTop() { scrollToPercentVertical(0, 0); }
  void jumpToBottom() { scrollToPercentVertical(100, 0); }
  void jumpToPercentVertical(float percent) { scrollToPercentVertical(percent, 0); }
  void jumpToPercentHorizontal(float percent) { scrollToPercentHorizontal(percent, 0); }
  // Moves there over `seconds` (at once for 0), linearly, frame by frame.
  void scrollToTop(float seconds) { scrollToPercentVertical(0, seconds); }
  void scrollToBottom(float seconds) { scrollToPercentVertical(100, seconds); }
  void scrollToPercentVertical(float percent, float seconds);
  void scrollToPercentHorizontal(float percent, float seconds);

 protected:
  // Builds the inner container; every create() calls it once.
  void init();
  bool onTouchBegan(const Touch& touch) override;
  void onTouchMoved(const Touch& touch) override;
  void onTouchEnded(const Touch& touch) override;
  void onTouchCancelled(const Touch& touch) override;
  // Told whenever the container moved.
  virtual void onInnerMoved() {}
  float dragDistance() const { return dragged_; }

 private:
  Vec2 clamp(Vec2 p) const;
  void scrollTo(Vec2 target, float seconds);

  Layout::Ptr inner_;
  Direction direction_ = Direction::VERTICAL;
  float dragged_ = 0;
};

}  // namespace felt
