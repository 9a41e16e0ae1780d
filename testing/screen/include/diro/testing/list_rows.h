#pragma once

// Rows of lazily built lists in screen tests. A ListView (or GridView) builds only the rows
// near its viewport, so a row far down has no widget until the list scrolls to it; findRow
// does that scrolling, as a user would, and hands back the row's widget.
//
//   Gtk::Widget& row = diro::testing::findRow(window, "vesh-inbox-42");
//   diro::testing::press(diro::testing::find<Gtk::Button>(row, "vesh-inbox-open-42"));

#include <gtkmm/widget.h>

#include <string_view>

namespace diro::ui {
class ListView;
}

namespace diro::testing {

// The row with `key` in a shown list under `root`: the first shown list whose model has the
// key scrolls the row to `alignment` of its viewport (0 top, 0.5 centre, 1 bottom), the next
// frame is drawn, and the row's widget is returned. Throws ScreenTestFailure when no shown
// list has a row with that key, or the row is not shown after scrolling.
Gtk::Widget& findRow(Gtk::Widget& root, std::string_view key, double alignment = 0);

// What a list shows at its top: the first built row whose bottom is below the top of the view,
// and where that row's top is (negative: partly scrolled past). A list's pixel offset counts
// the rows it has not measured yet at their average height, so it changes as rows are measured
// while the same row stays at the same place: compare this instead.
struct ListTop {
  int index = -1;
  int y = 0;
  bool operator==(const ListTop&) const = default;
};
ListTop topRowOf(ui::ListView& list);

// Draws frames of `list` until a frame moves nothing (neither its offset nor its top row),
// at most 30. Returns false when it was still moving then.
bool settleList(ui::ListView& list);

}  // namespace diro::testing
