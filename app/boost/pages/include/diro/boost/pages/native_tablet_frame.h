#pragma once

// The frame of a native program page's list: on a phone the list alone; on a tablet (under a
// presentation, 760 pixels or more) a centred dashboard card at most 1120 wide with 28, 20, 28
// and 24 pixels around it, the page's own background left off so the card shows through.

#include <gtkmm/widget.h>

#include <memory>

namespace diro::boost {

std::unique_ptr<Gtk::Widget> nativeTabletFrame(std::unique_ptr<Gtk::Widget> child);

}  // namespace diro::boost
