/*
 * Lets the user pick a campaign chapter and closes the surrounding route with that chapter's scene
 * id. Text typed in the search field goes through queryChanged() to showBody(), which shows either
 * a travel button for a resolved reference, the matching books, or a line saying that none match.
 * A book row opens a sheet of its chapters, and the id chosen there comes back to chapters(). The
 * travel button, a submitted reference and the sheet all end in close(). The explored counts and
 * marks come from visited_, which the constructor fills from the journey.
 */
#include <diro/bible/pages/living_bible/bible_campaign_atlas_page.h>

#include "../lite_bible_parts.h"
#include "living_bible_look.h"

#include <diro/dashboard/app_bar.h>
#include <diro/platform/text_helpers.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>
#include <diro/ui/text_field.h>
#include <diro/ui/widget_tree.h>

#include <gtkmm/image.h>

namespace diro::bible {
namespace {

// The total is the fixed size of the campaign and is not added up from the books on the page.
std::string exploredLine(std::size_t visited) {
  return pages::groupedNumber(static_cast<long long>(visited)) + " / " +
         pages::groupedNumber(BibleStory::kCampaignChapters) + " chapter encounters explored";
}

// The chapters of one book, each with its encounter and a mark when it was explored, in a sheet
// four fifths of the window high.
class ChaptersSheet : public Gtk::Box {
 public:
  // The row builder keeps references to story and visited and uses them whenever the list asks for
  // a row, so both must outlive the sheet. The page passes its own story_ and visited_. The list
  // index starts at zero and chapters at one: index 2 of book 1 has the key "campaign-chapter-1-3"
  // and builds the row for chapter 3.
  ChaptersSheet(const ElvarBook& book, const BibleStory& story, const std::set<std::string>& visited, int height)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        number_(book.bookNumber()),
        chapters_(static_cast<int>(book.chapterCount()),
                  [number = book.bookNumber()](int i) {
                    return "campaign-chapter-" + std::to_string(number) + "-" + std::to_string(i + 1);
                  }),
        list_(chapters_, [this, &story, &visited](int i) { return row(story, visited, i + 1); },
              {.rowSpacing = 2, .padding = {8, 0, 8, 24}}) {
    set_size_request(-1, height);
    Gtk::Label& title = living::themedLabel(book.name(), "diro-headline-small", 1);
    ui::setKey(title, "campaign-chapters-title");
    title.set_margin_start(16);
    title.set_margin_end(16);
    title.set_margin_top(16);
    title.set_margin_bottom(8);
    pack_start(title, Gtk::PACK_SHRINK);
    ui::setKey(list_, "campaign-chapters");
    pack_start(list_, Gtk::PACK_EXPAND_WIDGET);
    show_all();
  }

 private:
  std::unique_ptr<Gtk::Widget> row(const BibleStory& story, const std::set<std::string>& visited, int chapter) {
    const std::string id = story.chapterSceneId(number_, chapter);
    // Looks up the key that chapterKey() makes, so the entries of visited have to be in the same
    // form. A missing entry just means unexplored.
    const bool explored = visited.count(chapterKey(number_, chapter)) > 0;
    const std::string key = "campaign-chapter-" + std::to_string(number_) + "-" + std::to_string(chapter);
    auto* mark = Gtk::make_managed<Gtk::Image>();
    mark->set_from_icon_name(explored ? "radio-checked-symbolic" : "radio-symbolic", Gtk::ICON_SIZE_LARGE_TOOLBAR);
    mark->set_tooltip_text(explored ? "Explored" : "Not explored yet");
    ui::setKey(*mark, key + "-mark");
    std::unique_ptr<Gtk::Button> button =
        living::listTile(mark, "Chapter " + std::to_string(chapter), story.scene(id).title, 2, key + "-subtitle");
    // The id is copied into the handler, since the local string ends with this method. It is
    // passed on as a std::string, the type chapters() asks the sheet's result for. Without a route
    // around the sheet the click does nothing.
    button->signal_clicked().connect([this, id] {
      if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(id);
    });
    return button;
  }

  // The order of these three members matters: list_ is constructed over chapters_ and its rows
  // read number_, so both must be initialised before it.
  std::int64_t number_;
  ui::CountListModel chapters_;
  ui::ListView list_;
};

}  // namespace

BibleCampaignAtlasPage::BibleCampaignAtlasPage(std::shared_ptr<const ElvarBible> bible,
                                               std::shared_ptr<const BibleStory> story, BibleJourney journey)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      bible_(std::move(bible)),
      story_(std::move(story)),
      journey_(std::move(journey)) {
  ui::setKey(*this, "campaign-atlas");
  // The visited chapters are read once here, so the page shows the progress as it was on opening.
  // The set drops duplicates, which keeps its size usable as the explored count.
  for (std::string& key : journey_.visitedChapters(*story_)) visited_.insert(std::move(key));

  page_ = Gtk::make_managed<living::ThemedPage>(living::kStoryLook, nullptr);
  page_->column().pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{
                                 .usableWidth = dashboard::DiroAppBar::usableWidthOf(*this),
                                 .title = &living::barTitle(kTitle, "campaign-title")}),
                             Gtk::PACK_SHRINK);

  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
  header->set_margin_start(18);
  header->set_margin_end(18);
  header->set_margin_top(16);
  Gtk::Label& explored = living::themedLabel(exploredLine(visited_.size()), "diro-title-medium");
  ui::setKey(explored, "campaign-explored");
  header->pack_start(explored, Gtk::PACK_SHRINK);
  header->pack_start(living::themedLabel("Every book is open to you. Choose a chapter to travel there, or follow the "
                                         "complete road in your story.",
                                         "diro-body-medium"),
                     Gtk::PACK_SHRINK);
  header->pack_start(*Gtk::make_managed<ui::TextField>(
                         search_, ui::TextFieldOptions{.key = "campaign-search",
                                                       .label = "Find a book or chapter",
                                                       .hint = "Genesis \u00B7 Daniel 14",
                                                       .textInputAction = ui::TextInputAction::go,
                                                       .onChanged = [this](const std::string& text) { queryChanged(text); },
                                                       .onSubmitted = [this](const std::string&) { submitted(); }}),
                     Gtk::PACK_SHRINK);
  content->pack_start(*header, Gtk::PACK_SHRINK);

  body_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  reference_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  reference_->set_margin_start(18);
  reference_->set_margin_end(18);
  reference_->set_margin_top(12);
  // Keeps the constructor's show_all() from revealing the still empty box. showBody() alone
  // decides when it appears.
  reference_->set_no_show_all(true);
  body_->pack_start(*reference_, Gtk::PACK_SHRINK);
  // books_ holds pointers into the Bible's own list of books. They stay valid because the page
  // shares ownership of the Bible through bible_.
  auto* list = Gtk::make_managed<ui::ListView>(
      books_, [this](int i) { return bookRow(*books_.at(i)); }, ui::ListViewOptions{.rowSpacing = 2, .padding = {8, 4, 8, 24}});
  ui::setKey(*list, "campaign-books");
  bookList_ = list;
  body_->pack_start(*list, Gtk::PACK_EXPAND_WIDGET);
  Gtk::Label& none = living::themedLabel("No matching book. Try a Bible book name or a valid reference.", "diro-body-large");
  none.set_justify(Gtk::JUSTIFY_CENTER);
  none.set_xalign(0.5);
  none.set_margin_start(24);
  none.set_margin_end(24);
  // Like the reference box, this label is left out of show_all() and is switched on by showBody().
  none.set_no_show_all(true);
  ui::setKey(none, "campaign-no-book");
  noBook_ = &none;
  body_->pack_start(none, Gtk::PACK_EXPAND_WIDGET);
  content->pack_start(*body_, Gtk::PACK_EXPAND_WIDGET);

  page_->column().pack_start(*Gtk::make_managed<living::LivingBibleTabletBody>(std::move(content)),
                             Gtk::PACK_EXPAND_WIDGET);
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  show_all();
  // Comes last because showBody() needs reference_, bookList_ and noBook_ to be set, and because
  // show_all() has just shown the list whatever the query calls for.
  showBody();
}

BibleCampaignAtlasPage::~BibleCampaignAtlasPage() { lifetime_.end(); }

std::string BibleCampaignAtlasPage::bookProgress(const ElvarBook& book) const {
  // The colon ends the number, so book 1 does not count the chapters of book 10. With "1:1", "1:2"
  // and "10:3" visited, the prefix "1:" finds 2.
  const std::string prefix = std::to_string(book.bookNumber()) + ":";
  std::size_t explored = 0;
  for (const std::string& key : visited_) {
    if (key.starts_with(prefix)) ++explored;
  }
  return std::to_string(explored) + " / " + std::to_string(book.chapterCount()) + " chapters explored";
}

void BibleCampaignAtlasPage::queryChanged(const std::string& text) {
  // The trimmed text is kept because submitted() and showBody() both resolve query_ and do not
  // read the field again.
  query_ = std::string(platform::diroTrimmedText(text));
  showBody();
}

void BibleCampaignAtlasPage::submitted() {
  // Text that is no valid reference is ignored on submit, even when it matches books in the list.
  if (std::optional<ElvarReference> reference = bible_->resolveReference(query_)) travel(*reference);
}

void BibleCampaignAtlasPage::showBody() {
  // Runs on each change of the text, so the previous title and button have to go first or they
  // would pile up.
  ui::removeAndDestroyChildren(*reference_);
  // A valid reference takes precedence over book names: the list is emptied and hidden, and the
  // method returns before any names are compared.
  if (std::optional<ElvarReference> reference = bible_->resolveReference(query_)) {
    const BibleScene& scene = story_->scene(story_->chapterSceneId(reference->bookNumber(), reference->chapterNumber()));
    Gtk::Label& title = living::themedLabel(scene.title, "diro-headline-small");
    ui::setKey(title, "campaign-reference-title");
    reference_->pack_start(title, Gtk::PACK_SHRINK);
    // Book numbers start at one and the vector at zero, so book 27 is read at index 26. This
    // relies on the books being stored in number order; at() throws if the index is out of range.
    const ElvarBook& book = bible_->books().at(static_cast<std::size_t>(reference->bookNumber() - 1));
    Gtk::Button& go = living::labelledButton("Travel to " + book.name() + " " + std::to_string(reference->chapterNumber()),
                                             "diro-filled", "campaign-travel");
    go.set_halign(Gtk::ALIGN_START);
    // The reference is copied into the handler, because the optional it comes from ends with this
    // call.
    go.signal_clicked().connect([this, at = *reference] { travel(at); });
    reference_->pack_start(go, Gtk::PACK_SHRINK);
    // show_all() on the box itself would do nothing, as the box is marked no_show_all, so its
    // children are shown one by one before the box.
    for (Gtk::Widget* child : reference_->get_children()) child->show_all();
    reference_->show();
    books_.assign({});
    bookList_->hide();
    noBook_->hide();
    return;
  }
  reference_->hide();
  const std::string query = platform::diroLowerCased(query_);
  std::vector<const ElvarBook*> matching;
  // The loop variable must stay a reference, since its address is stored in the model. An empty
  // query is found at position 0 of any name, so it matches the whole list.
  for (const ElvarBook& book : bible_->books()) {
    if (platform::diroLowerCased(book.name()).find(query) != std::string::npos) matching.push_back(&book);
  }
  // Read before the vector is moved into the model, after which its contents can no longer be
  // relied on.
  const bool none = matching.empty();
  books_.assign(std::move(matching));
  bookList_->set_visible(!none);
  noBook_->set_visible(none);
}

// The click handler keeps a reference to the book, which is sound because bookRow() is given
// elements of the Bible the page holds.
std::unique_ptr<Gtk::Widget> BibleCampaignAtlasPage::bookRow(const ElvarBook& book) {
  const std::string key = "campaign-book-" + std::to_string(book.bookNumber());
  Gtk::Label& number = living::themedLabel(std::to_string(book.bookNumber()), "diro-title-medium", 1);
  number.set_size_request(32, -1);
  number.set_xalign(0.5);
  std::unique_ptr<Gtk::Button> button = living::listTile(&number, book.name(), bookProgress(book), 1, key + "-subtitle");
  button->signal_clicked().connect([this, &book] { lifetime_.spawn(chapters(book), "Opening a book's chapters"); });
  return button;
}

platform::Task<void> BibleCampaignAtlasPage::chapters(const ElvarBook& book) {
  // Taken before the sheet opens, so the check after the wait covers the whole time the user
  // spends choosing.
  platform::LifetimeTicket ticket = lifetime_.ticket();
  const Gtk::Widget* top = get_toplevel();
  // Four fifths of the window, rounded down: 900 gives 720. With no toplevel widget, 720 is
  // assumed and the sheet gets 576.
  const int height = static_cast<int>((top ? top->get_allocated_height() : 720) * 0.8);
  ui::RouteResult chosen = ui::showModalBottomSheet(
      *this, std::make_unique<ChaptersSheet>(book, *story_, visited_, height),
      {.key = "campaign-chapters-sheet", .isScrollControlled = true});
  // Empty when the sheet ends without a chapter being picked; the atlas then stays open.
  std::optional<std::string> sceneId = co_await chosen.as<std::string>();
  // The page may have closed while the sheet was up, so this comes before close() touches it.
  ticket.check();
  if (sceneId) close(*sceneId);
}

void BibleCampaignAtlasPage::travel(const ElvarReference& reference) {
  close(story_->chapterSceneId(reference.bookNumber(), reference.chapterNumber()));
}

void BibleCampaignAtlasPage::close(const std::string& sceneId) {
  // The scene id becomes the result of the atlas's own route. Outside a route the call has no
  // effect.
  if (ui::Route* route = ui::Route::maybeOf(*this)) route->close(sceneId);
}

}  // namespace diro::bible
