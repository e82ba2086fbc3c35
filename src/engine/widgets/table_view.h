#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/widgets/scroll_view.h"

namespace felt {

// A row of a table view; the data source fills it.
class TableViewCell : public Node {
 public:
  using Ptr = std::shared_ptr<TableViewCell>;
  static Ptr create() { return std::make_shared<TableViewCell>(); }
  int getIdx() const { return idx_; }
  void setIdx(int idx) { idx_ = idx; }

 private:
  int idx_ = -1;
};

// A vertical list whose rows come from data-source handlers. Only the rows
// in view exist as children of the container; rows that scroll away wait in
// a queue for dequeueCell. A tap (a touch that moved less than 10 points)
// on a row reports it to the touched handler.
class TableView : public ScrollView {
 public:
  using Ptr = std::shared_ptr<TableView>;
  enum class VerticalFillOrder { TOP_DOWN, BOTTOM_UP };
  using CellCountHandler = std::function<int(TableView* table)>;
  using CellSizeHandler = std::function<Size(TableView* table, int idx)>;
  using CellAtIndexHandler = std::function<TableViewCell::Ptr(TableView* table, int idx)>;
  using CellTouchedHandler = std::function<void(TableView* table, TableViewCell* cell)>;

  static Ptr create(Size viewSize);

  void setNumberOfCellsHandler(CellCountHandler h) { count_ = std::move(h); }
  void setCellSizeHandler(CellSizeHandler h) { size_ = std::move(h); }
  void setCellAtIndexHandler(CellAtIndexHandler h) { cellAt_ = std::move(h); }
  void setCellTouchedHandler(CellTouchedHandler h) { touched_ = std::move(h); }
  void setVerticalFillOrder(VerticalFillOrder order) { order_ = order; }
  VerticalFillOrder getVerticalFillOrder() const { return order_; }

  // Asks the data source again and shows the rows at the top.
  void reloadData();
  // A row that left the view, for reuse; null when none waits.
  TableViewCell::Ptr dequeueCell();
  // The row shown for `idx`; null when it is not in view.
  TableViewCell* cellAtIndex(int idx) const;
  int numberOfCells() const { return static_cast<int>(tops_.size()); }

 protected:
  void onInnerMoved() override;
  void onTouchEnded(const Touch& touch) override;
  void onCleanup() override;

 private:
  float cellY(int idx) const;

  CellCountHandler count_;
  CellSizeHandler size_;
  CellAtIndexHandler cellAt_;
  CellTouchedHandler touched_;
  VerticalFillOrder order_ = VerticalFillOrder::TOP_DOWN;
  std::vector<float> tops_;  // distance of each row's top from the first row's edge
  std::vector<float> heights_;
  std::vector<TableViewCell::Ptr> shown_;
  std::vector<TableViewCell::Ptr> queue_;
  bool reloading_ = false;
};

}  // namespace felt
