#pragma once

#include <gtkmm/widget.h>

namespace diro::ui {

// Lets the mouse wheel scroll the page over every slider under `root`: a slider takes wheel
// turns for its own value, so scrolling a long page with sliders on it changes whatever a
// slider under the pointer sets (and can stop the page's scrolling there). After this a wheel turn over a slider goes to what holds it (the
// scrolled page); dragging, clicking and the keys still move the slider. Covers the sliders
// there now; call it again for sliders added later.
void letWheelScrollPast(Gtk::Widget& root);

}  // namespace diro::ui
