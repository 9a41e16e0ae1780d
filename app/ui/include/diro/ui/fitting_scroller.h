#pragma once

// FittingScroller: a scrolled window that asks for the height its content needs at the width it
// is given (no more than its max-content-height), and scrolls what does not fit. A GTK 3
// scrolled window asks its child for its natural height alone, which a wrapping paragraph
// answers unwrapped (one long line): a sheet, a dialog or a capped header that sizes itself from
// its content (propagate-natural-height) came out too short and cut or scrolled lines that
// would have fitted.
//
//   ui::FittingScroller scroller;
//   scroller.set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
//   scroller.set_propagate_natural_height(true);
//   scroller.set_max_content_height(limit);
//   scroller.add(column);

#include <gtkmm/scrolledwindow.h>

namespace diro::ui {

class FittingScroller : public Gtk::ScrolledWindow {
 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
};

}  // namespace diro::ui
