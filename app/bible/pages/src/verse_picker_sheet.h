#pragma once

// The sheet that chooses a verse by book, chapter and verse: "Choose a Verse", the drop-downs
// "Book" (the 66 books, starting at Genesis) and "Chapter" (back to the first chapter whenever
// the book changes), and the chapter's verses; tapping one closes the sheet with it.

#include <diro/bible/verse_discovery.h>

#include <gtkmm/box.h>
#include <gtkmm/comboboxtext.h>

#include <memory>

namespace diro::ui {
class ListView;
template <class T>
class VectorListModel;
}  // namespace diro::ui

namespace diro::bible::pages {

class VersePickerSheet : public Gtk::Box {
 public:
  VersePickerSheet(RememberThatVerseRepository& repository, double height);
  ~VersePickerSheet() override;

 private:
  void chooseBook(const std::string& book);
  void chooseChapter(int chapter);
  void fillChapters();

  RememberThatVerseRepository& repository_;
  std::string book_ = "Genesis";
  int chapter_ = 1;
  Gtk::ComboBoxText books_;
  Gtk::ComboBoxText chapters_;
  bool filling_ = false;
  std::unique_ptr<ui::VectorListModel<RememberedVerse>> verses_;
  ui::ListView* list_ = nullptr;
};

}  // namespace diro::bible::pages
