/*
 * Shows a list of items as rows of equally wide tiles. GridRowModel maps items to rows and turns
 * item changes into row changes; ListView shows those rows and gets their widgets from buildRow().
 * When the layout gives another column count for a width, the model is regrouped and the row to
 * keep in place is worked out again. The model must exist before ListView is constructed with it.
 */
#include <diro/ui/grid_view.h>

#include <diro/ui/keys.h>

#include <gtkmm/box.h>

#include <algorithm>

namespace diro::ui {

GridLayout GridLayout::maxTileWidth(int maxTileWidth, int spacing) {
  // The fewest columns n with (width - (n - 1) × spacing) / n <= maxTileWidth.
  return {[maxTileWidth, spacing](int width) {
            // Solved for n, this is (width + spacing) / (maxTileWidth + spacing), rounded up. With
            // a maximum of 200 and spacing 10, a width of 620 gives 839 / 210 = 3 columns and 630
            // gives 849 / 210 = 4.
            const int step = std::max(1, maxTileWidth + spacing);
            return (width + spacing + step - 1) / step;
          },
          spacing};
}

GridLayout GridLayout::fixedColumns(int count, int spacing) {
  return {[count](int) { return count; }, spacing};
}

namespace detail {

GridRowModel::GridRowModel(ListModel& items) : items_(items), itemCount_(items.count()) {
  itemChanges_ = items_.listen([this](const ListChange& change) { onItemsChanged(change); });
}

int GridRowModel::count() const { return rowsFor(items_.count()); }

std::optional<int> GridRowModel::indexOfKey(std::string_view key) const {
  std::optional<int> item = items_.indexOfKey(key);
  if (!item) return std::nullopt;
  return *item / columns_;
}

void GridRowModel::setColumns(int columns) {
  // At least one column, since the row calculations divide by this number.
  columns = std::max(1, columns);
  if (columns == columns_) return;
  const int oldRows = count();
  columns_ = columns;
  notifyChanged({0, oldRows, count()});
}

void GridRowModel::onItemsChanged(const ListChange& change) {
  // The items have already changed here, so the old row count comes from the remembered item
  // count.
  const int oldRows = rowsFor(itemCount_);
  itemCount_ = items_.count();
  const int first = change.position / columns_;
  if (change.removed == change.added) {
    // Replacing 3 items at position 2 in 3 columns touches rows 0 and 1: 4 / 3 - 0 + 1 = 2 rows.
    const int rows = (change.position + change.added - 1) / columns_ - first + 1;
    notifyChanged({first, rows, rows});
  } else {
    // Every tile after the change moves to another place in the rows.
    notifyChanged({first, oldRows - first, count() - first});
  }
}

}  // namespace detail

GridView::GridView(ListModel& items, TileBuilder buildTile, GridLayout layout,
                   ListViewOptions options)
    : detail::GridRows(items),
      ListView(
          rows, [this](int row) { return buildRow(row); }, std::move(options),
          [this](int width, int anchorRow) -> std::optional<int> {
            // The row that holds the first item in view keeps its place on screen.
            const int before = rows.columns();
            rows.setColumns(layout_.columns(width));
            if (anchorRow < 0 || rows.columns() == before) return std::nullopt;
            // Row 6 of 2 columns starts with item 12, which lies in row 4 of 3 columns.
            return anchorRow * before / rows.columns();
          }),
      buildTile_(std::move(buildTile)),
      layout_(std::move(layout)) {}

std::unique_ptr<Gtk::Widget> GridView::buildRow(int row) {
  const int columns = rows.columns();
  auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, layout_.columnSpacing);
  box->set_homogeneous(true);
  for (int column = 0; column < columns; ++column) {
    const int index = row * columns + column;
    if (index >= rows.items().count()) {
      // An empty cell keeps the last row's tiles as wide as the others.
      box->pack_start(*Gtk::manage(new Gtk::Box()));
      continue;
    }
    std::unique_ptr<Gtk::Widget> tile = buildTile_(index);
    if (!tile) {
      g_critical("The tile builder of a grid gave no widget for item %d.", index);
      // An empty box keeps the later tiles in their columns, where builtTile() looks for them.
      tile = std::make_unique<Gtk::Box>();
    }
    if (std::string key = rows.items().keyAt(index); !key.empty()) setKey(*tile, key);
    box->pack_start(*Gtk::manage(tile.release()));
  }
  return box;
}

Gtk::Widget* GridView::builtTile(int index) const {
  Gtk::Widget* row = builtRow(index / rows.columns());
  if (!row) return nullptr;
  std::vector<Gtk::Widget*> tiles = static_cast<Gtk::Box*>(row)->get_children();
  const auto column = static_cast<std::size_t>(index % rows.columns());
  return column < tiles.size() ? tiles[column] : nullptr;
}

}  // namespace diro::ui
