/*
 * Turns a TextStyle into Pango attributes and sets them on a label or a new layout, so that shown
 * and measured text share one conversion. A field left at zero, empty or without a colour adds no
 * attribute, and the widget's own look holds there. Lengths are multiplied by textScale and by
 * PANGO_SCALE, the number of Pango units in a pixel.
 */
#include <diro/ui/styled_text.h>

#include <pango/pango.h>

#include <algorithm>
#include <cmath>

namespace diro::ui {
namespace {

Pango::Weight weightOf(int weight) { return static_cast<Pango::Weight>(std::clamp(weight, 100, 1000)); }

// Spreads 0 to 255 over Pango's 16 bits: 65535 / 255 is 257, so 255 becomes 65535 and 128 becomes
// 32896.
guint16 channel(int value) { return static_cast<guint16>(value * 257); }

}  // namespace

Pango::AttrList textStyleAttributes(const TextStyle& style, double textScale) {
  Pango::AttrList attributes;
  if (style.size > 0) {
    // Absolute, so in pixels and not points: size 14 at scale 1.5 is 21 pixels, or 21504 units.
    Pango::AttrInt size = Pango::Attribute::create_attr_size_absolute(
        static_cast<int>(std::lround(style.size * textScale * PANGO_SCALE)));
    attributes.insert(size);
  }
  if (style.weight > 0) {
    Pango::AttrInt weight = Pango::Attribute::create_attr_weight(weightOf(style.weight));
    attributes.insert(weight);
  }
  if (!style.fontFamily.empty()) {
    // Pango takes a list of families: the fallback when the first is not installed.
    const std::string families =
        style.fallbackFamily.empty() ? style.fontFamily : style.fontFamily + "," + style.fallbackFamily;
    Pango::AttrString family = Pango::Attribute::create_attr_family(families);
    attributes.insert(family);
  }
  // Tested against zero and not for being positive, since negative spacing draws letters closer.
  if (style.letterSpacing != 0) {
    Pango::AttrInt spacing = Pango::Attribute::create_attr_letter_spacing(
        static_cast<int>(std::lround(style.letterSpacing * textScale * PANGO_SCALE)));
    attributes.insert(spacing);
  }
  // Size 16 with height 1.5 at scale 1 gives lines of 24 pixels; without a size there is nothing
  // to multiply, so the height is ignored.
  if (style.height > 0 && style.size > 0) {
    // A multiple of the font size, as the theme means it (Pango's own factor multiplies the
    // font's ascent and descent, which is taller). No C++ binding yet: the C attribute, owned
    // by the list from here on.
    Pango::Attribute height(
        pango_attr_line_height_new_absolute(static_cast<int>(std::lround(style.size * style.height * textScale * PANGO_SCALE))),
        false);
    attributes.insert(height);
  }
  if (style.color) {
    const Argb colour = *style.color;
    Pango::AttrColor ink = Pango::Attribute::create_attr_foreground(channel(redOf(colour)), channel(greenOf(colour)),
                                                                    channel(blueOf(colour)));
    attributes.insert(ink);
    // Pango's foreground colour carries no alpha, so a translucent colour needs a second
    // attribute.
    if (alphaOf(colour) < 255) {
      Pango::AttrInt alpha = Pango::Attribute::create_attr_foreground_alpha(channel(alphaOf(colour)));
      attributes.insert(alpha);
    }
  }
  return attributes;
}

void applyTextStyle(Gtk::Label& label, const TextStyle& style, double textScale) {
  Pango::AttrList attributes = textStyleAttributes(style, textScale);
  label.set_attributes(attributes);
}

Glib::RefPtr<Pango::Layout> styledLayout(const Gtk::Widget& context, const std::string& text,
                                         const TextStyle& style, double textScale, double width) {
  Glib::RefPtr<Pango::Layout> layout =
      const_cast<Gtk::Widget&>(context).create_pango_layout(text);
  Pango::AttrList attributes = textStyleAttributes(style, textScale);
  layout->set_attributes(attributes);
  // Without a positive width the text breaks only at its own line breaks.
  if (width > 0) {
    layout->set_width(static_cast<int>(std::floor(width * PANGO_SCALE)));
    // Breaks inside a word only when the word is too long for a line.
    layout->set_wrap(Pango::WRAP_WORD_CHAR);
  }
  return layout;
}

// Whole pixels, from a layout made for this call and then dropped; empty text still has the height
// of one line.
double measureTextHeight(const Gtk::Widget& context, const std::string& text, const TextStyle& style,
                         double textScale, double width) {
  int w = 0, h = 0;
  styledLayout(context, text, style, textScale, width)->get_pixel_size(w, h);
  return h;
}

}  // namespace diro::ui
