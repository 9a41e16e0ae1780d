#pragma once

#include <gtkmm/widget.h>

namespace diro::ui {

// Lets the mouse wheel scroll the page over every slider and drop-down under `root`: a slider
// takes wheel turns for its own value and a drop-down for its choice, so scrolling a long form
// changes whatever lies under the pointer (and can stop the page's scrolling there). After this
// a wheel turn over one of them goes to what holds it (the scrolled page); dragging, clicking
// and the keys still work them. Covers what is there now; call it again for controls added
// later.
void letWheelScrollPast(Gtk::Widget& root);

}  // namespace diro::ui
