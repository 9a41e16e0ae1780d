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
//
// Where the on-screen keyboard covers the bottom of the window (the bottom view inset of
// ui::MediaQuery), the list gets as much room below its last row, so every row can scroll up
// above the keyboard (keyboard_inset.h keeps the focused field there).
//
// A row that leaves the cache area is dropped unless it holds the focus or a text selection,
// contains an expanded Gtk::Expander, or something in it asked to be kept (keepRowAlive):
// such a row stays built, out of view, until that ends and it is out of view again.

#include <diro/platform/task.h>
#include <diro/ui/frame_source.h>
#include <diro/ui/list_model.h>

#include <gtkmm/scrolledwindow.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace diro::ui {

namespace detail {
class ListViewport;
using ListWidthListener = std::function<std::optional<int>(int rowWidth, int anchorRow)>;
}

// Keeps the row that holds `widget` built while it is out of view (an expanded tile, a playing
// clip), until called again with false.
void keepRowAlive(Gtk::Widget& widget, bool keep = true);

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

  // A conversation list, newest at the bottom: it opens at its end, stays at the end while
  // rows arrive unless the user scrolled away from it, and keeps the rows in view where they
  // are when rows come above them (older ones loaded). A short list sits at the top.
  bool anchorAtEnd = false;
  // A list built outwards from this row: it opens with the row at the top of the view; while
  // the row is in view it stays where it is, so rows before it grow upwards and rows after it
  // downwards.
  std::optional<int> centerIndex;
  // Each row's height, when the page knows it: rows are laid out at these heights and never
  // measured, and the list's length is exact before any row was built.
  std::function<int(int index)> rowHeight;
  // A drag on the list (by touch) takes the focus away, and so the on-screen keyboard.
  bool dropFocusOnDrag = false;
  // Pull to refresh: a drag past the top shows a spinner (key `refreshIndicatorKey`) above the
  // header and runs `onRefresh`, once until it ends.
  std::function<platform::Task<void>()> onRefresh;
  std::string refreshIndicatorKey = "list-refreshing";
  // The list's place (the row at the top of its view) is kept under this key in the page
  // storage above it (page_storage.h), and taken up again by a list with the same key there:
  // after the page was built again, its tab hidden and shown or its layout switched.
  std::string storageKey;
  // Where animated scrolls take their frames; null is the window's frame clock (tests step a
  // ManualFrameSource).
  FrameSource* frames = nullptr;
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
  // Takes effect at the next layout, or, with a `duration`, scrolls there on the frame clock
  // (at once when animations are disabled or the list is not on screen; a scroll by the user
  // stops it). Throws ArgumentError for an index outside the model or an alignment outside
  // 0..1.
  void scrollToIndex(int index, double alignment = 0,
                     std::chrono::milliseconds duration = std::chrono::milliseconds(0));
  // scrollToIndex for the row with `key`; false (and nothing moves) when no row has it.
  bool scrollToKey(std::string_view key, double alignment = 0);
  // Whether an animated scroll runs.
  bool isAnimating() const;
  // Anchored at its end (anchorAtEnd) and showing it.
  bool isAtEnd() const;
  // Whether a pull-to-refresh runs.
  bool isRefreshing() const;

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
  // are placed, when the width for rows differs from the last one, with the row at the top of
  // the view (-1 when none). May change the model; returns the row that now holds what that
  // row held, to be kept where it was, or nothing.
  using WidthListener = detail::ListWidthListener;
  ListView(ListModel& model, RowBuilder buildRow, ListViewOptions options,
           WidthListener widthChanged);

 private:
  struct Refresh;
  void startRefresh();

  ListModel& model_;
  std::unique_ptr<detail::ListViewport> viewport_;
  std::unique_ptr<Refresh> refresh_;
  void followMedia();
  void coverBottom();

  platform::Subscription dragWatch_;
  platform::Subscription anchoring_;
  platform::Subscription mediaAnchoring_;
  platform::Subscription media_;
};

}  // namespace diro::ui
