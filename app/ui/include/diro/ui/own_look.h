#pragma once

// A widget's own look: CSS declarations for that one widget (not its children), outranking the
// theme's screen-wide rules. A second call replaces the first, so a look that changes with a
// state never piles providers up.
//
//   ui::setOwnLook(title, "color: " + ui::cssColor(ink) + ";");

#include <gtkmm/stylecontext.h>
#include <gtkmm/widget.h>

#include <string>

namespace diro::ui {

void setOwnLook(Gtk::Widget& widget, const std::string& declarations);
// The same for a style context of no widget's (a picture drawn with GTK's own rendering).
void setOwnLook(const Glib::RefPtr<Gtk::StyleContext>& style, const std::string& declarations);

}  // namespace diro::ui
