/*
 * Builds the buttons and text lines as managed GTK widgets: the container they are added to owns
 * them, and the returned references last no longer than the widgets.
 */
#include "vesh_page_parts.h"

#include <diro/ui/keys.h>
#include <diro/ui/own_look.h>
#include <diro/ui/theme_css.h>

#include <gtkmm/box.h>
#include <gtkmm/image.h>

namespace diro::cloud::pages {

void colour(Gtk::Widget& widget, ui::Argb ink, const std::string& more) {
  // more follows a closed declaration, so it must itself be complete CSS declarations.
  ui::setOwnLook(widget, "color: " + ui::cssColor(ink) + ";" + more);
}

Gtk::Button& labelledButton(const char* icon, const std::string& text, const std::string& key, const char* style) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  if (icon) {
    auto* glyph = Gtk::make_managed<Gtk::Image>();
    glyph->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    line->pack_start(*glyph, Gtk::PACK_SHRINK);
  }
  line->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  button->add(*line);
  if (style) button->get_style_context()->add_class(style);
  ui::setKey(*button, key);
  return *button;
}

Gtk::Label& textLine(const std::string& text, const char* style) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  // Breaks inside a word if necessary, so a long file name without spaces still wraps.
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_max_width_chars(40);
  if (style) label->get_style_context()->add_class(style);
  return *label;
}

}  // namespace diro::cloud::pages
