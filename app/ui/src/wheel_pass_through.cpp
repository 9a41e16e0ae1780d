#include <diro/ui/wheel_pass_through.h>

#include <gtk/gtk.h>

namespace diro::ui {

namespace {

constexpr const char* kMarked = "diro-wheel-passes";

gboolean passOn(GtkWidget* widget, GdkEvent*, gpointer) {
  // The control's own handler does not run; returning false hands the turn to the parent.
  g_signal_stop_emission_by_name(widget, "scroll-event");
  return FALSE;
}

void cover(GtkWidget* widget) {
  if ((GTK_IS_RANGE(widget) || GTK_IS_COMBO_BOX(widget)) && g_object_get_data(G_OBJECT(widget), kMarked) == nullptr) {
    g_object_set_data(G_OBJECT(widget), kMarked, GINT_TO_POINTER(1));
    g_signal_connect(widget, "scroll-event", G_CALLBACK(passOn), nullptr);
  }
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { cover(child); }, nullptr);
  }
}

}  // namespace

void letWheelScrollPast(Gtk::Widget& root) { cover(root.gobj()); }

}  // namespace diro::ui
