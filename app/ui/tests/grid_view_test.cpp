/*
 * Checks how a grid picks its column count and how it builds and places its tiles. The layout rule
 * is tested on plain numbers first. The grid itself is then shown over a list model, and a counter
 * in the tile builder tells which tiles an edit or a new width builds again.
 */
#include <diro/ui/grid_view.h>

#include <diro/testing/list_rows.h>
#include <diro/testing/screen.h>
#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <map>
#include <string>
#include <vector>

namespace diro::ui {
namespace {

TEST(GridLayoutTest, MaxTileWidthTakesTheFewestColumnsThatKeepTilesNarrowEnough) {
  struct Case {
    int width;
    int expected;
  };
  // Tiles at most 120 wide, 10 apart.
  const Case cases[] = {{120, 1}, {121, 2}, {250, 2}, {251, 3}, {360, 3}, {520, 5}, {1, 1}};
  // The count is the smallest n for which n tiles of 120 and their n - 1 gaps of 10 fill the
  // width, or (width + 10) / 130 rounded up. For 250 that is 260 / 130 = 2; one pixel more needs a
  // third column.
  const GridLayout layout = GridLayout::maxTileWidth(120, 10);
  for (const Case& c : cases) {
    const int columns = layout.columns(c.width);
    EXPECT_EQ(columns, c.expected) << c.width;
    EXPECT_LE((c.width - (columns - 1) * 10) / columns, 120) << c.width;
  }
  EXPECT_EQ(GridLayout::fixedColumns(4, 8).columns(1000), 4);
}

class GridViewTest : public ::testing::Test {
 protected:
  std::unique_ptr<Gtk::Widget> buildTile(int index) {
    ++builds[index];
    auto tile = std::make_unique<Gtk::Label>(model.at(index));
    // Heights repeat as 60, 70, 80, so with three columns each full row has one 80 tall tile. Item
    // 4 asks for 70 but shares its row with item 5.
    tile->set_size_request(-1, 60 + (index % 3) * 10);
    return tile;
  }
  // Only for a tile that is built at the moment, as the result of the lookup is used directly.
  int leftOf(GridView& grid, int index) {
    int x = 0;
    int y = 0;
    grid.builtTile(index)->translate_coordinates(grid, 0, 0, x, y);
    return x;
  }

  testing::TestWindow window;
  VectorListModel<std::string> model{[](const std::string& s) { return "preset-" + s; }};
  std::map<int, int> builds;
};

TEST_F(GridViewTest, LaysItemsOutInRowsOfEqualTiles) {
  std::vector<std::string> presets;
  // In three columns 37 items make twelve full rows and leave item 36 alone in the last one.
  for (int i = 0; i < 37; ++i) presets.push_back(std::to_string(i));
  model.assign(presets);
  GridView grid(model, [this](int i) { return buildTile(i); }, GridLayout::maxTileWidth(120, 10),
                {.rowSpacing = 10});
  window.show(grid);
  testing::pumpFrame(grid);
  ASSERT_EQ(grid.columns(), 3);
  EXPECT_EQ(leftOf(grid, 4), leftOf(grid, 1)) << "item 4 is in the second row, second column";
  EXPECT_EQ(grid.builtTile(4)->get_allocated_height(), 80) << "the row is as tall as its tallest tile";

  Gtk::Widget& last = testing::findRow(window, "preset-36");
  EXPECT_EQ(&last, grid.builtTile(36));
  EXPECT_EQ(last.get_allocated_width(), grid.builtTile(33)->get_allocated_width())
      << "a short last row keeps the tile width";

  // Back to the top, so that the row of item 4 is in view before the counts are cleared.
  grid.scrollToIndex(0);
  testing::pumpFrame(grid);
  builds.clear();
  presets[4] = "4 edited";
  model.assign(presets);
  testing::pumpFrame(grid);
  // Tiles are built by the row: editing item 4 also builds its neighbours 3 and 5 again.
  EXPECT_EQ(builds, (std::map<int, int>{{3, 1}, {4, 1}, {5, 1}})) << "only the row of item 4";
  EXPECT_EQ(grid.builtTile(4)->get_name(), "preset-4 edited");

  builds.clear();
  window.window().resize(520, 720);
  testing::pumpUntil([&] { return grid.columns() == 5; }, "five columns at 520 pixels");
  testing::pumpFrame(grid);
  // With five columns, items 4 and 9 are the last of the first and second rows.
  EXPECT_EQ(leftOf(grid, 4), leftOf(grid, 9)) << "item 9 under item 4";
  EXPECT_GE(builds[9], 1) << "the rows were built again for the new width";
}

}  // namespace
}  // namespace diro::ui
