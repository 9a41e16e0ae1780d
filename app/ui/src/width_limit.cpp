/*
 * Caps the width its content asks for: with a limit of 200, a request of 150 to 300 becomes 150 to
 * 200.
 */
#include <diro/ui/width_limit.h>

#include <algorithm>

namespace diro::ui {

WidthLimit::WidthLimit(int limit) : limit_(limit) { set_visible_window(false); }

void WidthLimit::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::EventBox::get_preferred_width_vfunc(minimum, natural);
  minimum = std::min(minimum, limit_);
  natural = std::clamp(natural, minimum, limit_);
}

}  // namespace diro::ui
