#pragma once

// Small builders for the columns of text a page lays out: a paragraph label and the space
// between two blocks. Both are managed (their container owns them).

#include <gtkmm/label.h>

#include <string>

namespace diro::ui {

// A label that wraps between words (inside a word that alone does not fit), aligned to the
// start, in one of the theme's text styles ("diro-title-large", "diro-body-medium", ...) when
// one is named. A long run without a place to break gets some (withLineBreaks), and a text of
// more than kParagraphCharacters characters is at least kParagraphWidthChars characters wide,
// so that a long text of the user's lays out as fast as a paragraph of words does.
inline constexpr int kParagraphCharacters = 256;
inline constexpr int kParagraphWidthChars = 16;
Gtk::Label& wrappingLabel(const std::string& text, const char* styleClass = nullptr);

// An empty box `height` pixels high.
Gtk::Widget& verticalGap(int height);

}  // namespace diro::ui
