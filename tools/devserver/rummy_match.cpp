/*
 * Keeps the points or chips that carry over between the rounds of a match, by seat index. The
 * caller resets before a match and adds the points after each round, then asks who is out or who
 * leads.
 */
#include "devserver/rummy_match.h"

#include <algorithm>

namespace felt::devserver {

void PoolScores::reset() {
  std::fill(totals_.begin(), totals_.end(), 0);
  rounds_.clear();
}

std::vector<std::size_t> PoolScores::addRound(const std::vector<int>& points) {
  std::vector<std::size_t> reached;
  rounds_.assign(totals_.size(), 0);
  for (std::size_t i = 0; i < totals_.size() && i < points.size(); ++i) {
    if (out(i)) continue;
    rounds_[i] = points[i];
    totals_[i] += points[i];
    // Seats already out were skipped above, so a seat is reported once per match: with a limit of
    // 101, 95 + 10 = 105 reports it.
    if (out(i)) reached.push_back(i);
  }
  return reached;
}

std::size_t PoolScores::inCount() const {
  return static_cast<std::size_t>(
      std::count_if(totals_.begin(), totals_.end(), [&](int t) { return t < limit_; }));
}

void DealsScores::reset() {
  std::fill(chips_.begin(), chips_.end(), chipsEach_);
  last_.clear();
  played_ = 0;
}

void DealsScores::addDeal(std::size_t winner, const std::vector<int>& points) {
  ++played_;
  last_.assign(chips_.size(), 0);
  for (std::size_t i = 0; i < chips_.size() && i < points.size(); ++i) {
    if (i == winner) continue;
    // A stack does not go below zero: 80 points against 50 chips pay 50, while last_ keeps the
    // full 80.
    const int paid = std::min(points[i], chips_[i]);
    last_[i] = points[i];
    chips_[i] -= paid;
    chips_[winner] += paid;
  }
}

std::vector<std::size_t> DealsScores::leaders() const {
  // Needs at least one seat, since max_element of an empty list has no value to read.
  const int most = *std::max_element(chips_.begin(), chips_.end());
  std::vector<std::size_t> out;
  for (std::size_t i = 0; i < chips_.size(); ++i)
    if (chips_[i] == most) out.push_back(i);
  return out;
}

}  // namespace felt::devserver
