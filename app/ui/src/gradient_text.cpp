#include <diro/ui/gradient_text.h>

namespace diro::ui {

GradientText::GradientText(std::vector<Argb> colours) : colours_(std::move(colours)) {}

void GradientText::setColours(std::vector<Argb> colours) {
  if (colours == colours_) return;
  colours_ = std::move(colours);
  queue_draw();
}

void GradientText::setPaintTransform(double scale, double offsetY) {
  if (scale == scale_ && offsetY == offsetY_) return;
  scale_ = scale;
  offsetY_ = offsetY;
  queue_draw();
}

bool GradientText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  cr->save();
  cr->translate(width / 2, height / 2 + offsetY_);
  cr->scale(scale_, scale_);
  cr->translate(-width / 2, -height / 2);
  if (colours_.empty()) {
    Gtk::Label::on_draw(cr);
    cr->restore();
    return true;
  }
  // The label draws its glyphs into a group, which then lets the gradient through where they
  // cover it.
  cr->push_group();
  Gtk::Label::on_draw(cr);
  // cairomm's pop_group takes a second reference of the group it is handed: the C call's own
  // one is released here.
  cairo_pattern_t* glyphs = cairo_pop_group(cr->cobj());
  auto fill = Cairo::LinearGradient::create(0, 0, width, 0);
  const std::size_t last = colours_.size() - 1;
  for (std::size_t i = 0; i <= last; ++i) {
    const Argb colour = colours_[i];
    fill->add_color_stop_rgba(last == 0 ? 0.0 : double(i) / double(last), redOf(colour) / 255.0,
                              greenOf(colour) / 255.0, blueOf(colour) / 255.0, alphaOf(colour) / 255.0);
  }
  cr->set_source(fill);
  cairo_mask(cr->cobj(), glyphs);
  cairo_pattern_destroy(glyphs);
  cr->restore();
  return true;
}

}  // namespace diro::ui
