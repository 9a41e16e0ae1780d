#pragma once

// ScaledDownBox: lays its one child out at a design size and, when it is given less room than
// that, draws the child scaled down as a whole to fit (never up), keeping its proportions and
// centring it. Text that a large text scale makes too big for a fixed square (a cover, a tile)
// keeps its layout and shrinks with everything around it.
//
//   ui::ScaledDownBox fitted(540, 540);   // a cover designed at 540, shown in 400
//   fitted.add(cover);
//
// GTK 3 cannot scale input: the child takes pointer events where it lies unscaled, from the
// box's top-left corner. Use it for content that is one control as a whole, or none.

#include <gtkmm/box.h>

namespace diro::ui {

class ScaledDownBox : public Gtk::Box {
 public:
  ScaledDownBox(int designWidth, int designHeight);

  void setDesignSize(int width, int height);
  // The factor the child is drawn at now: 1 when the box is at least the design size.
  double scale() const;

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  Gtk::Widget* child() const;
  int designWidth_;
  int designHeight_;
};

}  // namespace diro::ui
