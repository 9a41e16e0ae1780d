#pragma once

// Seeing pointer events on their way down to the widget under the pointer, before any child
// can take them. GTK 3 offers this only to its own widgets: it calls the handler stored as
// "captured-event-handler" on each widget from the toplevel down (the hook that GtkScrolledWindow
// and GtkMenu use). The listener only looks; the event always goes on.

#include <gtkmm/widget.h>

#include <functional>

namespace diro::shell::detail {

// Calls `listener` with every event that goes to `widget` or a widget inside it. The listener
// lives as long as the widget.
void listenToCapturedEvents(Gtk::Widget& widget, std::function<void(GdkEvent*)> listener);

}  // namespace diro::shell::detail
