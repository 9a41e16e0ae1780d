#include <diro/ui/wrapping_label.h>

namespace diro::ui {

WrappingLabel::WrappingLabel(const Glib::ustring& text) : Glib::ObjectBase("DiroWrappingLabel"), Gtk::Label(text) {}

bool WrappingLabel::keptMeasurementsAreOwn() const {
  int requestedWidth = -1;
  int requestedHeight = -1;
  get_size_request(requestedWidth, requestedHeight);
  return get_line_wrap() && get_angle() == 0 && requestedWidth < 0 && requestedHeight < 0 &&
         get_margin_start() == 0 && get_margin_end() == 0 && get_margin_top() == 0 && get_margin_bottom() == 0;
}

void WrappingLabel::get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const {
  // Horizontal text is as wide at any height.
  if (!keptMeasurementsAreOwn()) return Gtk::Label::get_preferred_width_for_height_vfunc(height, minimum, natural);
  get_preferred_width(minimum, natural);
}

void WrappingLabel::get_preferred_height_vfunc(int& minimum, int& natural) const {
  // GTK's answer is the height of the text laid out at its natural width.
  if (!keptMeasurementsAreOwn()) return Gtk::Label::get_preferred_height_vfunc(minimum, natural);
  int minimumWidth = 0;
  int naturalWidth = 0;
  get_preferred_width(minimumWidth, naturalWidth);
  get_preferred_height_for_width(naturalWidth, minimum, natural);
}

}  // namespace diro::ui
