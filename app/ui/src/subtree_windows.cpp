/*
 * Runs a change over the GDK windows of a marked widget subtree: first by a walk through the
 * widgets there now, then from an emission hook on GTK's map signal. The mark set on the root
 * joins the two, since the hook climbs from the mapped widget through its parents and runs each
 * registered change whose mark it meets. The registered changes are one list for the whole
 * process, and entries stay in it.
 */
#include "subtree_windows.h"

#include <vector>

namespace diro::ui::detail {
namespace {

struct Marked {
  GQuark mark;
  WindowChange change;
};

std::vector<Marked>& kinds() {
  static std::vector<Marked> registered;
  return registered;
}

// Every GDK window that `widget` owns: its own window, and the windows it registered inside
// its parent's (an event box without a visible window keeps an input-only one there).
void changeOwnWindows(GtkWidget* widget, WindowChange change) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  if (gtk_widget_get_has_window(widget)) change(window);
  for (GList* child = gdk_window_peek_children(window); child; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == widget) change(GDK_WINDOW(child->data));
  }
}

struct Walk {
  WindowChange change;
};

void changeSubtree(GtkWidget* widget, gpointer data) {
  const auto* walk = static_cast<const Walk*>(data);
  if (gtk_widget_get_realized(widget)) changeOwnWindows(widget, walk->change);
  // forall also reaches a container's internal children, which foreach would skip.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &changeSubtree, data);
}

bool isMarked(GtkWidget* widget, GQuark mark) {
  for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at)) {
    if (g_object_get_qdata(G_OBJECT(at), mark)) return true;
  }
  return false;
}

gboolean mapped(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  auto* widget = GTK_WIDGET(g_value_get_object(&parameters[0]));
  for (const Marked& kind : kinds()) {
    if (isMarked(widget, kind.mark)) changeOwnWindows(widget, kind.change);
  }
  // GLib drops an emission hook that returns FALSE, so TRUE keeps it for later maps.
  return TRUE;
}

}  // namespace

void applyToSubtreeWindows(GtkWidget* root, GQuark mark, WindowChange change) {
  static const bool watching = [] {
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, &mapped, nullptr, nullptr);
    return true;
  }();
  (void)watching;
  bool known = false;
  for (const Marked& kind : kinds()) known = known || kind.mark == mark;
  // One entry per mark, or the hook would run the change twice on the same window.
  if (!known) kinds().push_back(Marked{mark, change});
  g_object_set_qdata(G_OBJECT(root), mark, GINT_TO_POINTER(1));
  Walk walk{change};
  changeSubtree(root, &walk);
}

}  // namespace diro::ui::detail
