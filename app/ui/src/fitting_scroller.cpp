/*
 * Makes a scrolled window ask for the height its content needs at the width on offer, which
 * matters for text that wraps.
 */
#include <diro/ui/fitting_scroller.h>

#include <algorithm>

namespace diro::ui {

Gtk::SizeRequestMode FittingScroller::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_HEIGHT_FOR_WIDTH; }

void FittingScroller::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::ScrolledWindow::get_preferred_height_for_width_vfunc(width, minimum, natural);
  const Gtk::Widget* child = get_child();
  if (!child || !child->get_visible() || !get_propagate_natural_height()) return;
  int childMinimum = 0;
  int childNatural = 0;
  child->get_preferred_height_for_width(width, childMinimum, childNatural);
  // The content's own height at this width, within the window's bounds.
  if (get_max_content_height() >= 0) childNatural = std::min(childNatural, get_max_content_height());
  // Not below the minimum, as GTK requires: with a minimum of 50, a content height of 30 gives 50.
  natural = std::max(minimum, childNatural);
}

}  // namespace diro::ui
