// What the Divizivir page shows: its bar, its navigation, and the Reader, Study and Saved
// views.

#include "dizododav_page_views.h"

#include "verse_card.h"

#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/platform/text_helpers.h>
#include <diro/study/pages/dizododav_logo.h>
#include <diro/ui/keys.h>
#include <diro/ui/max_size_box.h>
#include <diro/ui/media_query.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>
#include <gtkmm/spinner.h>

#include <glibmm/main.h>

namespace diro::study::pages {

namespace {

// Indexed by the numeric value of View, so the order here, in that enum and in the navigation's
// destinations must agree. The names serve as stack child names and, after "nav-", as button keys.
const char* const kViewNames[] = {"reader", "study", "saved"};

// Returns a managed box that the caller must place in a container. The child takes its natural
// size in the middle of whatever space the box receives.
Gtk::Widget& centred(Gtk::Widget& child) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  child.set_valign(Gtk::ALIGN_CENTER);
  child.set_halign(Gtk::ALIGN_CENTER);
  box->pack_start(child, Gtk::PACK_EXPAND_WIDGET);
  return *box;
}

Gtk::Spinner& spinner(const std::string& key) {
  auto* made = Gtk::make_managed<Gtk::Spinner>();
  ui::setKey(*made, key);
  made->set_size_request(32, 32);
  made->start();
  return *made;
}

}  // namespace

// Both conditions are needed: with a community palette a width of 759 gives the narrow layout and
// 760 the tablet one, while without a palette even 1200 stays narrow.
bool DizododavPage::tablet() const {
  return dashboard::diroCommunityPalette(*this) != nullptr && ui::MediaQuery::of(*this).width >= 760;
}

void DizododavPage::buildBar() {
  // The old bar goes later: a press on its refresh control builds the bar again.
  for (Gtk::Widget* old : barSlot_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(old));
  std::optional<ui::Argb> foreground;
  if (dashboard::diroCommunityPalette(*this)) {
    // A colour value of 0 counts as unset, so the logo then receives no foreground and is left to
    // its own default.
    if (const ui::Argb ink = ui::Theme::of(*this).appBar.foreground; ink != 0) foreground = ink;
  }
  auto* logo = Gtk::make_managed<DizododavLogo>(foreground);
  dashboard::DiroAppBar::Options bar;
  bar.title = logo;
  Gtk::Widget* action = nullptr;
  // The spinner replaces the button during a refresh, so the bar offers no second start; refresh()
  // calls here again after changing the flag.
  if (refreshing_) {
    Gtk::Spinner& busy = spinner("dizododav-refreshing");
    busy.set_tooltip_text("Refresh study library");
    action = &busy;
  } else {
    Gtk::Button& add = dashboard::diroIconButton("list-add-symbolic", "Refresh study library", "dizododav-refresh");
    add.signal_clicked().connect([this] { lifetime_.spawn(refresh(), "Refreshing the study library"); });
    action = &add;
  }
  bar.actions = {action};
  auto* made = Gtk::make_managed<dashboard::DiroAppBar>(bar);
  barSlot_.pack_start(*made, Gtk::PACK_SHRINK);
  barSlot_.show_all();
}

void DizododavPage::buildNavigation() {
  // Later, as the bar: a press on one of its tabs builds it again.
  for (Gtk::Widget* old : navSlot_.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(old));
  auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL);
  bar->set_homogeneous(true);
  bar->get_style_context()->add_class("diro-segmented");
  ui::setKey(*bar, "dizododav-navigation");
  const std::pair<const char*, const char*> destinations[] = {
      {"Reader", "accessories-dictionary-symbolic"}, {"Study", "find-location-symbolic"}, {"Saved", "user-bookmarks-symbolic"}};
  for (int i = 0; i < 3; ++i) {
    auto* button = Gtk::make_managed<Gtk::ToggleButton>();
    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(destinations[i].second, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    column->pack_start(*image, Gtk::PACK_SHRINK);
    column->pack_start(*Gtk::make_managed<Gtk::Label>(destinations[i].first), Gtk::PACK_SHRINK);
    button->add(*column);
    ui::setKey(*button, std::string("nav-") + kViewNames[i]);
    // Pressing the tab that is already active switches it off and still arrives here; select()
    // then runs rebuild(), which switches it back on.
    button->signal_toggled().connect([this, i] {
      if (selecting_) return;
      select(static_cast<View>(i));
    });
    // Overwrites the pointer to the old button, which lingers until its delayed destruction, so
    // rebuild() addresses the new one. No tab is active after this method; the callers follow it
    // with a rebuild() that marks the current view.
    destinations_[static_cast<std::size_t>(i)] = button;
    bar->pack_start(*button, Gtk::PACK_EXPAND_WIDGET);
  }
  // Reads the stored tablet_, not tablet(), so the flag must be up to date before this method is
  // called.
  if (tablet_) {
    auto* box = Gtk::make_managed<ui::MaxSizeBox>(560, std::nullopt);
    box->set_halign(Gtk::ALIGN_CENTER);
    auto* surface = Gtk::make_managed<dashboard::DiroDashSurface>(
        dashboard::DiroDashSurface::Options{.borderRadius = dashboard::CornerRadii::all(24), .frost = false});
    surface->add(*bar);
    box->add(*surface);
    navSlot_.pack_start(*box, Gtk::PACK_SHRINK);
  } else {
    navSlot_.pack_start(*bar, Gtk::PACK_SHRINK);
  }
  navSlot_.show_all();
}

void DizododavPage::applyLook() {
  const bool tablet = this->tablet();
  // Both the flag and the chrome must already agree with the measured layout; otherwise everything
  // below is brought into line. This makes repeated calls cheap when nothing has changed.
  if (tablet == tablet_ && chrome_->tablet() == tablet) return;
  tablet_ = tablet;
  chrome_->setTablet(tablet);
  buildNavigation();
  rebuild();
}

// Brings the visible state into line with the members and may be called at any time after
// construction has set up the views. The widgets for the states are created on the first call and
// reused afterwards.
void DizododavPage::rebuild() {
  if (states_.get_children().empty()) {
    states_.add(centred(spinner("dizododav-loading")), "loading");
    auto* failed = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
    failed->pack_start(ui::wrappingLabel("Divizivir could not open its library."), Gtk::PACK_SHRINK);
    Gtk::Button& retry = parts::button("Try again", "dizododav-retry", "diro-filled");
    retry.signal_clicked().connect([this] { lifetime_.spawn(load(), "Loading the study library"); });
    failed->pack_start(retry, Gtk::PACK_SHRINK);
    states_.add(centred(*failed), "failed");
    states_.add(views_->views, "ready");
    // Gtk::Stack switches only to a child that is itself shown, so the children are shown before
    // one is chosen by name.
    states_.show_all();
  }
  // Loading takes precedence over failure, so a retry shows the spinner at once.
  states_.set_visible_child(loading_ ? "loading" : failed_ ? "failed" : "ready");
  views_->views.set_visible_child(kViewNames[static_cast<int>(view_)]);
  // set_active() emits toggled for every button whose state changes. With the view at index 1 the
  // buttons become off, on, off, and without the flag those changes would be taken for presses and
  // call select().
  selecting_ = true;
  for (int i = 0; i < 3; ++i) {
    if (Gtk::ToggleButton* button = destinations_[static_cast<std::size_t>(i)]) {
      button->set_active(static_cast<int>(view_) == i);
    }
  }
  selecting_ = false;
  // Builds the reader once a repository exists but leaves an existing one alone, so redrawing
  // other parts does not replace the open chapter. showChapter() calls buildReader() directly when
  // the chapter does change.
  if (repository_ && !views_->verses) buildReader();
  if (views_->library) {
    // Without a repository the rows stay empty, and passing them on clears the list.
    std::vector<parts::RowList::Row> rows;
    if (repository_) {
      for (const StudyModule& module : repository_->modules()) {
        const StudyModuleManifest manifest = module.manifest();
        // The manifest is captured by value, because the row may be built after this loop's local
        // copy has gone.
        rows.push_back({"module-" + manifest.id(), [manifest] {
                          auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
                          row->get_style_context()->add_class("diro-list-tile");
                          row->pack_start(ui::wrappingLabel(manifest.title(), "diro-list-tile-title"), Gtk::PACK_SHRINK);
                          row->pack_start(ui::wrappingLabel(manifest.attribution() + "\n" + manifest.license(),
                                                       "diro-list-tile-subtitle"),
                                          Gtk::PACK_SHRINK);
                          row->show_all();
                          return row;
                        }});
      }
    }
    views_->library->setRows(std::move(rows));
  }
  refreshSaved();
}

// Rebuilds the whole reader for book_ and chapter_. The first part empties it and the rest fills
// it again, so a call without a repository leaves it attached but blank.
void DizododavPage::buildReader() {
  Views& v = *views_;
  // Attached to the stack only once; later calls find a parent and just replace the contents.
  if (!v.reader.get_parent()) {
    v.reader.set_border_width(12);
    v.views.add(v.reader, "reader");
  }
  // The lists and steps rows are the views' own and only taken out of the reader. The old steps
  // go at the next turn: a press on one of them is what shows the new chapter.
  ui::removeAndDestroyChildren(v.reader);
  ui::removeAndDestroyChildren(v.readerLists);
  for (Gtk::Widget* old : v.readerSteps.get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(old));
  // The list's view has already been taken out of the reader, so its owner can go now. Until a new
  // one is made, the null pointer tells rebuild() that the reader still needs building.
  v.verses.reset();
  if (!repository_) return;
  const bible::ElvarBible& bible = repository_->bible();

  v.reader.pack_start(ui::wrappingLabel("Elvar · Sealed edition", "diro-label-large"), Gtk::PACK_SHRINK);
  std::vector<std::pair<std::string, std::string>> books;
  // Stays at 1 if book_ matches none of the books, so the chapter list always has an entry and
  // Next is disabled at chapter 1.
  std::int64_t chapters = 1;
  for (const bible::ElvarBook& book : bible.books()) {
    books.emplace_back(std::to_string(book.bookNumber()), book.name());
    if (book.bookNumber() == book_) chapters = book.chapterCount();
  }
  std::vector<std::pair<std::string, std::string>> chapterItems;
  for (std::int64_t chapter = 1; chapter <= chapters; ++chapter) {
    chapterItems.emplace_back(std::to_string(chapter), std::to_string(chapter));
  }
  Gtk::ComboBoxText& bookList = parts::dropDown("reader-book-list", books, std::to_string(book_), [this](const std::string& id) {
    const std::int64_t book = std::stoll(id);
    pendingChapter_.disconnect();
    // Showing the chapter destroys this very list, so it waits until the signal has finished.
    // Disconnecting first means that of several quick choices the last one counts, and returning
    // false makes the idle callback run once.
    pendingChapter_ = Glib::signal_idle().connect([this, book] {
      showChapter(book, 1);
      return false;
    });
  });
  Gtk::ComboBoxText& chapterList =
      parts::dropDown("reader-chapter-list", chapterItems, std::to_string(chapter_), [this](const std::string& id) {
        const std::int64_t chapter = std::stoll(id);
        pendingChapter_.disconnect();
        pendingChapter_ = Glib::signal_idle().connect([this, chapter] {
          // book_ is read when the callback runs, which is still the book these chapters belong
          // to: choosing a chapter cancels a book change that was waiting.
          showChapter(book_, chapter);
          return false;
        });
      });
  v.readerLists.pack_start(bookList, Gtk::PACK_EXPAND_WIDGET);
  v.readerLists.pack_start(chapterList, Gtk::PACK_SHRINK);
  bookList.set_hexpand(true);
  v.reader.pack_start(v.readerLists, Gtk::PACK_SHRINK);
  v.reader.pack_start(ui::wrappingLabel("Tap a word or verse to study.", "diro-body-small"), Gtk::PACK_SHRINK);

  // If the chapter cannot be read the list stays empty, but the pickers and step buttons are still
  // added below, so the reader can move elsewhere.
  std::vector<bible::ElvarVerse> verses;
  try {
    verses = bible.chapter(book_, chapter_);
  } catch (const std::exception&) {
  }
  v.verses = std::make_unique<parts::RowList>(nullptr, ui::ListPadding{0, 0, 0, 8});
  ui::setKey(v.verses->view(), "chapter-" + std::to_string(book_) + "-" + std::to_string(chapter_));
  std::vector<parts::RowList::Row> rows;
  for (const bible::ElvarVerse& verse : verses) {
    // The verse is copied into the row because the local vector ends with this method. saved_ is
    // looked up when the row is built, not now, which is why rebuildRows() is enough to update the
    // marks after a save or removal.
    rows.push_back({"verse-" + verse.reference().key(), [this, verse] {
                      const std::optional<DizododavSavedPassage> saved =
                          saved_ ? saved_->passage(verse.reference().key()) : std::nullopt;
                      return std::make_unique<VerseCard>(VerseCard::Options{
                          .verse = verse,
                          .label = repository_->bible().label(verse.reference()),
                          .saved = saved.has_value(),
                          .highlighted = saved && saved->highlighted(),
                          .study =
                              [this, verse](std::optional<std::string> word) {
                                // A tapped word becomes the query; without one the verse's label
                                // does. The verse goes along in both cases, so the study knows
                                // where it was opened.
                                openStudy(word ? *word : repository_->bible().label(verse.reference()), verse);
                              },
                          .save = [this, verse] { lifetime_.spawn(savePassage(verse), "Saving a passage"); }});
                    }});
  }
  v.verses->setRows(std::move(rows));
  v.reader.pack_start(v.verses->view(), Gtk::PACK_EXPAND_WIDGET);

  Gtk::Button& previous = parts::button("Previous", "reader-previous", "diro-text", "go-previous-symbolic");
  // These limits keep showChapter() within the book. In a book of 21 chapters, chapter 1 enables
  // just Next, chapter 21 just Previous, and the ones between enable both.
  previous.set_sensitive(chapter_ > 1);
  // Runs directly rather than from an idle callback, since the old step buttons are kept until the
  // next turn. chapter_ is read at the press.
  previous.signal_clicked().connect([this] { showChapter(book_, chapter_ - 1); });
  Gtk::Button& next = parts::button("Next", "reader-next", "diro-text", "go-next-symbolic");
  next.set_sensitive(chapter_ < chapters);
  next.signal_clicked().connect([this] { showChapter(book_, chapter_ + 1); });
  v.readerSteps.pack_start(previous, Gtk::PACK_SHRINK);
  v.readerSteps.pack_end(next, Gtk::PACK_SHRINK);
  v.reader.pack_start(v.readerSteps, Gtk::PACK_SHRINK);
  v.reader.show_all();
}

// Builds the fixed top of the Study view once. It becomes the header of the library list, whose
// rows rebuild() replaces beneath it, so typed text survives a reload.
void DizododavPage::buildStudy() {
  Views& v = *views_;
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  header->pack_start(ui::wrappingLabel("Find your next passage", "diro-headline-small"), Gtk::PACK_SHRINK);
  header->pack_start(ui::wrappingLabel("Search a word, name, subject or Elvar reference. The same study tools are "
                                  "available from the reader."),
                     Gtk::PACK_SHRINK);
  // The field edits studyQuery_, which the Study button reads as well, so pressing Enter and
  // pressing the button send the same text. Neither passes a verse, unlike a study opened from the
  // reader.
  v.studyField = std::make_unique<ui::TextField>(
      studyQuery_, ui::TextFieldOptions{.key = "study-query",
                                        .label = "Word or passage",
                                        .hint = "Love · Moses · John 3:16",
                                        .maxLength = 500,
                                        .textInputAction = ui::TextInputAction::search,
                                        .onChanged = [this](const std::string&) {
                                          if (services_.interaction) services_.interaction();
                                        },
                                        .onSubmitted = [this](const std::string& text) { openStudy(text, std::nullopt); }});
  header->pack_start(*v.studyField, Gtk::PACK_SHRINK);
  Gtk::Button& study = parts::button("Study", "study-search", "diro-filled", "find-location-symbolic");
  study.signal_clicked().connect([this] { openStudy(studyQuery_.text(), std::nullopt); });
  header->pack_start(study, Gtk::PACK_SHRINK);
  header->pack_start(ui::wrappingLabel("The sealed Bible and historical study resources. No generated API studies.",
                                  "diro-body-small"),
                     Gtk::PACK_SHRINK);
  header->pack_start(ui::wrappingLabel("Your library", "diro-title-medium"), Gtk::PACK_SHRINK);
  // This tile is fixed text in the header rather than a row from the repository, so it is present
  // before any module has been loaded.
  auto* elvar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  elvar->get_style_context()->add_class("diro-list-tile");
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  texts->pack_start(ui::wrappingLabel("Elvar", "diro-list-tile-title"), Gtk::PACK_SHRINK);
  texts->pack_start(ui::wrappingLabel("Exact sealed edition · built in", "diro-list-tile-subtitle"), Gtk::PACK_SHRINK);
  elvar->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  auto* verified = Gtk::make_managed<Gtk::Image>();
  verified->set_from_icon_name("emblem-ok-symbolic", Gtk::ICON_SIZE_BUTTON);
  elvar->pack_end(*verified, Gtk::PACK_SHRINK);
  header->pack_start(*elvar, Gtk::PACK_SHRINK);
  v.library = std::make_unique<parts::RowList>(std::move(header), ui::ListPadding{16, 12, 16, 24}, 4);
  v.views.add(v.library->view(), "study");
}

void DizododavPage::buildSaved() {
  Views& v = *views_;
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  header->pack_start(ui::wrappingLabel("Your saved material", "diro-headline-small"), Gtk::PACK_SHRINK);
  v.privacy.set_xalign(0);
  v.privacy.set_line_wrap(true);
  ui::setKey(v.privacy, "saved-privacy");
  header->pack_start(v.privacy, Gtk::PACK_SHRINK);
  v.savedField = std::make_unique<ui::TextField>(
      savedQueryField_, ui::TextFieldOptions{.key = "saved-query",
                                             .label = "Search saved material",
                                             .onChanged = [this](const std::string& text) {
                                               // The text is kept a second time in savedQuery_,
                                               // which is what refreshSaved() reads;
                                               // accountChanged() therefore clears both.
                                               savedQuery_ = text;
                                               refreshSaved();
                                             }});
  header->pack_start(*v.savedField, Gtk::PACK_SHRINK);
  const char* const chips[] = {"All", "Passages"};
  // The loop index is stored as savedFilter_, 0 for everything and 1 for passages, and
  // refreshSaved() finds the chips by their position. Adding or reordering chips must keep the two
  // in step.
  for (int i = 0; i < 2; ++i) {
    auto* chip = Gtk::make_managed<Gtk::ToggleButton>(chips[i]);
    chip->get_style_context()->add_class("diro-chip");
    ui::setKey(*chip, i == 0 ? "saved-filter-all" : "saved-filter-passages");
    chip->signal_toggled().connect([this, i] {
      if (selecting_) return;
      savedFilter_ = i;
      refreshSaved();
    });
    v.savedChips.pack_start(*chip, Gtk::PACK_SHRINK);
  }
  header->pack_start(v.savedChips, Gtk::PACK_SHRINK);
  v.savedList = std::make_unique<parts::RowList>(std::move(header), ui::ListPadding{16, 12, 16, 24});
  // The child names here are the ones refreshSaved() chooses between.
  v.saved.add(centred(spinner("saved-opening")), "opening");
  v.savedError.set_line_wrap(true);
  ui::setKey(v.savedError, "saved-error");
  v.saved.add(centred(v.savedError), "failed");
  v.saved.add(v.savedList->view(), "list");
  v.views.add(v.saved, "saved");
}

// Shows one of three states: the opening spinner, the error text, or the list rebuilt from the
// archive. The list gets new rows on every call, so callers need not say what changed.
void DizododavPage::refreshSaved() {
  Views& v = *views_;
  // rebuild() ends here as well, so the method has to tolerate being called before buildSaved()
  // has made the list.
  if (!v.savedList) return;
  if (!saved_) {
    if (savedError_) v.savedError.set_text(*savedError_);
    v.saved.set_visible_child(savedError_ ? "failed" : "opening");
    return;
  }
  v.saved.set_visible_child("list");
  const std::string owner = services_.ownerIdProvider ? services_.ownerIdProvider() : std::string();
  // An owner id that is empty or just spaces counts as signed out.
  v.privacy.set_text(platform::diroTrimmedText(owner).empty() ? "Private to this device’s signed-out profile."
                                                             : "Private to the current account on this device.");
  selecting_ = true;
  int index = 0;
  for (Gtk::Widget* chip : v.savedChips.get_children()) {
    // Sets the chips from savedFilter_ under the same flag as the tabs. Pressing the active chip
    // switches it off, stores the same filter and comes back here, which switches it on again.
    if (auto* toggle = dynamic_cast<Gtk::ToggleButton*>(chip)) toggle->set_active(index == savedFilter_);
    ++index;
  }
  selecting_ = false;

  // Trimmed and lower-cased before matching, so " Love " searches for "love", and a query of
  // spaces alone lists all passages.
  const std::string query = platform::diroLowerCased(platform::diroTrimmedText(savedQuery_));
  const DizododavSavedSearch& search = saved_->search();
  const std::vector<DizododavSavedPassage> passages =
      query.empty() ? saved_->passages() : search.passagesMatching(query);
  // Studies are counted only to decide on the no-match message and get no rows here. Under the
  // Passages filter the count is forced to 0, so matching studies cannot hide that message.
  const std::size_t studies = savedFilter_ == 0 ? search.studiesMatching(query).size() : 0;
  std::vector<parts::RowList::Row> rows;
  // Captures rows by reference because it is called right here, while the row it adds copies the
  // text, since that may be built later.
  auto message = [&rows](const std::string& key, const std::string& text) {
    rows.push_back({key, [text] {
                      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
                      box->pack_start(ui::wrappingLabel(text), Gtk::PACK_SHRINK);
                      box->show_all();
                      return box;
                    }});
  };
  // With the query "grace", no passages and two matching studies, All shows no message while
  // Passages does. Choosing Passages with an empty query also gives the message when there are
  // none.
  if ((!query.empty() || savedFilter_ == 1) && passages.empty() && studies == 0) {
    message("saved-no-match", "No saved material matches this search.");
  }
  // Tests the whole archive, not the filtered result, so an empty archive searched for a word
  // shows both messages.
  if (saved_->passages().empty() && saved_->studies().empty()) {
    message("saved-empty", "Save a passage, highlight, idea note or generated study to return to it here.");
  }
  if (!passages.empty()) {
    // The count is copied now, because the row can be built after the local vector has gone; it is
    // the number of passages that match, not of all those saved.
    rows.push_back({"saved-title", [count = passages.size()] {
                      auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
                      Gtk::Label& title = ui::wrappingLabel("Saved passages · " + std::to_string(count), "diro-title-large");
                      ui::setKey(title, "saved-count");
                      box->pack_start(title, Gtk::PACK_SHRINK);
                      box->show_all();
                      return box;
                    }});
  }
  for (const DizododavSavedPassage& passage : passages) {
    // The passage is copied into the row and again into the revisit handler, so neither depends on
    // the archive's own entry staying in place.
    rows.push_back({"saved-" + passage.reference(), [this, passage] {
                      auto card = std::make_unique<parts::Card>();
                      Gtk::Box& body = card->body();
                      auto* top = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
                      top->pack_start(ui::wrappingLabel(passage.label(), "diro-title-medium"), Gtk::PACK_EXPAND_WIDGET);
                      if (passage.highlighted()) {
                        auto* mark = Gtk::make_managed<Gtk::Image>();
                        mark->set_from_icon_name("format-text-underline-symbolic", Gtk::ICON_SIZE_BUTTON);
                        ui::setKey(*mark, "saved-highlighted-" + passage.reference());
                        top->pack_start(*mark, Gtk::PACK_SHRINK);
                      }
                      Gtk::Button& remove = dashboard::diroIconButton("user-trash-symbolic", "Remove saved passage",
                                                                      "saved-remove-" + passage.reference());
                      // The handler keeps its own copy of the reference, and removePassage() takes
                      // it by value, because a successful removal rebuilds the list and with it
                      // this button.
                      remove.signal_clicked().connect([this, reference = passage.reference()] {
                        lifetime_.spawn(removePassage(reference), "Removing a saved passage");
                      });
                      top->pack_end(remove, Gtk::PACK_SHRINK);
                      body.pack_start(*top, Gtk::PACK_SHRINK);
                      Gtk::Label& text = ui::wrappingLabel(passage.text(), "diro-body-medium");
                      text.set_selectable(true);
                      body.pack_start(text, Gtk::PACK_SHRINK);
                      if (!passage.note().empty()) {
                        Gtk::Label& heading = ui::wrappingLabel("Idea / note", "diro-label-medium");
                        heading.set_line_wrap(false);
                        body.pack_start(heading, Gtk::PACK_SHRINK);
                        body.pack_start(ui::wrappingLabel(passage.note(), "diro-body-small"), Gtk::PACK_SHRINK);
                      }
                      Gtk::Button& revisit = parts::button("Revisit study", "saved-revisit-" + passage.reference(), "diro-text");
                      // The explicit this-> is required: the local button named revisit hides the
                      // method.
                      revisit.signal_clicked().connect([this, passage] { this->revisit(passage); });
                      body.pack_start(revisit, Gtk::PACK_SHRINK);
                      card->show_all();
                      return card;
                    }});
  }
  // Replaces the rows but leaves the header alone, so the search field stays in place while typing
  // filters the list.
  v.savedList->setRows(std::move(rows));
}

}  // namespace diro::study::pages
