#pragma once

// MaxSizeBox: a box around one child that asks for at most `maxWidth` by `maxHeight` (each
// optional) beyond what the child needs. Placed centred (or at a side), it takes that size when
// there is room and the whole room when there is less, like a card with a largest size.

#include <gtkmm/eventbox.h>

#include <optional>

namespace diro::ui {

class MaxSizeBox : public Gtk::EventBox {
 public:
  MaxSizeBox(std::optional<double> maxWidth, std::optional<double> maxHeight);

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;

 private:
  std::optional<double> maxWidth_;
  std::optional<double> maxHeight_;
};

}  // namespace diro::ui
