#pragma once

// The Dorod 3O chamber: rings that grow outward from the centre and fade as they grow, a swarm
// of particles that turns once per cycle of the page's motion, and a virus outline in the
// middle, all in the theme's primary colour. The value t (0 to 1) comes from the motion.

#include <diro/ui/color.h>

#include <cairomm/context.h>
#include <gtkmm/drawingarea.h>

#include <functional>

namespace diro::university {

// Paints the chamber for motion value `t` about (`cx`, `cy`) in `colour`.
void paintDorod3oChamber(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy, double t, ui::Argb colour);

class Dorod3oChamberDrawing : public Gtk::DrawingArea {
 public:
  static constexpr int kHeight = 230;
  // `value` is read at every drawing; `gone` runs when the drawing is destroyed.
  Dorod3oChamberDrawing(std::function<double()> value, std::function<void(const Dorod3oChamberDrawing*)> gone);
  ~Dorod3oChamberDrawing() override;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::function<double()> value_;
  std::function<void(const Dorod3oChamberDrawing*)> gone_;
};

}  // namespace diro::university
