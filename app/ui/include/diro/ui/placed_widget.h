#pragma once

// PlacedWidget: a widget without a window of its own that asks for no room at all, for views
// whose container works out their places and sizes itself (orbs on a ring, a painted layer).
// It draws into its container's window with on_draw.

#include <gtkmm/widget.h>

namespace diro::ui {

class PlacedWidget : public Gtk::Widget {
 public:
  PlacedWidget();

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_width_for_height_vfunc(int height, int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
};

}  // namespace diro::ui
