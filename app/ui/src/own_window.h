#pragma once

// Containers that clip their children to a window of their own and place them themselves (the
// list's viewport, the paged view) realize and move that window alike.

#include <gtkmm/widget.h>

namespace diro::ui::detail {

// Realizes `widget` with a child window over its allocation that receives the widget's own
// events and `events` (GdkEventMask flags) besides.
void realizeOwnWindow(Gtk::Widget& widget, int events);

// Gives `widget` `allocation` and moves its window (when realized) there.
void allocateOwnWindow(Gtk::Widget& widget, const Gtk::Allocation& allocation);

}  // namespace diro::ui::detail
