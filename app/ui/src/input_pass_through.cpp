#include <diro/ui/input_pass_through.h>

#include "subtree_windows.h"

#include <gtk/gtk.h>

namespace diro::ui {
namespace {

void passThrough(GdkWindow* window) { gdk_window_set_pass_through(window, TRUE); }

// An overlay makes a window of its own for each of its layers; that one passes input through
// only when the overlay is told so, each time the layer is added to one.
void passOverlayWindowThrough(GtkWidget* layer) {
  GtkWidget* parent = gtk_widget_get_parent(layer);
  if (parent && GTK_IS_OVERLAY(parent)) gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(parent), layer, TRUE);
}

GQuark passThroughMark() {
  static const GQuark mark = g_quark_from_static_string("diro-ui-pointers-through");
  return mark;
}

}  // namespace

void letPointersThrough(Gtk::Widget& widget) {
  GtkWidget* covered = widget.gobj();
  if (!g_object_get_qdata(G_OBJECT(covered), passThroughMark())) {
    g_signal_connect(covered, "parent-set", G_CALLBACK(+[](GtkWidget* layer, GtkWidget*, gpointer) {
                       passOverlayWindowThrough(layer);
                     }),
                     nullptr);
  }
  passOverlayWindowThrough(covered);
  detail::applyToSubtreeWindows(covered, passThroughMark(), &passThrough);
}

}  // namespace diro::ui
