#pragma once

// Live words for assistive technology: `announce(widget, words)` makes the widget's
// accessible object announce them, and a screen reader says them at once, wherever the reader
// stands (a game's playfield that describes itself anew after each move, a status that
// changed). The widget's accessible name is not touched; a live region sets its name and
// announces the same words.

#include <gtkmm/widget.h>

#include <string>

namespace diro::ui {

void announce(Gtk::Widget& widget, const std::string& words);

// A live region's new words: the widget's accessible name becomes `words`, and when they
// differ from what it said before they are announced.
void setLiveRegionName(Gtk::Widget& widget, const std::string& words);

}  // namespace diro::ui
