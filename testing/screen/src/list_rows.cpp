#include <diro/testing/list_rows.h>

#include <diro/testing/screen.h>
#include <diro/ui/list_view.h>

#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

namespace diro::testing {
namespace {

void collectShownLists(GtkWidget* widget, gpointer data) {
  if (!gtk_widget_get_visible(widget) || !gtk_widget_get_child_visible(widget)) return;
  if (auto* list = dynamic_cast<ui::ListView*>(Glib::wrap(widget))) {
    static_cast<std::vector<ui::ListView*>*>(data)->push_back(list);
  }
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), collectShownLists, data);
}

}  // namespace

Gtk::Widget& findRow(Gtk::Widget& root, std::string_view key, double alignment) {
  std::vector<ui::ListView*> lists;
  collectShownLists(root.gobj(), &lists);
  for (ui::ListView* list : lists) {
    if (!list->scrollToKey(key, alignment)) continue;
    // The jump lands in the list's next layout, and the rows that come into view are built and
    // measured in the layouts after it: under load not always within the first frame.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    Gtk::Widget* row = nullptr;
    do {
      pumpFrame(*list);
      row = maybeFind(*list, key);
    } while (!row && std::chrono::steady_clock::now() < deadline);
    if (row) return *row;
    throw ScreenTestFailure("The list has a row with the key \"" + std::string(key) +
                            "\", but it is not shown after scrolling to it.");
  }
  throw ScreenTestFailure("No shown list has a row with the key \"" + std::string(key) + "\".");
}

ListTop topRowOf(ui::ListView& list) {
  for (int index = 0; index < list.model().count(); ++index) {
    Gtk::Widget* row = list.builtRow(index);
    if (row == nullptr || !row->get_mapped()) continue;
    // The rows lie in an area of the list's own that a scroll moves: where a row is in the
    // view is its place in the list's scrollable, not its allocation.
    Gtk::Widget* view = row;
    while (view->get_parent() && !GTK_IS_SCROLLABLE(view->get_parent()->gobj())) view = view->get_parent();
    if (!view->get_parent()) continue;
    int x = 0, y = 0;
    if (!row->translate_coordinates(*view->get_parent(), 0, 0, x, y)) continue;
    if (y + row->get_allocated_height() > 0) return {index, y};
  }
  return {};
}

bool settleList(ui::ListView& list) {
  for (int frame = 0; frame < 30; ++frame) {
    const double offset = list.scrollOffset();
    const ListTop top = topRowOf(list);
    pumpFrame(list);
    pump();
    if (list.scrollOffset() == offset && topRowOf(list) == top) return true;
  }
  return false;
}

}  // namespace diro::testing
