#pragma once

// The reader's sheets and its settings dialog: a verse's actions, the saved bookmarks in Bible
// order, and "Reading comfort".

#include <diro/bible/elvar_bible.h>
#include <diro/ui/route_result.h>

#include <gtkmm/widget.h>

#include <string>
#include <vector>

namespace diro::bible::reader {

// Completes with "bookmark", "highlight" or "note", or with nothing.
ui::RouteResult showVerseActions(const Gtk::Widget& context, const std::string& label, bool bookmarked, bool highlighted);

struct ReadingComfort {
  double fontSize;    // 16 to 32 in whole steps
  double lineHeight;  // 1.3 to 2.0 in steps of 0.1
  bool parchment;
};
// Completes with the chosen ReadingComfort on "Apply", or with nothing.
ui::RouteResult showReadingComfort(const Gtk::Widget& context, ReadingComfort current);

// The bookmarks' references by book, then chapter, then verse.
std::vector<ElvarReference> inBibleOrder(const std::vector<std::string>& keys);
// Completes with the chosen bookmark's ElvarReference, or with nothing.
ui::RouteResult showBookmarks(const Gtk::Widget& context, const ElvarBible& bible, const std::vector<std::string>& keys);

}  // namespace diro::bible::reader
