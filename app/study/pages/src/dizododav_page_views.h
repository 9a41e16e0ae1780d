#pragma once

// The widgets of the page's three views, kept between rebuilds so that fields keep their text
// and focus and lists their place.

#include "study_parts.h"

#include <diro/study/pages/dizododav_page.h>
#include <diro/ui/text_field.h>

#include <gtkmm/box.h>
#include <gtkmm/label.h>
#include <gtkmm/stack.h>

#include <memory>

namespace diro::study::pages {

struct DizododavPage::Views {
  Gtk::Stack views;

  // Reader: the book and chapter lists, the chapter's verse cards, Previous and Next.
  Gtk::Box reader{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Box readerLists{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Box readerChapter{Gtk::ORIENTATION_VERTICAL};
  std::unique_ptr<parts::RowList> verses;
  Gtk::Box readerSteps{Gtk::ORIENTATION_HORIZONTAL};

  // Study: the search and the library.
  std::unique_ptr<ui::TextField> studyField;
  std::unique_ptr<parts::RowList> library;

  // Saved: opening, the failure, or the passages.
  Gtk::Stack saved;
  Gtk::Label savedError;
  Gtk::Label privacy;
  Gtk::Box savedChips{Gtk::ORIENTATION_HORIZONTAL, 8};
  std::unique_ptr<ui::TextField> savedField;
  std::unique_ptr<parts::RowList> savedList;
};

}  // namespace diro::study::pages
