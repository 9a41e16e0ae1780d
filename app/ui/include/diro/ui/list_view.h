#pragma once

// ListView: a scrolling list over a ListModel that builds only the rows in and near the
// viewport, and lets the others go. Rows may differ in height: a row counts as the average
// measured height until it was built once; then its measured height is kept.
//
//   ui::CountListModel verses(chapter.size(), [](int i) { return "verse-" + std::to_string(i + 1); });
//   ui::ListView list(verses, [&](int i) { return makeVerseRow(chapter[i]); },
//                     {.header = makeChapterHead(), .rowSpacing = 22});
//   list.scrollToIndex(picked, 0.5);  // the picked verse in the middle
//
// The view keeps its place across changes of the model: while it is at the very top it stays
// there (rows added anywhere leave the top rows in view); otherwise the first row in view
// stays where it is on screen, also when rows are added or removed above it. A row whose
// model change replaced it is built again; every other built row is kept as it is.
//
// Rows get the model's key as their widget key (see keys.h), so tests find a row that is in
// view with findByKey and any row with diro::testing::findRow, which scrolls to it first.
// The header, when given, is the first thing in the list, scrolls with the rows, and lives as
// long as the view (so the fields in it keep their text and focus).

#include <diro/ui/list_model.h>

#include <gtkmm/scrolledwindow.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace diro::ui {

namespace detail {
class ListViewport;
}

struct ListPadding {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

struct ListViewOptions {
  // Shown above row 0 at the full width, kept alive; none by default.
  std::unique_ptr<Gtk::Widget> header;
  // Pixels between rows (and between the header and row 0).
  int rowSpacing = 0;
  // A line in the theme's separator colour in the middle of each gap between rows; the gap is
  // at least one pixel then.
  bool separators = false;
  // Around the header and the rows, inside the scrolling area.
  ListPadding padding;
  // The height of a row that was never measured, until the first row is.
  int estimatedRowHeight = 48;
  // How far beyond the viewport (above and below, in pixels) rows are built in advance.
  int cacheExtent = 250;
};

class ListView : public Gtk::ScrolledWindow {
 public:
  // Builds the widget of row `index`; it becomes the view's (managed by it) and goes when it
  // leaves the cache area or its row changes.
  using RowBuilder = std::function<std::unique_ptr<Gtk::Widget>(int index)>;

  // `model` must outlive the view.
  ListView(ListModel& model, RowBuilder buildRow, ListViewOptions options = {});
  ~ListView() override;

  ListModel& model() const { return model_; }
  Gtk::Widget* header() const;

  // Shows row `index` so that its top sits at `alignment` of the free height of the viewport
  // (0: at the top, 0.5: centred, 1: at the bottom), as far as the ends of the list allow.
  // Takes effect at the next layout. Throws ArgumentError for an index outside the model or
  // an alignment outside 0..1.
  void scrollToIndex(int index, double alignment = 0);
  // scrollToIndex for the row with `key`; false (and nothing moves) when no row has it.
  bool scrollToKey(std::string_view key, double alignment = 0);

  // The scroll offset in pixels from the top, and a jump to one (for pages that keep their
  // scroll position while they live).
  double scrollOffset() const;
  void jumpToOffset(double offset);

  // The widget of row `index` when it is built, else null.
  Gtk::Widget* builtRow(int index) const;
  // How many row widgets are alive now.
  int builtRowCount() const;

 protected:
  // For views whose rows depend on the width (GridView): called at a layout before the rows
  // are placed, when the width for rows differs from the last one. May change the model.
  using WidthListener = std::function<void(int rowWidth)>;
  ListView(ListModel& model, RowBuilder buildRow, ListViewOptions options,
           WidthListener widthChanged);

 private:
  ListModel& model_;
  std::unique_ptr<detail::ListViewport> viewport_;
};

}  // namespace diro::ui
