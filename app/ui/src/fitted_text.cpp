/*
 * Draws one line of text at full size, or shrinks it as a whole when its box is too small. The
 * size requests give the full text size as natural and 0 as minimum, so a parent may squeeze the
 * label; on_draw() then asks scale() for the factor and places the scaled layout by the style's
 * alignment. Changes of text or colour are skipped when nothing differs.
 */
#include <diro/ui/fitted_text.h>

#include <pangomm/attrlist.h>
#include <pangomm/layout.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {

FittedText::FittedText(Style style) : style_(style) {
  set_single_line_mode(true);
  applyAttributes();
}

void FittedText::setText(const std::string& text) {
  if (text == get_text()) return;
  set_text(text);
}

void FittedText::setColor(Argb color) {
  if (color == color_) return;
  color_ = color;
  applyAttributes();
}

void FittedText::applyAttributes() {
  // The label's font (the theme's family) at the style's size and weight, in the given colour.
  Pango::AttrList attributes;
  // An absolute size does not depend on the screen's dpi: 14 pixels become 14 * 1024 = 14336 Pango
  // units.
  Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(static_cast<int>(style_.pixelSize * PANGO_SCALE));
  attributes.insert(size);
  Pango::AttrInt weight = Pango::Attribute::create_attr_weight(static_cast<Pango::Weight>(style_.weight));
  attributes.insert(weight);
  // Pango wants 16 bits a channel. Times 257 spreads 8 bits over the full range: 255 becomes 65535
  // and 0 stays 0.
  Pango::AttrColor foreground = Pango::Attribute::create_attr_foreground(
      static_cast<guint16>(redOf(color_) * 257), static_cast<guint16>(greenOf(color_) * 257),
      static_cast<guint16>(blueOf(color_) * 257));
  attributes.insert(foreground);
  set_attributes(attributes);
}

double FittedText::fullWidth() const {
  int width = 0, height = 0;
  const_cast<FittedText*>(this)->get_layout()->get_pixel_size(width, height);
  return width;
}

double FittedText::fullHeight() const {
  int width = 0, height = 0;
  const_cast<FittedText*>(this)->get_layout()->get_pixel_size(width, height);
  return height;
}

double FittedText::scale() const {
  const double width = fullWidth(), height = fullHeight();
  // An empty text has no width, and the divisions below need both sizes above zero.
  if (width <= 0 || height <= 0) return 1;
  // The 1.0 keeps text from growing in a large box. A text of 200 by 20 in a box of 100 by 16
  // gives 0.5 and 0.8, so 0.5 is used for both directions.
  return std::min({1.0, get_allocated_width() / width, get_allocated_height() / height});
}

// Neither size depends on the other, as the line does not wrap; the variants below can therefore
// ignore the size they are given.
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
  // The label's own layout at full size, scaled as a whole into the box.
  Glib::RefPtr<Pango::Layout> layout = get_layout();
  const double s = scale();
  const double width = fullWidth() * s, height = fullHeight() * s;
  cr->save();
  // Translated before scaling, so the offset is in the box's own pixels: text drawn 60 wide in a
  // box of 100 with xalign 0.5 starts at 20.
  cr->translate((get_allocated_width() - width) * style_.xalign, (get_allocated_height() - height) * style_.yalign);
  cr->scale(s, s);
  layout->show_in_cairo_context(cr);
  cr->restore();
  return true;
}

}  // namespace diro::ui
