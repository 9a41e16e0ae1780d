#include <diro/ui/placed_widget.h>

namespace diro::ui {

PlacedWidget::PlacedWidget() { set_has_window(false); }

Gtk::SizeRequestMode PlacedWidget::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }

void PlacedWidget::get_preferred_width_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void PlacedWidget::get_preferred_height_vfunc(int& minimum, int& natural) const { minimum = natural = 0; }

void PlacedWidget::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = 0;
}

void PlacedWidget::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  minimum = natural = 0;
}

}  // namespace diro::ui
