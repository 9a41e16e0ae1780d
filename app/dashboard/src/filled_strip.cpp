/*
 * Paints an event box's ground and a one-pixel bottom border before handing over to the base
 * class; colors_ runs on each draw, so changed colours need only a redraw.
 */
#include <diro/dashboard/filled_strip.h>

#include <diro/dashboard/dash_painters.h>

namespace diro::dashboard {

DiroFilledStrip::DiroFilledStrip(std::function<DiroStripColors()> colors) : colors_(std::move(colors)) {
  set_app_paintable(true);
}

bool DiroFilledStrip::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const DiroStripColors colors = colors_();
  setSource(cr, colors.fill);
  cr->paint();
  setSource(cr, colors.border);
  cr->rectangle(0, get_allocated_height() - 1, get_allocated_width(), 1);
  cr->fill();
  return Gtk::EventBox::on_draw(cr);
}

}  // namespace diro::dashboard
