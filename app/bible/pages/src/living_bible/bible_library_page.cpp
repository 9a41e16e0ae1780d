/*
 * Lists the Bible's books or the verses found by a search, and closes its route with the verse
 * reference the user picks. search() starts a new generation and hands its ticket to runSearch(),
 * which drops an answer that a newer search has overtaken. The optional results_ carries the
 * state: absent means the book list, empty means nothing was found, filled means verses.
 * showRows() turns that state into rows_, and buildRow() makes a widget from the kind and index of
 * a row. Choosing a book first opens a sheet of chapter numbers.
 */
#include <diro/bible/pages/living_bible/bible_library_page.h>

#include "living_bible_look.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/grid_view.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>

#include <gtkmm/image.h>

namespace diro::bible {
namespace {

constexpr const char* kNoVerses = "No matching verses. Try a reference or another phrase.";
constexpr const char* kSearchFailed = "Search could not finish. Please try again.";

std::string bookKey(std::int64_t book) { return "bible-library-book-" + std::to_string(book); }

// The chapter numbers of one book on a grid, in a sheet three quarters of the window high.
class ChapterSheet : public Gtk::Box {
 public:
  // Both lambdas outlive the constructor, so they copy the book number and do not hold on to the
  // book.
  ChapterSheet(const ElvarBook& book, int height)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        chapters_(static_cast<int>(book.chapterCount()),
                  [number = book.bookNumber()](int i) {
                    return "bible-library-chapter-" + std::to_string(number) + "-" + std::to_string(i + 1);
                  }),
        grid_(
            chapters_,
            [this, number = book.bookNumber()](int i) {
              auto button = std::make_unique<Gtk::Button>(std::to_string(i + 1));
              button->get_style_context()->add_class("diro-outlined");
              // The same height as the grid's rowHeight below; change the two together.
              button->set_size_request(-1, 76);
              button->signal_clicked().connect([this, number, i] {
                // Picking a chapter means its first verse: index 2 closes the sheet with chapter
                // 3, verse 1. The result must be an ElvarReference, the type chapters() waits for.
                if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(ElvarReference(number, i + 1, 1));
              });
              return button;
            },
            ui::GridLayout::maxTileWidth(110, 10),
            {.rowSpacing = 10, .padding = {16, 16, 16, 16}, .rowHeight = [](int) { return 76; }}) {
    set_size_request(-1, height);
    Gtk::Label& title = living::themedLabel(book.name(), "diro-headline-small", 1);
    ui::setKey(title, "bible-library-chapters-title");
    title.set_margin_start(16);
    title.set_margin_end(16);
    title.set_margin_top(16);
    pack_start(title, Gtk::PACK_SHRINK);
    ui::setKey(grid_, "bible-library-chapters-" + std::to_string(book.bookNumber()));
    pack_start(grid_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  // Declared before grid_, which is constructed over it.
  ui::CountListModel chapters_;
  ui::GridView grid_;
};

}  // namespace

BibleLibraryPage::BibleLibraryPage(std::shared_ptr<const ElvarBible> bible, std::shared_ptr<const BibleStory> story,
                                   Search searcher)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), bible_(std::move(bible)), story_(std::move(story)), search_(std::move(searcher)) {
  // An empty searcher selects the Bible's own background search. The lambda copies bible_, as the
  // parameter bible has already been moved from.
  if (!search_) {
    // The worker keeps the Bible alive whatever becomes of the page.
    search_ = [bible = bible_](std::string query) { return bible->searchInBackground(std::move(query)); };
  }
  ui::setKey(*this, "bible-library-page");
  get_style_context()->add_class("diro-scaffold");
  pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
                 .usableWidth = dashboard::DiroAppBar::usableWidthOf(*this),
                 .title = &living::barTitle(kTitle, "bible-library-title")}),
             Gtk::PACK_SHRINK);

  auto* searchRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  searchRow->set_margin_start(16);
  searchRow->set_margin_end(16);
  searchRow->set_margin_top(12);
  searchRow->set_margin_bottom(8);
  // The field has no change handler, so typing leaves the list alone until Enter or the button
  // next to it calls search().
  field_ = Gtk::make_managed<ui::TextField>(
      query_, ui::TextFieldOptions{.key = "bible-reader-search",
                                   .label = "Reference or phrase",
                                   .hint = "Genesis 1:1 \u00B7 light",
                                   .textInputAction = ui::TextInputAction::search,
                                   .onSubmitted = [this](const std::string&) { search(); }});
  searchRow->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Button& searchButton = dashboard::diroIconButton("system-search-symbolic", "Search Bible", "bible-reader-search-button");
  searchButton.set_valign(Gtk::ALIGN_END);
  searchButton.signal_clicked().connect([this] { search(); });
  searchRow->pack_start(searchButton, Gtk::PACK_SHRINK);
  pack_start(*searchRow, Gtk::PACK_SHRINK);

  busy_ = &living::busyBar("bible-library-searching");
  pack_start(*busy_, Gtk::PACK_SHRINK);
  message_.get_style_context()->add_class("diro-field-error");
  message_.set_xalign(0);
  message_.set_line_wrap(true);
  message_.set_margin_start(16);
  message_.set_margin_end(16);
  // Keeps show_all() from showing an empty error line; setMessage() turns it on when there is
  // text.
  message_.set_no_show_all(true);
  ui::setKey(message_, "bible-library-message");
  pack_start(message_, Gtk::PACK_SHRINK);

  nothingFound_.set_text(kNoVerses);
  nothingFound_.set_line_wrap(true);
  nothingFound_.set_justify(Gtk::JUSTIFY_CENTER);
  nothingFound_.set_margin_start(24);
  nothingFound_.set_margin_end(24);
  nothingFound_.set_no_show_all(true);
  ui::setKey(nothingFound_, "bible-library-no-verses");
  pack_start(nothingFound_, Gtk::PACK_EXPAND_WIDGET);

  list_ = Gtk::make_managed<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                          ui::ListViewOptions{.rowSpacing = 4, .padding = {8, 4, 8, 24}});
  ui::setKey(*list_, "bible-library-list");
  pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Runs after show_all() to set whether the list or the "nothing found" text is visible. With
  // results_ still absent, this fills the list with the books.
  showRows();
}

BibleLibraryPage::~BibleLibraryPage() {
  // A search still running finds its generation gone when it ends.
  searches_.end();
  // Covers chapters(), which waits on a ticket of lifetime_ and not of searches_.
  lifetime_.end();
}

// The story may be null, which counts as no encounters. A complete campaign is tested first and
// wins over the count. Otherwise 50 chapters with 12 encounters read "50 chapters · 12 encounters
// available", and with none they read "Reading available".
std::string BibleLibraryPage::bookSubtitle(const ElvarBook& book, const BibleStory* story) {
  const std::string chapters = std::to_string(book.chapterCount());
  if (story && story->hasCompleteCampaign()) return chapters + " chapters \u00B7 Every chapter playable";
  const std::size_t encounters = story ? story->encounters(book.bookNumber()).size() : 0;
  if (encounters == 0) return chapters + " chapters \u00B7 Reading available";
  return chapters + " chapters \u00B7 " + std::to_string(encounters) + " encounters available";
}

void BibleLibraryPage::search() {
  std::string query(platform::diroTrimmedText(query_.text()));
  // Comes before the empty check on purpose: clearing the field must also outdate a running
  // search, or its late answer would replace the book list. The ticket is taken afterwards so that
  // it belongs to the new generation.
  searches_.nextGeneration();
  platform::LifetimeTicket ticket = searches_.ticket();
  // An empty query is the way back from results to the books. It also stops the busy bar, since
  // the search it cancels will no longer do so itself.
  if (query.empty()) {
    results_.reset();
    setSearching(false);
    setMessage(std::nullopt);
    showRows();
    return;
  }
  // The earlier rows stay on the screen while the new search runs; results_ is replaced only on
  // success.
  setSearching(true);
  setMessage(std::nullopt);
  lifetime_.spawn(runSearch(std::move(query), std::move(ticket)), "Searching the Bible");
}

// Query and ticket are taken by value because the coroutine goes on after search() has returned.
platform::Task<void> BibleLibraryPage::runSearch(std::string query, platform::LifetimeTicket ticket) {
  // A copy held by the coroutine itself, so the searcher stays alive during the wait even if the
  // page is destroyed.
  Search searcher = search_;
  std::optional<std::vector<ElvarVerse>> found;
  // An exception leaves found empty and is reported further down, after the ticket has been
  // tested. That way a failure of an outdated search shows no message.
  try {
    platform::Task<std::vector<ElvarVerse>> searching = searcher(std::move(query));
    found = co_await std::move(searching);
  } catch (const std::exception&) {
  }
  // Nothing of the page may be touched before this test. An outdated search must also leave the
  // busy bar alone, because the newer one is still using it.
  if (!ticket.holds()) co_return;  // a newer search, or the page has closed
  setSearching(false);
  // On failure results_ is not changed, so the previous books or verses remain under the error
  // message.
  if (!found) {
    setMessage(std::string(kSearchFailed));
    co_return;
  }
  results_ = std::move(*found);
  showRows();
}

void BibleLibraryPage::setSearching(bool searching) {
  searching_ = searching;
  living::setBusyBarShown(*busy_, searching);
}

// No value clears the text and hides the label, so it takes up no space.
void BibleLibraryPage::setMessage(std::optional<std::string> message) {
  message_.set_text(message.value_or(""));
  message_.set_visible(message.has_value());
}

void BibleLibraryPage::showRows() {
  std::vector<Row> rows;
  // The meaning of a row's index depends on its kind: a position in the Bible's books, a position
  // in results_, or, for the count row, the number of matches itself. Since verse rows point into
  // results_ by position, each change of results_ has to be followed by this method.
  if (!results_) {
    rows.push_back({Row::Kind::intro, 0, "bible-library-intro"});
    for (std::size_t i = 0; i < bible_->books().size(); ++i) {
      rows.push_back({Row::Kind::book, i, bookKey(bible_->books()[i].bookNumber())});
    }
  } else if (!results_->empty()) {
    rows.push_back({Row::Kind::count, results_->size(), "bible-library-count"});
    for (std::size_t i = 0; i < results_->size(); ++i) {
      rows.push_back({Row::Kind::verse, i, "bible-library-result-" + (*results_)[i].reference().key()});
    }
  }
  // True only for a search that ended without matches. The list is then hidden and rows_ becomes
  // empty; an absent results_ is not the same case.
  const bool none = results_ && results_->empty();
  nothingFound_.set_visible(none);
  list_->set_visible(!none);
  rows_.assign(std::move(rows));
  // Without this, a new set of rows could open at the place the old one had been scrolled to.
  list_->jumpToOffset(0);
}

std::unique_ptr<Gtk::Widget> BibleLibraryPage::buildRow(int index) {
  const Row& row = rows_.at(index);
  if (row.kind == Row::Kind::intro) {
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    box->set_margin_start(12);
    box->set_margin_end(12);
    box->set_margin_top(8);
    box->set_margin_bottom(8);
    box->pack_start(living::themedLabel("66 books \u00B7 complete Elvar", "diro-title-medium"), Gtk::PACK_SHRINK);
    box->pack_start(living::themedLabel("Every chapter is available offline.", "diro-body-medium"), Gtk::PACK_SHRINK);
    return box;
  }
  if (row.kind == Row::Kind::count) {
    // The search is taken to stop at kSearchLimit, so a count equal to the limit may not be the
    // full number and is shown with "or more".
    const std::string more = row.index == ElvarBible::kSearchLimit ? " or more" : "";
    Gtk::Label& label = living::themedLabel(std::to_string(row.index) + more + " matches \u00B7 Elvar", "diro-title-medium");
    auto box = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    box->set_margin_start(12);
    box->set_margin_top(8);
    box->set_margin_bottom(4);
    ui::setKey(label, "bible-library-count-text");
    box->pack_start(label, Gtk::PACK_SHRINK);
    return box;
  }
  if (row.kind == Row::Kind::book) {
    // A reference into the books of bible_, which the page keeps alive, so the click handler below
    // can hold it.
    const ElvarBook& shown = bible_->books()[row.index];
    const ui::ColorScheme& scheme = ui::Theme::of(*this).colorScheme;
    auto* badge = Gtk::make_managed<ui::DecoratedBox>(
        ui::BoxDecoration{.color = scheme.secondaryContainer, .borderRadius = 20});
    badge->set_size_request(40, 40);
    Gtk::Label& number = living::styledLabel(
        *this, std::to_string(shown.bookNumber()),
        {.size = 14, .weight = 600, .color = scheme.onSecondaryContainer}, 1);
    number.set_xalign(0.5);
    badge->add(number);
    std::unique_ptr<Gtk::Button> button =
        living::listTile(badge, shown.name(), bookSubtitle(shown, story_.get()), 0, row.key + "-subtitle");
    button->signal_clicked().connect([this, &shown] { lifetime_.spawn(chapters(shown), "Choosing a chapter"); });
    return button;
  }
  const ElvarVerse& verse = (*results_)[row.index];
  std::unique_ptr<Gtk::Button> button =
      living::listTile(nullptr, bible_->label(verse.reference()), std::string(platform::diroTrimmedText(verse.text())), 3,
                       row.key + "-text", nullptr);
  // The reference is copied into the handler, because a later search replaces results_ and the
  // verse with it.
  button->signal_clicked().connect([this, reference = verse.reference()] { close(reference); });
  return button;
}

platform::Task<void> BibleLibraryPage::chapters(const ElvarBook& book) {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const Gtk::Widget* top = get_toplevel();
  // Three quarters of the window height: 800 gives 600, and the assumed 720 gives 540.
  const int height = static_cast<int>((top ? top->get_allocated_height() : 720) * 0.75);
  ui::RouteResult chosen = ui::showModalBottomSheet(*this, std::make_unique<ChapterSheet>(book, height),
                                                    {.key = "bible-library-chapters", .isScrollControlled = true});
  std::optional<ElvarReference> reference = co_await chosen.as<ElvarReference>();
  // The wait lasts as long as the sheet is open, and the page may end before it does. A sheet
  // closed without a choice gives an empty optional, which leaves the library open.
  ticket.check();
  if (reference) close(*reference);
}

void BibleLibraryPage::close(const ElvarReference& reference) {
  if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(reference);
}

}  // namespace diro::bible
