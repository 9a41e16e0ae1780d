#pragma once

// The text styles of the lesson screen: the theme's styles with the screen's own families,
// sizes and line heights, at the text size the user chose.

#include <diro/ui/theme_data.h>

#include <gtkmm/label.h>

#include <string>

namespace diro::media {

// What the rows of the screen are drawn with, read from the page when its rows are built.
struct TubeLook {
  ui::ThemeData theme;
  double textScale = 1;
  bool awake = false;   // the awake appearance
  bool tablet = false;  // the tablet layout
};

TubeLook tubeLookOf(const Gtk::Widget& page, bool tablet);

// "Libre Caslon Display" (a serif where it is missing), "Noto Sans" under the awake appearance.
ui::TextStyle tubeDisplayStyle(ui::TextStyle base, bool awake, double lineHeight);
// `base` at `size` (0: its own) with lines `lineHeight` times the size.
ui::TextStyle tubeSpacedStyle(ui::TextStyle base, double size, double lineHeight);

// A label (managed) that wraps between words, aligned to the start, in `style`.
Gtk::Label& tubeText(const std::string& text, const ui::TextStyle& style, double textScale);

}  // namespace diro::media
