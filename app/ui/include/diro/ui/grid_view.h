#pragma once

// GridView: a ListView whose rows are rows of equal-width tiles (catalogues, galleries, emoji
// pickers). The number of columns follows the width; each row is as tall as its tallest
// tile; rows are built and dropped as a ListView's are.
//
//   ui::GridView presets(model, [&](int i) { return makePresetTile(model.at(i)); },
//                        ui::GridLayout::maxTileWidth(120, 10), {.rowSpacing = 10});
//
// Tiles get the model's keys; diro::testing::findRow finds a tile by its key. A change of an
// item builds its row again; items added or removed before the end build the rows from there.
// When the width changes the number of columns, the row that holds the first item in view
// stays where it was on screen (the grid does not go back to the top).

#include <diro/ui/list_view.h>

#include <functional>
#include <memory>

namespace diro::ui {

struct GridLayout {
  // The number of columns for a width of rows (values below 1 count as 1).
  std::function<int(int width)> columns;
  // Pixels between the tiles of a row (between rows: ListViewOptions::rowSpacing).
  int columnSpacing = 0;

  // As many columns as keep every tile at most `maxTileWidth` wide.
  static GridLayout maxTileWidth(int maxTileWidth, int spacing);
  static GridLayout fixedColumns(int count, int spacing);
};

namespace detail {

// The rows of a grid over the items of a model: row r holds items r × columns onwards.
class GridRowModel final : public ListModel {
 public:
  explicit GridRowModel(ListModel& items);
  int count() const override;
  std::optional<int> indexOfKey(std::string_view key) const override;
  int columns() const { return columns_; }
  void setColumns(int columns);
  ListModel& items() const { return items_; }

 private:
  void onItemsChanged(const ListChange& change);
  int rowsFor(int items) const { return (items + columns_ - 1) / columns_; }

  ListModel& items_;
  int columns_ = 1;
  int itemCount_;
  platform::Subscription itemChanges_;
};

// Holds the row model so that it exists before the ListView built over it.
struct GridRows {
  explicit GridRows(ListModel& items) : rows(items) {}
  GridRowModel rows;
};

}  // namespace detail

class GridView : private detail::GridRows, public ListView {
 public:
  using TileBuilder = std::function<std::unique_ptr<Gtk::Widget>(int index)>;

  // `items` must outlive the view.
  GridView(ListModel& items, TileBuilder buildTile, GridLayout layout,
           ListViewOptions options = {});

  int columns() const { return rows.columns(); }
  // The widget of tile `index` when its row is built, else null.
  Gtk::Widget* builtTile(int index) const;

 private:
  std::unique_ptr<Gtk::Widget> buildRow(int row);

  TileBuilder buildTile_;
  GridLayout layout_;
};

}  // namespace diro::ui
