/*
 * Keeps row heights in one vector, with a running sum and count of the measured ones that yield
 * the average without a scan. Height changes go straight into the trees while these are valid;
 * reset and splice only mark them stale, and the next topOf rebuilds them. total and indexAt rest
 * on topOf, so even a const query may write the mutable trees.
 */
#include "list_extents.h"

#include <algorithm>

namespace diro::ui::detail {

ListExtents::ListExtents(int fallbackEstimate, int spacing)
    : fallbackEstimate_(std::max(1, fallbackEstimate)), spacing_(std::max(0, spacing)) {}

void ListExtents::reset(int count) {
  heights_.assign(static_cast<std::size_t>(std::max(0, count)), -1);
  measuredSum_ = 0;
  measuredCount_ = 0;
  treesValid_ = false;
}

void ListExtents::splice(int position, int removed, int added) {
  auto first = heights_.begin() + position;
  for (auto it = first; it != first + removed; ++it) {
    if (*it >= 0) {
      measuredSum_ -= *it;
      --measuredCount_;
    }
  }
  heights_.erase(first, first + removed);
  // The erase may invalidate first, so the insert position is taken from begin() again.
  heights_.insert(heights_.begin() + position, static_cast<std::size_t>(added), -1);
  treesValid_ = false;
}

void ListExtents::setHeight(int index, int height) {
  int& slot = heights_.at(static_cast<std::size_t>(index));
  height = std::max(0, height);
  if (slot == height) return;
  const bool wasMeasured = slot >= 0;
  const std::int64_t delta = height - (wasMeasured ? slot : 0);
  slot = height;
  measuredSum_ += delta;
  if (!wasMeasured) ++measuredCount_;
  // Stale trees need no update, as a rebuild reads the heights again. A row going from 30 to 42
  // adds 12 and leaves the count alone.
  if (treesValid_) add(index, delta, wasMeasured ? 0 : 1);
}

void ListExtents::forgetAll() { reset(count()); }

std::optional<int> ListExtents::measuredHeight(int index) const {
  const int height = heights_.at(static_cast<std::size_t>(index));
  if (height < 0) return std::nullopt;
  return height;
}

int ListExtents::heightOf(int index) const {
  return measuredHeight(index).value_or(estimate());
}

int ListExtents::estimate() const {
  if (measuredCount_ == 0) return fallbackEstimate_;
  // Half the count is added to round to nearest: a sum of 101 over 2 rows gives 102 / 2 = 51.
  return static_cast<int>((measuredSum_ + measuredCount_ / 2) / measuredCount_);
}

void ListExtents::rebuildTrees() const {
  const std::size_t n = heights_.size();
  sumTree_.assign(n + 1, 0);
  countTree_.assign(n + 1, 0);
  for (std::size_t i = 1; i <= n; ++i) {
    const int height = heights_[i - 1];
    if (height >= 0) {
      sumTree_[i] += height;
      countTree_[i] += 1;
    }
    // Linear-time construction: each node passes its total on to its parent.
    const std::size_t parent = i + (i & (~i + 1));
    if (parent <= n) {
      sumTree_[parent] += sumTree_[i];
      countTree_[parent] += countTree_[i];
    }
  }
  treesValid_ = true;
}

void ListExtents::add(int index, std::int64_t height, int measured) {
  // The step is the lowest set bit of i: index 4 updates node 5, then 6, then 8.
  for (std::size_t i = static_cast<std::size_t>(index) + 1; i < sumTree_.size(); i += i & (~i + 1)) {
    sumTree_[i] += height;
    countTree_[i] += measured;
  }
}

std::int64_t ListExtents::topOf(int index) const {
  if (!treesValid_) rebuildTrees();
  std::int64_t sum = 0;
  std::int64_t measured = 0;
  for (std::size_t i = static_cast<std::size_t>(index); i > 0; i -= i & (~i + 1)) {
    sum += sumTree_[i];
    measured += countTree_[i];
  }
  // With heights 20, unmeasured, 40 and spacing 5, the estimate is 30 and topOf(2) is 20 + 30 + 10
  // = 60.
  return sum + (index - measured) * estimate() + static_cast<std::int64_t>(index) * spacing_;
}

std::int64_t ListExtents::total() const {
  // topOf(count()) counts a gap after the last row too, which comes off here.
  return heights_.empty() ? 0 : topOf(count()) - spacing_;
}

int ListExtents::indexAt(std::int64_t offset) const {
  if (heights_.empty()) return -1;
  int low = 0;
  int high = count() - 1;
  while (low < high) {
    // The middle rounds up so that low = middle makes progress; rounded down, low 3 and high 4
    // could repeat forever.
    const int middle = low + (high - low + 1) / 2;
    if (topOf(middle) <= offset) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  return low;
}

}  // namespace diro::ui::detail
