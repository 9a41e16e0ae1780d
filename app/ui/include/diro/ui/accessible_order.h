#pragma once

// The order in which assistive technology reads a run of widgets, and their numbers: after
// `setAccessibleOrder({a, b, c})` each widget's accessible object flows to the next and from the
// one before (a reader's "next item" follows the run, whatever the layout), and each is a member
// of the run, in order, so a reader says "2 of 3" on b. A second call replaces the first for
// the widgets it names; widgets of the earlier run that it leaves out keep their old relations
// until they go (a page that rebuilds gives all of them anew).

#include <gtkmm/widget.h>

#include <vector>

namespace diro::ui {

void setAccessibleOrder(const std::vector<Gtk::Widget*>& widgets);

// The number (from 1) and the run's length that assistive technology reads on `widget`, from
// its relations; {0, 0} when it is in no run.
struct AccessibleIndex {
  int number = 0;
  int count = 0;
  bool operator==(const AccessibleIndex&) const = default;
};
AccessibleIndex accessibleIndexOf(Gtk::Widget& widget);

}  // namespace diro::ui
