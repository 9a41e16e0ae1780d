#pragma once

#include <gtkmm/widget.h>

namespace diro::ui {

// Makes `widget` and everything below it transparent to the pointer: a press, release,
// motion, scroll or touch at a point it covers goes to whatever lies beneath it, as if it were
// not there. For layers that only paint over other content (a glow, a shine, a card that only
// shows a value).
//
// GTK's overlay pass-through alone is not enough: it covers only the window that the overlay
// makes for its child, while a drawing area or an event box makes a window of its own inside
// it, and GDK picks that window for every pointer event over it; the event then travels only
// upwards, past the content beneath. This covers every window of the subtree, including those
// made later (the widget realised again, a child added). Called on an overlay's child after
// it was added, it also sets the overlay's pass-through for it.
void letPointersThrough(Gtk::Widget& widget);

}  // namespace diro::ui
