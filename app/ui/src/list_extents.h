#pragma once

// ListExtents: where each row of a lazily built list lies along the scroll axis. Rows that
// were measured keep their height (also after their widgets were dropped); the others count
// as the average measured height, or a given estimate before anything was measured. Offsets
// start at the top of row 0 and include the spacing between rows.
//
// Sums come from two Fenwick trees (measured heights and the number measured), so that a
// position is found in logarithmic time for lists of any length.

#include <cstdint>
#include <optional>
#include <vector>

namespace diro::ui::detail {

class ListExtents {
 public:
  ListExtents(int fallbackEstimate, int spacing);

  int count() const { return static_cast<int>(heights_.size()); }
  int spacing() const { return spacing_; }

  // `count` rows, none measured.
  void reset(int count);
  // From `position` on, `removed` rows went and `added` unmeasured rows came.
  void splice(int position, int removed, int added);
  void setHeight(int index, int height);
  // Every row counts as unmeasured again (the width changed).
  void forgetAll();

  std::optional<int> measuredHeight(int index) const;
  // The height row `index` counts with: measured, or the estimate.
  int heightOf(int index) const;
  int estimate() const;

  // The offset of the top of row `index`; `count()` gives the end of the last row.
  std::int64_t topOf(int index) const;
  // From the top of row 0 to the bottom of the last row.
  std::int64_t total() const;
  // The last row whose top is at or before `offset` (so a gap belongs to the row above it);
  // the first row for offsets before it. -1 when there are no rows.
  int indexAt(std::int64_t offset) const;

 private:
  void rebuildTrees() const;
  void add(int index, std::int64_t height, int measured);

  int fallbackEstimate_;
  int spacing_;
  std::vector<int> heights_;  // -1: not measured
  std::int64_t measuredSum_ = 0;
  int measuredCount_ = 0;
  // 1-based Fenwick trees over heights_, rebuilt lazily after a splice.
  mutable std::vector<std::int64_t> sumTree_;
  mutable std::vector<int> countTree_;
  mutable bool treesValid_ = false;
};

}  // namespace diro::ui::detail
