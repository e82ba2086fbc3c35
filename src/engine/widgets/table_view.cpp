/*
 * Shows a long list while keeping child nodes only for the rows in view. reloadData() asks for the
 * row count and sizes, fills tops_ and heights_ and sizes the container; onInnerMoved() then
 * matches the children to the visible band, as it does after each scroll move. Cells pass between
 * shown_ and queue_, from which the data source can reuse them.
 */
#include "engine/widgets/table_view.h"

#include <algorithm>

namespace felt {

// Beyond this many rows the data source is not believed: a count from
// outside must not make the view allocate without bound.
constexpr int kMaxCells = 100000;

TableView::Ptr TableView::create(Size viewSize) {
  auto t = std::make_shared<TableView>();
  // Has to come first, as it builds the inner container that the sizing below works with.
  t->init();
  t->setDirection(Direction::VERTICAL);
  t->setContentSize(viewSize);
  return t;
}

void TableView::reloadData() {
  // Resizing the container can move it and so call onInnerMoved(). The flag holds that back until
  // the row tables are complete, and one explicit call follows at the end.
  reloading_ = true;
  for (auto& cell : shown_) {
    getInnerContainer()->removeChild(cell, false);
    queue_.push_back(cell);
  }
  shown_.clear();
  tops_.clear();
  heights_.clear();
  // Copies: a handler may replace itself (or every handler) while it runs.
  CellCountHandler count = count_;
  CellSizeHandler size = size_;
  int n = count ? std::clamp(count(this), 0, kMaxCells) : 0;
  float total = 0;
  for (int i = 0; i < n; ++i) {
    // Negative heights count as 0. Heights 40, 60 and 50 give tops 0, 40 and 100 and a total of
    // 150.
    float h = size ? std::max(0.0f, size(this, i).height) : 0;
    tops_.push_back(total);
    heights_.push_back(h);
    total += h;
  }
  setInnerContainerSize({getContentSize().width, total});
  reloading_ = false;
  onInnerMoved();
}

TableViewCell::Ptr TableView::dequeueCell() {
  if (queue_.empty()) return nullptr;
  auto cell = queue_.back();
  queue_.pop_back();
  return cell;
}

TableViewCell* TableView::cellAtIndex(int idx) const {
  for (const auto& c : shown_)
    if (c->getIdx() == idx) return c.get();
  return nullptr;
}

void TableView::onCleanup() {
  count_ = nullptr;
  size_ = nullptr;
  cellAt_ = nullptr;
  touched_ = nullptr;
  ScrollView::onCleanup();
}

// Lower edge of the row in the container, where y grows upwards; `idx` must be a valid row. In a
// container 150 high, a row with top 40 and height 60 sits at 150 - 40 - 60 = 50 when filled top
// down, and at 40 when filled bottom up.
float TableView::cellY(int idx) const {
  float innerH = getInnerContainerSize().height;
  if (order_ == VerticalFillOrder::TOP_DOWN) return innerH - tops_[idx] - heights_[idx];
  return tops_[idx];
}

void TableView::onInnerMoved() {
  if (reloading_ || !cellAt_) return;
  auto keep = weak_from_this().lock();  // the data source may remove the table
  CellAtIndexHandler cellAt = cellAt_;
  // The visible band in container coordinates: a container at y = -200 in a view 100 high shows
  // 200 to 300.
  float bottom = -getInnerContainerPosition().y, top = bottom + getContentSize().height;
  auto inView = [&](int i) {
    float y = cellY(i);
    return y < top && y + heights_[i] > bottom;
  };
  // Rows that left the view are queued before new ones are requested, so the handler can dequeue
  // them in the same pass.
  for (auto it = shown_.begin(); it != shown_.end();) {
    int i = (*it)->getIdx();
    if (i >= 0 && i < numberOfCells() && inView(i)) {
      ++it;
      continue;
    }
    getInnerContainer()->removeChild(*it, false);
    queue_.push_back(*it);
    it = shown_.erase(it);
  }
  for (int i = 0; i < numberOfCells(); ++i) {
    if (!inView(i) || cellAtIndex(i)) continue;
    TableViewCell::Ptr cell = cellAt(this, i);
    // The handler may have reloaded or destroyed the table meanwhile.
    if (isDestroyed() || i >= numberOfCells()) return;
    if (!cell) continue;
    // The handler may return a waiting cell without dequeuing it; left in the queue, it could be
    // handed out again while shown.
    std::erase(queue_, cell);
    cell->setIdx(i);
    cell->setAnchorPoint({0, 0});
    cell->setPosition(0, cellY(i));
    if (cell->getParent()) cell->removeFromParent(false);
    getInnerContainer()->addChild(cell);
    shown_.push_back(cell);
  }
}

void TableView::onTouchEnded(const Touch& touch) {
  ScrollView::onTouchEnded(touch);
  if (dragDistance() >= 10 || !touched_) return;
  Vec2 p = getInnerContainer()->convertToNodeSpace(touch.getLocation());
  for (const auto& cell : shown_) {
    int i = cell->getIdx();
    float y = cellY(i);
    // The upper edge is excluded, so a touch on the border of two rows belongs to just one.
    if (p.y >= y && p.y < y + heights_[i] && p.x >= 0 && p.x <= getContentSize().width) {
      // A copy, as the handler may reload the table and clear shown_, which `cell` refers into.
      auto keep = cell;
      CellTouchedHandler touched = touched_;
      return touched(this, keep.get());
    }
  }
}

}  // namespace felt
