#include <diro/dashboard/dash_backdrop.h>

#include <diro/dashboard/dash_presentation.h>

#include <gdkmm/rgba.h>

namespace diro::dashboard {

DiroDashBackdrop::DiroDashBackdrop() {
  set_visible_window(false);
  set_name("diro-dash-backdrop");
}

bool DiroDashBackdrop::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  DiroDashPalette palette = DiroDashPresentation::themeFor(DiroDashVisualStyle::royalLinen, false).palette;
  if (DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(*this)) {
    palette = presentation->palette();
  }
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  Gdk::RGBA top(palette.background);
  Gdk::RGBA bottom(palette.panel);
  auto gradient = Cairo::LinearGradient::create(0, 0, 0, height);
  gradient->add_color_stop_rgb(0, top.get_red(), top.get_green(), top.get_blue());
  gradient->add_color_stop_rgb(1, bottom.get_red(), bottom.get_green(), bottom.get_blue());
  cr->set_source(gradient);
  cr->rectangle(0, 0, width, height);
  cr->fill();
  return Gtk::EventBox::on_draw(cr);
}

}  // namespace diro::dashboard
