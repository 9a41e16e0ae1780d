/*
 * Narrows the verses by book, then by chapter, and hands the tapped verse back as the result of
 * the navigator's pop. A choice in either drop-down passes through the sound control to chooseBook
 * or chooseChapter, which store it and refill the model behind the verse list. A new book also
 * refills the chapter drop-down, and filling_ keeps that refill from being taken for the user's
 * choice. The repository is held by reference, so it must outlive the sheet.
 */
#include "verse_picker_sheet.h"

#include "lite_bible_parts.h"

#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>

#include <gtkmm/button.h>

#include <any>

namespace diro::bible::pages {

VersePickerSheet::VersePickerSheet(RememberThatVerseRepository& repository, double height)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12),
      repository_(repository),
      verses_(std::make_unique<ui::VectorListModel<RememberedVerse>>(
          [](const RememberedVerse& verse) { return "remember-picker-verse-" + verse.id(); })) {
  ui::setKey(*this, "remember-picker-sheet");
  set_border_width(16);
  set_size_request(-1, static_cast<int>(height));
  pack_start(liteLabel("Choose a Verse", "diro-title-large", 1), Gtk::PACK_SHRINK);
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* bookColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  bookColumn->pack_start(liteLabel("Book", "diro-label-medium", 1), Gtk::PACK_SHRINK);
  ui::setKey(books_, "remember-picker-book");
  for (const std::string& name : DiroBibleRepository::books()) books_.append(name, name);
  // Selected before the handler is connected below, so setting the starting book does not run
  // chooseBook.
  books_.set_active_id(book_);
  bookColumn->pack_start(books_, Gtk::PACK_SHRINK);
  row->pack_start(*bookColumn, Gtk::PACK_EXPAND_WIDGET);
  auto* chapterColumn = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  chapterColumn->pack_start(liteLabel("Chapter", "diro-label-medium", 1), Gtk::PACK_SHRINK);
  ui::setKey(chapters_, "remember-picker-chapter");
  chapterColumn->pack_start(chapters_, Gtk::PACK_SHRINK);
  chapterColumn->set_size_request(110, -1);
  row->pack_start(*chapterColumn, Gtk::PACK_SHRINK);
  pack_start(*row, Gtk::PACK_SHRINK);

  // Each choice plays the selection sound once it is taken; an empty choice is ignored.
  books_.signal_changed().connect([this] {
    if (filling_ || books_.get_active_id().empty()) return;
    sound::DiroOsSoundControls::selection<std::string>(
        *this, [this](std::optional<std::string> book) { chooseBook(*book); })(std::string(books_.get_active_id()));
  });
  chapters_.signal_changed().connect([this] {
    // Refilling the drop-down emits changed too. Without filling_ those signals would come back as
    // choices, and without the empty check std::stoi would throw on an empty id.
    if (filling_ || chapters_.get_active_id().empty()) return;
    sound::DiroOsSoundControls::selection<int>(*this, [this](std::optional<int> chapter) { chooseChapter(*chapter); })(
        std::stoi(chapters_.get_active_id()));
  });

  auto* list = Gtk::make_managed<ui::ListView>(
      *verses_,
      [this](int index) -> std::unique_ptr<Gtk::Widget> {
        const RememberedVerse verse = verses_->at(index);
        auto tile = std::make_unique<Gtk::Button>();
        tile->get_style_context()->add_class("diro-list-tile");
        tile->add(verseSummary(verse, 2));
        // The handler keeps its own copy of the verse, because the same index can mean another
        // verse once the model has been reassigned.
        tile->signal_clicked().connect([this, verse] { ui::Navigator::of(*this).pop(std::any(verse)); });
        tile->show_all();
        return tile;
      },
      ui::ListViewOptions{.rowSpacing = 4, .estimatedRowHeight = 64});
  ui::setKey(*list, "remember-picker-verses");
  list->set_vexpand(true);
  list_ = list;
  pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  fillChapters();
  show_all();
}

VersePickerSheet::~VersePickerSheet() = default;

void VersePickerSheet::fillChapters() {
  // The flag covers both the clearing and the selecting, since either can emit changed.
  filling_ = true;
  chapters_.remove_all();
  for (int chapter : repository_.chapters(book_)) chapters_.append(std::to_string(chapter), std::to_string(chapter));
  chapters_.set_active_id(std::to_string(chapter_));
  filling_ = false;
  // The verses are loaded here directly, because the chapter handler stayed silent during the
  // refill.
  verses_->assign(repository_.verses(book_, chapter_));
}

void VersePickerSheet::chooseBook(const std::string& book) {
  book_ = book;
  const std::vector<int>& chapters = repository_.chapters(book_);
  // chapter_ must be set before fillChapters, which selects it and loads its verses. A book
  // without chapters falls back to 1, and the drop-down then has no entry to select.
  chapter_ = chapters.empty() ? 1 : chapters.front();
  fillChapters();
}

void VersePickerSheet::chooseChapter(int chapter) {
  chapter_ = chapter;
  verses_->assign(repository_.verses(book_, chapter_));
}

}  // namespace diro::bible::pages
