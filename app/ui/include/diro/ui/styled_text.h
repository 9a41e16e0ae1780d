#pragma once

// Text drawn and measured in a TextStyle of the theme's kind: size, weight, family, letter
// spacing, line height and colour as Pango attributes, with the text scale applied to every
// length. A label shows the text exactly as a layout measured off screen lays it out, so a page
// can size its rows from a measurement and know that the text it then shows fits.
//
//   ui::applyTextStyle(title, {.size = 20, .weight = 600, .height = 1.25, .color = ink}, scale);
//   double tall = ui::measureTextHeight(page, "Vezozoru Dari Viriv", titleStyle, scale, 240);

#include <diro/ui/theme_data.h>

#include <pangomm/attrlist.h>
#include <pangomm/layout.h>
#include <gtkmm/label.h>

#include <string>

namespace diro::ui {

// The attributes of `style` with its size and letter spacing multiplied by `textScale`; what
// the style leaves unset (0, empty, no colour) is not among them. A line height is a multiple
// of the size (so it needs one): size 20 at 1.25 gives lines of 25 pixels.
Pango::AttrList textStyleAttributes(const TextStyle& style, double textScale = 1);

// Shows `label`'s text in `style` (replacing the attributes it had).
void applyTextStyle(Gtk::Label& label, const TextStyle& style, double textScale = 1);

// A layout of `text` in `style` over the font and direction of `context` (the ambient text
// style), wrapping at word boundaries at `width` pixels (no wrapping when width <= 0).
Glib::RefPtr<Pango::Layout> styledLayout(const Gtk::Widget& context, const std::string& text,
                                         const TextStyle& style, double textScale, double width);

// The height in pixels of styledLayout(...), as a label in that style and width shows it.
double measureTextHeight(const Gtk::Widget& context, const std::string& text, const TextStyle& style,
                         double textScale, double width);

}  // namespace diro::ui
