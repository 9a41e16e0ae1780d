/*
 * Checks how the chapter grid picks its column count and tile extent from the room, the number of
 * chapters and the label's extent.
 */
#include <diro/bible/pages/lite_bible.h>

#include <gtest/gtest.h>

namespace diro::bible {
namespace {

TEST(ChapterGridSizing, TilesShrinkUntilTheChaptersFitButNeverBelowTheirLabel) {
  struct Case {
    const char* name;
    double width, height;
    int chapters;
    double label;
    // The expected value is the column count, then the tile's extent. A label of 30 needs at least
    // 30 + 16 = 46, whereas one of 10 would need 26 and is held at 44.
    DiroBibleChapterGridSize size;
  } cases[] = {
      {"a short book on a tall screen keeps 64", 360, 720, 4, 20, {4, 64}},
      {"shrinks one pixel at a time until five columns fit", 360, 720, 50, 20, {5, 57}},
      {"three-digit labels hold their own extent plus 16", 360, 400, 150, 30, {6, 46}},
      {"small labels hold 44", 360, 400, 150, 10, {6, 44}},
      {"a large label starts above 64", 360, 720, 3, 60, {3, 76}},
      {"a sliver of width still has a column", 20, 720, 3, 20, {1, 64}},
      {"no room in height at all", 360, 10, 30, 20, {6, 44}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(dashBibleChapterGrid(c.width, c.height, c.chapters, c.label), c.size);
  }
}

}  // namespace
}  // namespace diro::bible
