#pragma once

// unfocusOnDrag(area): a finger that drags across `area` (a scrolled text, a form) takes the
// focus away, and with it the on-screen keyboard, as a list with dropFocusOnDrag does. A tap
// or a mouse leaves the focus where it is. Ends with the subscription.

#include <diro/platform/signal.h>

#include <gtkmm/widget.h>

namespace diro::ui {

platform::Subscription unfocusOnDrag(Gtk::Widget& area);

}  // namespace diro::ui
