/*
 * Replaces the natural size an event box reports with a configured maximum, leaving its minimum as
 * it is.
 */
#include <diro/ui/max_size_box.h>

#include <algorithm>

namespace diro::ui {

MaxSizeBox::MaxSizeBox(std::optional<double> maxWidth, std::optional<double> maxHeight)
    : maxWidth_(maxWidth), maxHeight_(maxHeight) {
  set_visible_window(false);
}

void MaxSizeBox::get_preferred_width_vfunc(int& minimum, int& natural) const {
  Gtk::EventBox::get_preferred_width_vfunc(minimum, natural);
  // A minimum of 400 with a maximum of 300 gives 400, as GTK needs natural to be at least minimum.
  if (maxWidth_) natural = std::max(minimum, static_cast<int>(*maxWidth_));
}

void MaxSizeBox::get_preferred_height_vfunc(int& minimum, int& natural) const {
  Gtk::EventBox::get_preferred_height_vfunc(minimum, natural);
  if (maxHeight_) natural = std::max(minimum, static_cast<int>(*maxHeight_));
}

void MaxSizeBox::get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const {
  Gtk::EventBox::get_preferred_height_for_width_vfunc(width, minimum, natural);
  // Repeated here so the limit also holds for height-for-width requests.
  if (maxHeight_) natural = std::max(minimum, static_cast<int>(*maxHeight_));
}

}  // namespace diro::ui
