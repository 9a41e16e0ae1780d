#include <diro/ui/input_pass_through.h>

#include <gtk/gtk.h>

namespace diro::ui {
namespace {

constexpr const char* kCoveredKey = "diro-pointers-through";

// Every GDK window that `widget` owns: its own window, and the windows it registered inside
// its parent's (an event box without a visible window keeps an input-only one there).
void passWindowsThrough(GtkWidget* widget) {
  GdkWindow* window = gtk_widget_get_window(widget);
  if (!window) return;
  if (gtk_widget_get_has_window(widget)) gdk_window_set_pass_through(window, TRUE);
  for (GList* child = gdk_window_peek_children(window); child; child = child->next) {
    gpointer owner = nullptr;
    gdk_window_get_user_data(GDK_WINDOW(child->data), &owner);
    if (owner == widget) gdk_window_set_pass_through(GDK_WINDOW(child->data), TRUE);
  }
}

void passSubtreeThrough(GtkWidget* widget, gpointer = nullptr) {
  if (gtk_widget_get_realized(widget)) passWindowsThrough(widget);
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &passSubtreeThrough, nullptr);
}

bool isCovered(GtkWidget* widget) {
  for (GtkWidget* at = widget; at; at = gtk_widget_get_parent(at)) {
    if (g_object_get_data(G_OBJECT(at), kCoveredKey)) return true;
  }
  return false;
}

// A widget is mapped once it is realised, whatever way it came into the tree (packed into a
// box, added to a container, its parent shown again), so every window of a covered subtree
// is seen here before it is shown.
gboolean mapped(GSignalInvocationHint*, guint, const GValue* parameters, gpointer) {
  auto* widget = GTK_WIDGET(g_value_get_object(&parameters[0]));
  if (isCovered(widget)) passWindowsThrough(widget);
  return TRUE;
}

void watchMaps() {
  static const bool watching = [] {
    g_signal_add_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), 0, &mapped, nullptr, nullptr);
    return true;
  }();
  (void)watching;
}

// An overlay makes a window of its own for each of its layers; that one passes input through
// only when the overlay is told so, each time the layer is added to one.
void passOverlayWindowThrough(GtkWidget* layer) {
  GtkWidget* parent = gtk_widget_get_parent(layer);
  if (parent && GTK_IS_OVERLAY(parent)) gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(parent), layer, TRUE);
}

}  // namespace

void letPointersThrough(Gtk::Widget& widget) {
  watchMaps();
  GtkWidget* covered = widget.gobj();
  if (!g_object_get_data(G_OBJECT(covered), kCoveredKey)) {
    g_object_set_data(G_OBJECT(covered), kCoveredKey, GINT_TO_POINTER(1));
    g_signal_connect(covered, "parent-set", G_CALLBACK(+[](GtkWidget* layer, GtkWidget*, gpointer) {
                       passOverlayWindowThrough(layer);
                     }),
                     nullptr);
  }
  passOverlayWindowThrough(covered);
  passSubtreeThrough(covered);
}

}  // namespace diro::ui
