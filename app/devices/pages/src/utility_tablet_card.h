#pragma once

// The tablet form of a utility app: the page in a centred dashboard surface card (corners of
// radius 24, 16 pixels of padding) of at most `maxWidth` by `maxHeight`, on the dashboard
// backdrop. A DiroDashResponsiveChrome builder: returns the form's managed root with `slot` in
// the card.

#include <gtkmm/container.h>

#include <string>

namespace diro::devices {

Gtk::Widget* utilityTabletCard(Gtk::Container& slot, double maxWidth, double maxHeight, const std::string& cardKey);

}  // namespace diro::devices
