#pragma once

// Small builders for the columns of text a page lays out: a paragraph label and the space
// between two blocks. Both are managed (their container owns them).

#include <gtkmm/label.h>

#include <string>

namespace diro::ui {

// A label that wraps between words (inside a word that alone does not fit), aligned to the
// start, in one of the theme's text styles ("diro-title-large", "diro-body-medium", ...) when
// one is named.
Gtk::Label& wrappingLabel(const std::string& text, const char* styleClass = nullptr);

// An empty box `height` pixels high.
Gtk::Widget& verticalGap(int height);

}  // namespace diro::ui
