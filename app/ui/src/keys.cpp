/*
 * Stores a key as the GTK widget name and finds widgets by it in a depth-first walk, parents
 * before their children. The single lookup takes the first entry of the full result.
 */
#include <diro/ui/keys.h>

#include <gtk/gtk.h>

namespace diro::ui {
namespace {

struct Search {
  std::string_view key;
  Reach reach;
  std::vector<Gtk::Widget*> found;
};

void visit(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<Search*>(data);
  // A hidden widget ends the walk here, so its descendants are skipped even when their own visible
  // flag is set.
  if (search->reach == Reach::shown &&
      !(gtk_widget_get_visible(widget) && gtk_widget_get_child_visible(widget))) {
    return;
  }
  if (search->key == gtk_widget_get_name(widget)) search->found.push_back(Glib::wrap(widget));
  // forall, not foreach: internal children (a dialog's action area, a button's label) count.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), visit, data);
}

}  // namespace

void setKey(Gtk::Widget& widget, const std::string& key) { widget.set_name(key); }

std::vector<Gtk::Widget*> findAllByKey(Gtk::Widget& root, std::string_view key, Reach reach) {
  Search search{key, reach, {}};
  visit(root.gobj(), &search);
  return std::move(search.found);
}

Gtk::Widget* findByKey(Gtk::Widget& root, std::string_view key, Reach reach) {
  auto found = findAllByKey(root, key, reach);
  return found.empty() ? nullptr : found.front();
}

}  // namespace diro::ui
