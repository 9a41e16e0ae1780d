#include <diro/ui/fitted_text.h>

#include <diro/ui/painting.h>

#include <atkmm/object.h>
#include <pangomm/attrlist.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {

FittedText::FittedText(Style style) : style_(style) {
  set_has_window(false);
  if (Glib::RefPtr<Atk::Object> accessible = get_accessible()) accessible->set_role(Atk::ROLE_LABEL);
  relayout();
}

void FittedText::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  relayout();
  if (Glib::RefPtr<Atk::Object> accessible = get_accessible()) accessible->set_name(text_);
}

void FittedText::setColor(Argb color) {
  if (color == color_) return;
  color_ = color;
  queue_draw();
}

void FittedText::relayout() {
  // The layout follows the widget's font (the theme's family), at the style's size and weight.
  layout_ = create_pango_layout(text_);
  Pango::AttrList attributes;
  Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(style_.pixelSize * PANGO_SCALE));
  attributes.insert(size);
  Pango::AttrInt weight = Pango::Attribute::create_attr_weight(static_cast<Pango::Weight>(style_.weight));
  attributes.insert(weight);
  layout_->set_attributes(attributes);
  queue_resize();
}

double FittedText::fullWidth() const {
  int width = 0, height = 0;
  layout_->get_pixel_size(width, height);
  return width;
}

double FittedText::fullHeight() const {
  int width = 0, height = 0;
  layout_->get_pixel_size(width, height);
  return height;
}

double FittedText::scale() const {
  const double width = fullWidth(), height = fullHeight();
  if (width <= 0 || height <= 0) return 1;
  return std::min({1.0, get_allocated_width() / width, get_allocated_height() / height});
}

Gtk::SizeRequestMode FittedText::get_request_mode_vfunc() const { return Gtk::SIZE_REQUEST_CONSTANT_SIZE; }

void FittedText::get_preferred_width_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = static_cast<int>(std::ceil(fullWidth()));
}

void FittedText::get_preferred_height_vfunc(int& minimum, int& natural) const {
  minimum = 0;
  natural = static_cast<int>(std::ceil(fullHeight()));
}

void FittedText::get_preferred_width_for_height_vfunc(int, int& minimum, int& natural) const {
  get_preferred_width_vfunc(minimum, natural);
}

void FittedText::get_preferred_height_for_width_vfunc(int, int& minimum, int& natural) const {
  get_preferred_height_vfunc(minimum, natural);
}

bool FittedText::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double s = scale();
  const double width = fullWidth() * s, height = fullHeight() * s;
  cr->save();
  cr->translate((get_allocated_width() - width) * style_.xalign, (get_allocated_height() - height) * style_.yalign);
  cr->scale(s, s);
  setSource(cr, color_);
  layout_->show_in_cairo_context(cr);
  cr->restore();
  return true;
}

void FittedText::on_style_updated() {
  Gtk::Widget::on_style_updated();
  relayout();
}

void FittedText::on_screen_changed(const Glib::RefPtr<Gdk::Screen>& previous) {
  Gtk::Widget::on_screen_changed(previous);
  relayout();
}

}  // namespace diro::ui
