/*
 * Checks row tops, totals and offset lookups while heights are measured, measured again and moved
 * by splices. The first test works its numbers out by hand; the second compares with sums added up
 * row by row. A top counts the gap after every row before it, but the total has no gap after the
 * last row.
 */
#include "../src/list_extents.h"

#include <gtest/gtest.h>

#include <vector>

namespace diro::ui::detail {
namespace {

// The plain sums that the trees must agree with.
std::int64_t slowTopOf(const ListExtents& extents, int index) {
  std::int64_t top = 0;
  for (int i = 0; i < index; ++i) top += extents.heightOf(i) + extents.spacing();
  return top;
}

TEST(ListExtentsTest, UnmeasuredRowsCountAsTheAverageMeasuredHeight) {
  ListExtents extents(40, 2);
  extents.reset(10);
  EXPECT_EQ(extents.topOf(3), 3 * 42) << "the given estimate before any measurement";
  EXPECT_EQ(extents.total(), 10 * 40 + 9 * 2);
  extents.setHeight(0, 10);
  extents.setHeight(5, 31);
  EXPECT_EQ(extents.estimate(), 21) << "(10 + 31) / 2, rounded";
  EXPECT_EQ(extents.topOf(6), 10 + 4 * 21 + 31 + 6 * 2);
  // The new height replaces 31 instead of joining it: (10 + 11) / 2 rounds to 11, where three
  // samples would give 17.
  extents.setHeight(5, 11);
  EXPECT_EQ(extents.measuredHeight(5), 11) << "measured again";
  EXPECT_EQ(extents.estimate(), 11);
  EXPECT_EQ(extents.measuredHeight(4), std::nullopt);
}

TEST(ListExtentsTest, FindsRowsByOffsetAcrossSplices) {
  ListExtents extents(30, 4);
  extents.reset(200);
  for (int i = 0; i < 200; i += 3) extents.setHeight(i, 10 + i % 17);
  extents.splice(50, 20, 5);    // twenty rows replaced by five unmeasured ones
  extents.splice(0, 0, 7);      // seven new at the top
  extents.splice(185, 7, 0);    // the last seven gone
  extents.setHeight(100, 99);   // measured after the splices
  ASSERT_EQ(extents.count(), 185);
  // Rows 7 and 57 are the seams: the first old row below the seven new ones, and the first of the
  // five replacements (50 + 7).
  for (int index : {0, 1, 7, 56, 57, 100, 101, 184, 185}) {
    EXPECT_EQ(extents.topOf(index), slowTopOf(extents, index)) << index;
  }
  for (int index = 0; index < extents.count(); ++index) {
    const std::int64_t top = extents.topOf(index);
    EXPECT_EQ(extents.indexAt(top), index);
    EXPECT_EQ(extents.indexAt(top + extents.heightOf(index) + 3), index) << "the gap below";
  }
  EXPECT_EQ(extents.indexAt(-100), 0);
  EXPECT_EQ(extents.indexAt(extents.total() + 100), 184);
  // The count stays 185, but the estimate is 30 again.
  extents.forgetAll();
  EXPECT_EQ(extents.total(), 185 * 30 + 184 * 4);
  extents.reset(0);
  EXPECT_EQ(extents.indexAt(0), -1);
  EXPECT_EQ(extents.total(), 0);
}

}  // namespace
}  // namespace diro::ui::detail
