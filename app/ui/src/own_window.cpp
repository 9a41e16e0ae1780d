/*
 * Gives a widget a GDK child window of its own and keeps that window on the widget's allocation.
 */
#include "own_window.h"

#include <gtk/gtk.h>

namespace diro::ui::detail {

// Does the whole work of realizing, including the realized flag, and reads the allocation stored
// so far for the window's first place.
void realizeOwnWindow(Gtk::Widget& widget, int events) {
  GtkWidget* self = widget.gobj();
  gtk_widget_set_realized(self, TRUE);
  GtkAllocation allocation;
  gtk_widget_get_allocation(self, &allocation);
  GdkWindowAttr attributes{};
  attributes.x = allocation.x;
  attributes.y = allocation.y;
  attributes.width = allocation.width;
  attributes.height = allocation.height;
  attributes.window_type = GDK_WINDOW_CHILD;
  attributes.wclass = GDK_INPUT_OUTPUT;
  attributes.visual = gtk_widget_get_visual(self);
  attributes.event_mask = gtk_widget_get_events(self) | GDK_EXPOSURE_MASK | events;
  // GDK ignores the position and visual in the attributes unless these flags name them.
  GdkWindow* window = gdk_window_new(gtk_widget_get_parent_window(self), &attributes,
                                     GDK_WA_X | GDK_WA_Y | GDK_WA_VISUAL);
  gtk_widget_set_window(self, window);  // the widget takes this reference
  gtk_widget_register_window(self, window);
}

void allocateOwnWindow(Gtk::Widget& widget, const Gtk::Allocation& allocation) {
  GtkWidget* self = widget.gobj();
  GtkAllocation area = *allocation.gobj();
  gtk_widget_set_allocation(self, &area);
  // Before realizing there is no window to move; the allocation stored above is picked up then.
  if (gtk_widget_get_realized(self)) {
    gdk_window_move_resize(gtk_widget_get_window(self), area.x, area.y, area.width, area.height);
  }
}

}  // namespace diro::ui::detail
