#pragma once

// What a user does on each destination in the soak, beyond opening it and going back: one tap
// on the first button of what is shown, then one wheel notch over its first list, both through
// the window system. The soak test and the soak benchmark make the same rounds with it.

#include <diro/testing/walk/home_walk.h>

#include <gtkmm/widget.h>

#include <cstddef>
#include <string>

namespace diro::testing {

// What interactOnce did, for a failure's message.
struct SoakInteraction {
  // The tapped button's label or accessible name ("" when what is shown has no button).
  std::string tapped;
  bool scrolled = false;
};

// Taps the first button of what is shown over the home (shown, sensitive, in tree order; the
// page's own way back and the buttons of the frame around it excluded), lets the loop run what the tap started, then turns the wheel
// one notch down over the first list of what is shown then (a ui::ListView, else any scrolled
// area). Throws ScreenTestFailure when the tap does not reach the button.
SoakInteraction interactOnce(HomeWalk& walk);

// The main list of what is shown: its first ui::ListView, else its first scrolled area, among
// the shown widgets in tree order; null when it has none.
Gtk::Widget* mainListOf(Gtk::Widget& shown);

// The resident set of this process now, in bytes (VmRSS of /proc/self/status), once the
// allocator has handed back to the system what it holds free.
std::size_t residentBytes();

}  // namespace diro::testing
