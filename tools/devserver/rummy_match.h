#pragma once

#include <cstddef>
#include <vector>

namespace felt::devserver {

// Pool rummy's running scores: each round's points add up, a player whose
// total reaches the pool limit is out, and the last one in wins the pool.
class PoolScores {
 public:
  PoolScores(int limit, std::size_t seats) : limit_(limit), totals_(seats, 0) {}
  void reset();
  // Adds one round's points (the seats already out take none) and returns
  // the seats that reach the limit with it.
  std::vector<std::size_t> addRound(const std::vector<int>& points);
  bool out(std::size_t seat) const { return totals_[seat] >= limit_; }
  int total(std::size_t seat) const { return totals_[seat]; }
  int round(std::size_t seat) const { return rounds_.empty() ? 0 : rounds_[seat]; }
  std::size_t inCount() const;
  int limit() const { return limit_; }

 private:
  int limit_;
  std::vector<int> totals_;
  std::vector<int> rounds_;  // the last round's points
};

// Deals rummy's chips: everyone starts with the same stack; each deal's
// winner takes the others' points from their stacks; after the last deal
// the largest stack wins (equal stacks share).
class DealsScores {
 public:
  DealsScores(int deals, int chipsEach, std::size_t seats)
      : deals_(deals), chipsEach_(chipsEach), chips_(seats, chipsEach) {}
  void reset();
  void addDeal(std::size_t winner, const std::vector<int>& points);
  int played() const { return played_; }
  int deals() const { return deals_; }
  bool finished() const { return played_ >= deals_; }
  int chips(std::size_t seat) const { return chips_[seat]; }
  int lastPoints(std::size_t seat) const { return last_.empty() ? 0 : last_[seat]; }
  std::vector<std::size_t> leaders() const;

 private:
  int deals_;
  int chipsEach_;
  int played_ = 0;
  std::vector<int> chips_;
  std::vector<int> last_;  // the last deal's points
};

}  // namespace felt::devserver
