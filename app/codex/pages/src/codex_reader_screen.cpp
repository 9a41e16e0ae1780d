/*
 * Shows one Codex entry as a book, either cut into pages that fit the paper or as one continuous
 * list, and keeps its place on the signed-in owner's bookshelf. Once the widget is in a window,
 * build makes the frame and starts two independent loads, the book and the shelf. readBook stores
 * the book and showBook builds the widgets for it; after that, chapter, reflow and size changes
 * pass through showReading or layOutPages, which work from chapter_, page_ and the layout keys.
 * Work that waits checks a lifetime ticket before touching the page again.
 */
#include <diro/codex/pages/codex_reader_screen.h>
#include <diro/ui/widget_tree.h>

#include <diro/codex/pages/codex_bookshelf_page.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/page_services/text_size.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/load_state_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/styled_text.h>
#include <diro/ui/subtree_theme.h>

#include "codex_page_look.h"
#include "codex_paper.h"

#include <gtkmm/image.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>
#include <chrono>

namespace diro::codex {
namespace {

using namespace std::chrono_literals;

constexpr ui::Argb kAwakePaper = 0xFF13211E;
constexpr ui::Argb kDreamPaper = 0xFF141B2E;
// The RGB of kCodexInk at alpha 0x33, which is 51 of 255 or one fifth opaque. Like the two papers
// above, it is the fallback handed to a community colour lookup.
constexpr ui::Argb kBorder = 0x33F2F5FF;
constexpr const char* kFilledBookmark = "user-bookmarks-symbolic";
constexpr const char* kOutlinedBookmark = "bookmark-new-symbolic";

// Without a text-size scope above the widget, type is drawn at its plain size. Page cutting and
// drawing both take their scale from here, so they agree.
double textScaleOf(const Gtk::Widget& context) {
  const page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(context);
  return size ? size->value() : 1.0;
}

// The chapter list of the "Chapters" dialog: one row per chapter, its number before its title,
// the current one marked; a row closes the dialog with its index.
class ChapterList : public Gtk::Box {
 public:
  // Row keys count from 1 while indexes count from 0: the row with index 0 has the key
  // "codex-chapter-1".
  ChapterList(const DiroCodexBook& book, std::size_t current)
      : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
        rows_(static_cast<int>(book.chapters().size()), [](int i) { return "codex-chapter-" + std::to_string(i + 1); }) {
    std::vector<std::string> titles;
    for (const DiroCodexChapter& chapter : book.chapters()) titles.push_back(chapter.title());
    // The titles are captured by value, so rows built later while scrolling don't depend on the
    // book, which a new reading may replace while the dialog is open.
    list_ = std::make_unique<ui::ListView>(
        rows_, [titles, current](int index) { return row(index, titles.at(static_cast<std::size_t>(index)), current); });
    list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
    // Allows 76 for each chapter up to 380: three chapters ask for 228, five for 380, and twelve
    // also for 380 with the rest scrolled.
    list_->set_size_request(300, static_cast<int>(std::min<std::size_t>(titles.size() * 76, 380)));
    pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
    show_all_children();
  }
  ~ChapterList() override {
    // list_ is owned by this object and not by the box, so it is taken out of the box before it is
    // deleted. It also has to go before rows_, the model it reads.
    remove(*list_);
    list_.reset();
  }

 private:
  static std::unique_ptr<Gtk::Widget> row(int index, const std::string& title, std::size_t current) {
    auto button = std::make_unique<Gtk::Button>();
    button->get_style_context()->add_class("diro-text");
    button->set_size_request(-1, 72);
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
    auto* number = Gtk::make_managed<Gtk::Label>(std::to_string(index + 1));
    ui::setOwnLook(*number, "font-feature-settings: \"tnum\"; font-weight: 600;");
    line->pack_start(*number, Gtk::PACK_SHRINK);
    auto* name = Gtk::make_managed<Gtk::Label>(title);
    name->set_xalign(0);
    name->set_line_wrap(true);
    name->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
    line->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
    if (static_cast<std::size_t>(index) == current) {
      // The current chapter, marked selected.
      button->set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
      ui::setOwnLook(*name, "font-weight: 700;");
      auto* mark = Gtk::make_managed<Gtk::Image>("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
      ui::setKey(*mark, "codex-chapter-current");
      line->pack_end(*mark, Gtk::PACK_SHRINK);
    }
    button->add(*line);
    // The unique_ptr is given away on return, so the handler keeps a plain pointer to the button
    // it is connected to.
    Gtk::Button* pressed = button.get();
    button->signal_clicked().connect(sound::DiroOsSoundControls::press(*button, [pressed, index] {
      // The route is looked up at the press, because the row is not yet inside the dialog while it
      // is being built. The value has to stay an int: chooseChapter asks for exactly that type and
      // takes anything else as no choice.
      if (ui::Route* route = ui::Route::maybeOf(*pressed)) route->close(std::any(index));
    }));
    button->show_all();
    return button;
  }

  ui::CountListModel rows_;
  std::unique_ptr<ui::ListView> list_;
};

// One item of the bookshelf menu.
Gtk::ModelButton& menuItem(Gtk::Box& menu, const std::string& key, std::function<void()> chosen) {
  auto* item = Gtk::make_managed<Gtk::ModelButton>();
  item->set_size_request(220, 48);
  ui::setKey(*item, key);
  item->signal_clicked().connect(sound::DiroOsSoundControls::press(*item, std::move(chosen)));
  menu.pack_start(*item, Gtk::PACK_SHRINK);
  // The menu box owns the item, so the reference is good only as long as the menu is; favorite_ is
  // kept this way.
  return *item;
}

}  // namespace

DiroCodexReaderScreen::DiroCodexReaderScreen(std::shared_ptr<DiroCodexLibrary> library, DiroCodexEntry entry,
                                             DiroCodexOwner owner,
                                             std::shared_ptr<accounts::DiroAuthController> accounts,
                                             DiroCodexPageDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      library_(std::move(library)),
      entry_(std::move(entry)),
      owner_(std::move(owner)),
      accounts_(std::move(accounts)),
      dependencies_(std::move(dependencies)) {
  // A null library is replaced by a default one. accounts_ and owner_ have no such fallback: build
  // and loadShelf use them without a test, so the caller has to supply both.
  if (!library_) library_ = std::make_shared<DiroCodexLibrary>();
  ui::setKey(*this, "codex-reader-screen");
  // build looks up the theme, the presentation and the text size from this widget's place in the
  // tree, so it waits until the page is in a window. The test on themed_ keeps a later anchoring
  // from building a second page.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (themed_) return;
    build();
  });
  show();
}

DiroCodexReaderScreen::~DiroCodexReaderScreen() {
  // Callbacks and running work are stopped before any widget goes, so none of them can reach a
  // half-destroyed page. On a page that was never anchored, state_ and themed_ are still null and
  // the last steps do nothing.
  areaSized_.disconnect();
  relayout_.cancel();
  accountWatch_ = {};
  textSizeWatch_ = {};
  shelfLifetime_.end();
  lifetime_.end();
  // The list of continuous reading goes before the model of its rows.
  ui::removeAndDestroyChildren(reading_);
  // state_ is owned here but packed inside themed_, so it is released before the tree around it is
  // destroyed.
  state_.reset();
  if (themed_) ui::removeAndDestroy(*this, *themed_);
}

// ---------------------------------------------------------------------------------------------
// The page around the book.

void DiroCodexReaderScreen::build() {
  // Decided once, by whether a dash presentation is found from this widget, and fixed for the life
  // of the page. showBook creates the page bar and the pieces box only when this is false.
  continuous_ = dashboard::DiroDashPresentation::maybeOf(*this) != nullptr;
  themed_ = Gtk::make_managed<ui::SubtreeTheme>();
  applyCodexSurfaceLook(*themed_, *this, entry_.collection() == kArtifactsCollection);
  auto* background = Gtk::make_managed<ui::ColoredBox>(codexPageGround(*this));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  Gtk::Button& back = dashboard::diroIconButton("go-previous-symbolic", "Back", "codex-reader-back");
  back.signal_clicked().connect(sound::DiroOsSoundControls::press(back, [this] { ui::popPageFrom(*this); }));
  auto* title = Gtk::make_managed<Gtk::Label>(entry_.displayTitle());
  ui::setKey(*title, "codex-reader-title");
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_single_line_mode(true);
  // The label shows the display title and may be cut with an ellipsis; the tooltip carries the
  // entry's full title.
  title->set_tooltip_text(entry_.title());
  // The menu arrives as a unique_ptr and is released into a managed widget, so the container that
  // takes it becomes its owner. shelfMenu_ and favorite_ remain as plain pointers into it.
  std::vector<Gtk::Widget*> actions{Gtk::manage(buildBookshelfMenu().release())};
  if (entry_.modelUri()) {
    Gtk::Button& model = dashboard::diroIconButton("object-rotate-right-symbolic", "Rotating artifact", "codex-reader-model");
    model.signal_clicked().connect(sound::DiroOsSoundControls::press(model, [this] { openModel(); }));
    actions.push_back(&model);
  }
  Gtk::Button& info = dashboard::diroIconButton("dialog-information-symbolic", "Information", "codex-reader-information");
  info.signal_clicked().connect(sound::DiroOsSoundControls::press(info, [this] { showInformation(); }));
  actions.push_back(&info);
  column->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(
                         dashboard::DiroAppBar::Options{
                             .leading = &back, .title = title, .actions = actions, .foregroundColor = codexBarInk(*this)}),
                     Gtk::PACK_SHRINK);

  state_ = std::make_unique<ui::LoadStateView>(
      reading_, [this](const platform::LifetimeTicket& ticket) { return readBook(ticket); },
      ui::LoadStateOptions{.key = "codex-reader-book",
                           .failureSentence = kLoadFailed,
                           .fixedFailureSentence = true,
                           .retryLabel = "Retry",
                           .makeLoadingIndicator = [this] {
                             return std::make_unique<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
                                 .color = dashboard::diroCommunityAction(*this, kCodexAction), .label = "Loading"});
                           }});
  Gtk::Button& retry = state_->retryButton();
  retry.get_style_context()->add_class("diro-filled");
  // The action is empty: this connection does not start a load itself.
  retry.signal_clicked().connect(sound::DiroOsSoundControls::press(retry, [] {}));
  column->pack_start(*state_, Gtk::PACK_EXPAND_WIDGET);

  background->add(*column);
  themed_->add(*background);
  pack_start(*themed_, Gtk::PACK_EXPAND_WIDGET);
  themed_->show_all();

  if (page_services::DiroTextSizeController* size = page_services::DiroTextSizeScope::maybeOf(*this)) {
    // Paged reading needs a new cut, and the changed scaledSize in the layout key lets it through:
    // 20 at scale 1 becomes 25 at scale 1.25. Continuous reading redraws its rows in the existing
    // list, since a new list would jump back to the chapter's heading.
    textSizeWatch_ = size->listen([this] {
      if (!book_ || book_->chapters().empty()) return;
      showHeader();
      if (!continuous_) return relayout_.ask();
      // Every item drawn again at the new size, where the reader is.
      if (itemRows_ && itemRows_->count() > 0) itemRows_->rowsChanged(0, itemRows_->count());
    });
  }
  state_->load();
  // The watch is in place before the first shelf is opened, so an account change during that
  // opening reaches shelfAccountChanged.
  accountWatch_ = accounts_->listen([this] { shelfAccountChanged(); });
  loadShelf();
}

// Builds the menu before any shelf is open, so it starts with the outlined icon and a disabled
// favourite item until openShelf delivers one.
std::unique_ptr<Gtk::Widget> DiroCodexReaderScreen::buildBookshelfMenu() {
  auto menu = std::make_unique<Gtk::MenuButton>();
  shelfMenu_ = menu.get();
  ui::setKey(*menu, "codex-reader-bookshelf");
  menu->set_tooltip_text("Bookshelf");
  if (auto accessible = menu->get_accessible()) accessible->set_name("Bookshelf");
  menu->get_style_context()->add_class("diro-icon");
  menu->set_relief(Gtk::RELIEF_NONE);
  // A menu button comes with an arrow as its child and can hold only one child, so the arrow goes
  // first. showShelfState expects the image itself to be that child when it swaps the icon.
  menu->remove();
  menu->add(*Gtk::make_managed<Gtk::Image>(kOutlinedBookmark, Gtk::ICON_SIZE_BUTTON));
  auto* popover = Gtk::make_managed<Gtk::Popover>(*menu);
  auto* items = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  items->set_border_width(6);
  favorite_ = &menuItem(*items, "codex-reader-favorite", [this] { bookshelfAction("favorite"); });
  menuItem(*items, "codex-reader-open-bookshelf", [this] { bookshelfAction("open"); }).property_text() = "Open bookshelf";
  items->show_all();
  popover->add(*items);
  menu->set_popover(*popover);
  // Has to follow the assignment of favorite_: showShelfState tests only shelfMenu_ and then uses
  // favorite_ directly.
  showShelfState();
  return menu;
}

void DiroCodexReaderScreen::showInformation() {
  (void)ui::showAlertDialog(
      *this,
      ui::AlertDialog{.title = entry_.title(),
                      .message = codexReaderInformation(entry_),
                      .actions = {ui::DialogAction{.label = "Close", .key = "codex-reader-information-close"}},
                      .scrollable = true},
      {.key = "codex-reader-information-dialog"});
}

// The artifact's own model; a visionary reconstruction is the catalogue's to show.
void DiroCodexReaderScreen::openModel() {
  // Does nothing without a navigator above the page or a model in the entry; the URI is
  // dereferenced below, so the test has to come first.
  ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
  if (!navigator || !entry_.modelUri()) return;
  (void)navigator->push(std::make_shared<ui::PageRoute>(
      std::make_unique<DiroCodexModelScreen>(*entry_.modelUri(), entry_.displayTitle(), dependencies_.models)));
}

// ---------------------------------------------------------------------------------------------
// The book.

platform::Task<void> DiroCodexReaderScreen::readBook(platform::LifetimeTicket ticket) {
  auto reading = library_->read(entry_);
  DiroCodexBook book = co_await std::move(reading);
  // The page may have gone while the read was waiting, so the ticket is checked before the first
  // member is written.
  ticket.check();
  book_ = std::move(book);
  // Part of the key of the continuous items. Without it, a second reading with the same reflow
  // setting would go on showing items made from the earlier book.
  ++bookRead_;
  // Keeps the reader's chapter across a new reading where it still exists: chapter_ 5 in a book
  // that now has three chapters becomes 2. The empty case is split off because 0 - 1 would wrap to
  // a huge index.
  chapter_ = std::min(chapter_, book_->chapters().empty() ? 0 : book_->chapters().size() - 1);
  // The layout key names the chapter, paper, type size and reflow but not the book, so it is
  // cleared by hand; otherwise layOutPages could find an equal key and keep the old book's pages.
  layoutKey_.reset();
  showBook();
}

// Rebuilds everything under reading_ from book_, which has to be set. The size signal is cut
// before the widgets are destroyed, and the pointers are nulled because showHeader, toggleReflow
// and showContinuous take null to mean that the part is absent.
void DiroCodexReaderScreen::showBook() {
  areaSized_.disconnect();
  ui::removeAndDestroyChildren(reading_);
  chapterTitle_ = nullptr;
  sourceLines_ = nullptr;
  area_ = nullptr;
  paper_ = nullptr;
  itemsView_ = nullptr;
  // The model is released only after the list that read it was destroyed with the other children.
  itemRows_.reset();
  // An empty book ends here with chapterTitle_ still null, so showHeader does nothing. The later
  // code may rely on at least one chapter, as it indexes chapters with at(chapter_).
  if (book_->chapters().empty()) {
    auto* empty = Gtk::make_managed<Gtk::Label>(kNoManuscript);
    ui::setKey(*empty, "codex-reader-empty");
    empty->set_line_wrap(true);
    empty->set_justify(Gtk::JUSTIFY_CENTER);
    empty->set_margin_start(24);
    empty->set_margin_end(24);
    empty->set_vexpand(true);
    ui::setOwnLook(*empty, "color: " + ui::cssColor(dashboard::diroCommunityInk(*this, kCodexInk)) + ";");
    reading_.pack_start(*empty, Gtk::PACK_EXPAND_WIDGET);
    reading_.show_all();
    return;
  }

  const ui::Argb ink = dashboard::diroCommunityInk(*this, kCodexInk);
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  header->set_margin_start(CodexPaper::kSideMargin + 4);
  header->set_margin_end(CodexPaper::kSideMargin);
  header->set_margin_top(8);
  chapterTitle_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*chapterTitle_, "codex-reader-chapter-title");
  chapterTitle_->set_xalign(0);
  chapterTitle_->set_line_wrap(true);
  chapterTitle_->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  chapterTitle_->set_lines(2);
  chapterTitle_->set_ellipsize(Pango::ELLIPSIZE_END);
  header->pack_start(*chapterTitle_, Gtk::PACK_EXPAND_WIDGET);
  // The source-lines button exists only in a community palette and outside the artifacts.
  // Elsewhere sourceLines_ stays null, and reflow_ can't be changed by the reader.
  if (dashboard::diroCommunityPalette(*this) && entry_.collection() != kArtifactsCollection) {
    sourceLines_ = Gtk::make_managed<Gtk::ToggleButton>();
    ui::setKey(*sourceLines_, "codex-reader-source-lines");
    sourceLines_->set_image_from_icon_name("format-justify-fill-symbolic", Gtk::ICON_SIZE_BUTTON);
    sourceLines_->get_style_context()->add_class("diro-icon");
    sourceLines_->set_valign(Gtk::ALIGN_CENTER);
    sourceLines_->signal_toggled().connect(sound::DiroOsSoundControls::press(*sourceLines_, [this] { toggleReflow(); }));
    header->pack_start(*sourceLines_, Gtk::PACK_SHRINK);
  }
  Gtk::Button& chapters = dashboard::diroIconButton("view-list-symbolic", "Choose chapter", "codex-reader-chapters");
  chapters.set_valign(Gtk::ALIGN_CENTER);
  chapters.signal_clicked().connect(sound::DiroOsSoundControls::press(chapters, [this] { chooseChapter(); }));
  header->pack_start(chapters, Gtk::PACK_SHRINK);
  reading_.pack_start(*header, Gtk::PACK_SHRINK);

  area_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  area_->set_vexpand(true);
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const ui::Argb border = dashboard::diroCommunityBorder(*this, kBorder);
  CodexPaperLook look{.color = dashboard::diroCommunityScriptureSurface(*this, awake ? kAwakePaper : kDreamPaper)};
  // The start line belongs to the awake appearance in either reading mode; the full border, larger
  // radius and shadow are added only for continuous reading on a tablet.
  if (awake) look.startEdge = border;
  if (continuous_ && dashboard::diroIsTablet(*this)) {
    look.radius = 22;
    look.border = border;
    look.shadow = ui::withOpacity(ink, 0.06);
  }
  paper_ = Gtk::make_managed<CodexPaper>(look);
  ui::setKey(*paper_, "codex-reader-paper");
  paper_->set_vexpand(true);
  area_->pack_start(*paper_, Gtk::PACK_EXPAND_WIDGET);
  if (!continuous_) {
    // The pieces of the page, in a frame that never asks the window for more room than it has.
    auto* frame = Gtk::make_managed<Gtk::ScrolledWindow>();
    frame->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_EXTERNAL);
    frame->set_shadow_type(Gtk::SHADOW_NONE);
    pieces_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    frame->add(*pieces_);
    paper_->setContent(*frame);

    auto* bar = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    bar->set_halign(Gtk::ALIGN_CENTER);
    bar->set_margin_bottom(8);
    previous_ = &dashboard::diroIconButton("go-previous-symbolic", "Previous reading page", "reader-page-previous");
    // The place is worked out at the press from the current chapter_ and page_, so the handler
    // stays right after every turn. No previous place means no action.
    previous_->signal_clicked().connect(sound::DiroOsSoundControls::press(*previous_, [this] {
      if (auto place = codexPreviousPlace({chapter_, page_})) turnTo(*place);
    }));
    counter_ = Gtk::make_managed<Gtk::Label>();
    ui::setKey(*counter_, "reader-page-counter");
    counter_->set_justify(Gtk::JUSTIFY_CENTER);
    ui::setOwnLook(*counter_, "font-size: 16px; font-weight: 600; font-feature-settings: \"tnum\"; color: " +
                                  ui::cssColor(ink) + ";");
    next_ = &dashboard::diroIconButton("go-next-symbolic", "Next reading page", "reader-page-next");
    next_->signal_clicked().connect(sound::DiroOsSoundControls::press(*next_, [this] {
      if (auto place = codexNextPlace({chapter_, page_}, pages_.size(), book_->chapters().size())) turnTo(*place);
    }));
    bar->pack_start(*previous_, Gtk::PACK_SHRINK);
    bar->pack_start(*counter_, Gtk::PACK_SHRINK);
    bar->pack_start(*next_, Gtk::PACK_SHRINK);
    area_->pack_start(*bar, Gtk::PACK_SHRINK);
    // The paper follows the room the page has (a turned phone, a new window size).
    areaSized_ = area_->signal_size_allocate().connect([this](Gtk::Allocation& allocation) {
      // Allocations at an unchanged size are ignored. Refilling the paper can bring another
      // allocation of the same size, which would otherwise ask for one more layout. The stored
      // size also outlives the widgets, so a rebuilt page can be cut at once.
      if (allocation.get_width() == areaWidth_ && allocation.get_height() == areaHeight_) return;
      areaWidth_ = allocation.get_width();
      areaHeight_ = allocation.get_height();
      relayout_.ask();
    });
  }
  reading_.pack_start(*area_, Gtk::PACK_EXPAND_WIDGET);
  reading_.show_all();
  // The header comes after the widgets exist, and the reading after the header, the same order
  // that choose and toggleReflow follow.
  showHeader();
  showReading();
}

// Brings the title and the source-lines button in line with chapter_, reflow_ and the text size.
// It is called after each change to one of them and does nothing while no chapter is shown.
void DiroCodexReaderScreen::showHeader() {
  if (!chapterTitle_) return;
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  chapterTitle_->set_text(book_->chapters().at(chapter_).title());
  ui::applyTextStyle(*chapterTitle_,
                     ui::TextStyle{.fontFamily = awake ? "Noto Sans" : "Libre Caslon Display",
                                   .size = 22,
                                   .weight = 700,
                                   .color = dashboard::diroCommunityInk(*this, kCodexInk)},
                     textScaleOf(*this));
  if (sourceLines_) {
    // The button is down when source lines are kept, the reverse of reflow_. Setting it can emit
    // the toggled signal again; toggleReflow then finds both sides in agreement and returns.
    sourceLines_->set_active(!reflow_);
    const char* tip = reflow_ ? "Preserve source lines (poetry or original layout)" : "Reflow prose across the page";
    sourceLines_->set_tooltip_text(tip);
    if (auto accessible = sourceLines_->get_accessible()) accessible->set_name(tip);
  }
}

// The reflow the text is laid out with: the reader's wish in reflow_ weighed with the collection,
// the reading mode and the palette. Layouts and their keys use this result, while the button shows
// reflow_ alone.
bool DiroCodexReaderScreen::effectiveReflow() const {
  return codexEffectiveReflow(reflow_, entry_.collection(), continuous_, dashboard::diroCommunityPalette(*this) != nullptr);
}

void DiroCodexReaderScreen::showReading() {
  if (continuous_) {
    showContinuous();
  } else {
    showPaged();
  }
}

// Opens a chapter at its first page. An index out of range is ignored, which also covers a
// negative int from the dialog, as its cast gives a huge number. Choosing the current chapter
// again returns to its start.
void DiroCodexReaderScreen::choose(std::size_t chapter) {
  if (!book_ || chapter >= book_->chapters().size()) return;
  chapter_ = chapter;
  page_ = 0;
  layoutKey_.reset();
  showHeader();
  showReading();
}

void DiroCodexReaderScreen::toggleReflow() {
  // Stops the echo from showHeader. With reflow_ true, a press makes the button active, the two
  // disagree, and reflow_ turns false. If showHeader later activates a fresh button while reflow_
  // is false, they already agree and nothing is laid out again.
  if (!sourceLines_ || reflow_ == !sourceLines_->get_active()) return;
  reflow_ = !sourceLines_->get_active();
  layoutKey_.reset();
  showHeader();
  showReading();
}

void DiroCodexReaderScreen::chooseChapter() {
  if (!book_) return;
  ui::RouteResult chosen = ui::showAlertDialog(
      *this,
      ui::AlertDialog{.title = "Chapters",
                      .content = std::make_unique<ChapterList>(*book_, chapter_),
                      .actions = {ui::DialogAction{.label = "Close", .key = "codex-reader-chapters-close"}}},
      {.key = "codex-reader-chapters-dialog"});
  chosen.then([this, ticket = lifetime_.ticket()](const std::any& value) {
    // The answer may come after the page has gone, so the ticket is tested before this is used.
    // Closing the dialog without choosing a row gives no int and leaves the place as it is.
    if (!ticket.holds()) return;
    if (const std::optional<int> index = ui::resultAs<int>(value)) choose(static_cast<std::size_t>(*index));
  });
}

// ---------------------------------------------------------------------------------------------
// Paged reading.

void DiroCodexReaderScreen::showPaged() {
  // Before the area has its first size, layOutPages returns without cutting anything. The two
  // calls after it then leave an empty sheet, a blank counter and both arrows disabled.
  layOutPages();
  fillPaper();
  showPageBar();
}

// Cuts the current chapter into pages for the present paper, type size and reflow, and remembers
// these in layoutKey_ so that an unchanged request costs nothing. It needs a size from the area's
// allocation and has no work in continuous reading.
void DiroCodexReaderScreen::layOutPages() {
  if (!book_ || continuous_ || !pieces_ || areaWidth_ <= 0) return;
  const double scale = textScaleOf(*this);
  const CodexLayoutKey key{.chapter = chapter_,
                           .paper = codexPaperBox(areaWidth_, areaHeight_, ui::MediaQuery::of(*this).padding.bottom),
                           .scaledSize = 20 * scale,
                           .reflow = effectiveReflow()};
  if (layoutKey_ == key) return;
  const std::vector<DiroCodexBlock>& blocks = book_->chapters().at(chapter_).blocks();
  // The measuring scale is the one block() hands to applyTextStyle. If the two differed, pages cut
  // for one size would be drawn at another and would overflow the paper or leave it part empty.
  pages_ = codexReadingPages(key.reflow ? reflowProse(blocks) : blocks, dashboard::diroCommunityInk(*this, kCodexInk),
                             [scale](double size) { return size * scale; }, key.paper.height, key.paper.width);
  layoutKey_ = key;
  // A new cut can have fewer pages: a reader at index 9 of ten pages lands on index 5 when a wider
  // window needs only six. The index is kept otherwise, so after a new cut it may show other text.
  page_ = std::min(page_, pages_.size() - 1);
  // Drawn here as well, so a layout that doesn't come through showPaged also reaches the screen.
  fillPaper();
  showPageBar();
}

// Makes labels only for the page in view and discards those of the page before. An index beyond
// the pages, as before the first cut, leaves the sheet empty.
void DiroCodexReaderScreen::fillPaper() {
  if (!pieces_) return;
  ui::removeAndDestroyChildren(*pieces_);
  if (page_ >= pages_.size()) return;
  for (const DiroCodexBlock& piece : pages_[page_]) pieces_->pack_start(*Gtk::manage(block(piece).release()), Gtk::PACK_SHRINK);
  pieces_->show_all();
}

void DiroCodexReaderScreen::showPageBar() {
  if (!counter_) return;
  const bool cut = !pages_.empty();
  counter_->set_text(cut ? codexPageCounter(page_, pages_.size()) : "");
  // The arrows ask the same functions as their press handlers, so an arrow is enabled exactly when
  // pressing it leads somewhere.
  previous_->set_sensitive(cut && codexPreviousPlace({chapter_, page_}).has_value());
  next_->set_sensitive(cut && codexNextPlace({chapter_, page_}, pages_.size(), book_->chapters().size()).has_value());
}

void DiroCodexReaderScreen::turnTo(CodexReadingPlace place) {
  // Another chapter needs its own cut, so it goes through choose, which opens it at page 0. Within
  // the chapter the existing pages are reused and only the sheet and bar are refreshed.
  if (place.chapter != chapter_) return choose(place.chapter);
  page_ = std::min(place.page, pages_.empty() ? 0 : pages_.size() - 1);
  fillPaper();
  showPageBar();
}

// Makes the label for one block, for both reading modes; the caller takes ownership. The ink and
// scale match those given to codexReadingPages.
std::unique_ptr<Gtk::Widget> DiroCodexReaderScreen::block(const DiroCodexBlock& piece) {
  const DiroCodexTextStyle reading = codexReadingStyle(piece, dashboard::diroCommunityInk(*this, kCodexInk));
  auto label = std::make_unique<Gtk::Label>(codexBlockText(piece));
  ui::applyTextStyle(*label,
                     ui::TextStyle{.fontFamily = reading.fontFamily,
                                   .size = reading.fontSize,
                                   .weight = reading.fontWeight,
                                   .height = reading.height,
                                   .letterSpacing = reading.letterSpacing,
                                   .color = reading.color,
                                   .inherit = false},
                     textScaleOf(*this));
  label->set_line_wrap(true);
  label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  label->set_xalign(0);
  label->set_selectable(true);
  // GTK mirrors a label's xalign in right-to-left direction, so the 0 set above puts such text at
  // the right edge.
  if (codexDrawsRightToLeft(piece)) label->set_direction(Gtk::TEXT_DIR_RTL);
  label->set_margin_bottom(12);
  return label;
}

// ---------------------------------------------------------------------------------------------
// Continuous reading.

void DiroCodexReaderScreen::showContinuous() {
  if (!paper_) return;
  const ContinuousKey key{bookRead_, effectiveReflow()};
  // Flattening the whole book is repeated only after a new reading or a change of effective
  // reflow; moving to another chapter reuses items_ and changes just the anchor.
  if (continuousKey_ != key) {
    items_ = codexContinuousItems(*book_, key.reflow);
    continuousKey_ = key;
  }
  // A fresh list for every chapter and reflow: it opens at the chapter's heading.
  if (itemsView_) paper_->remove();
  itemsView_ = nullptr;
  // The row at which the list opens. If the headings stand at rows 0, 4 and 10, chapter_ 1 opens
  // at row 4, with chapter 0 still reachable above it.
  const std::size_t anchor = items_.headingIndex.at(chapter_);
  // The old list has left the paper by now. Replacing the model any earlier would leave that list
  // reading a deleted one.
  itemRows_ = std::make_unique<ui::CountListModel>(static_cast<int>(items_.items.size()), [this, anchor](int index) {
    const DiroCodexContinuousItem& item = items_.items.at(static_cast<std::size_t>(index));
    // Tested first because the anchor is itself a heading and would otherwise get the ordinary
    // heading key.
    if (static_cast<std::size_t>(index) == anchor) return std::string("codex-reader-chapter-anchor");
    if (!item.block) return "codex-reader-heading-" + std::to_string(item.chapter + 1);
    return "codex-reader-piece-" + std::to_string(index);
  });
  itemsView_ = Gtk::make_managed<ui::ListView>(*itemRows_, [this](int index) { return buildItem(index); },
                                                ui::ListViewOptions{.centerIndex = static_cast<int>(anchor),
                                                                    .dropFocusOnDrag = true});
  ui::setKey(*itemsView_, "codex-reader-continuous");
  itemsView_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  paper_->setContent(*itemsView_);
  itemsView_->show_all();
}

// Builds the widget for one row of items_: a text block, or a chapter heading when the item has no
// block.
std::unique_ptr<Gtk::Widget> DiroCodexReaderScreen::buildItem(int index) {
  const DiroCodexContinuousItem& item = items_.items.at(static_cast<std::size_t>(index));
  if (item.block) return block(*item.block);
  if (item.chapter == chapter_) {
    // The current chapter's title stands in the header row.
    auto nothing = std::make_unique<Gtk::Box>();
    // The row stays, one unit high, so that row indexes still match items_ and the list keeps the
    // anchor it is centred on. chapter_ may be compared here because choose makes a new list
    // whenever it changes the chapter.
    nothing->set_size_request(-1, 1);
    return nothing;
  }
  auto heading = std::make_unique<Gtk::Label>(book_->chapters().at(item.chapter).title());
  heading->set_xalign(0);
  heading->set_line_wrap(true);
  heading->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  heading->set_margin_top(24);
  heading->set_margin_bottom(24);
  ui::applyTextStyle(*heading, ui::TextStyle{.size = 22, .weight = 700, .color = dashboard::diroCommunityInk(*this, kCodexInk)},
                     textScaleOf(*this));
  return heading;
}

// ---------------------------------------------------------------------------------------------
// The bookshelf.

bool DiroCodexReaderScreen::onShelf() const { return shelf_ && shelf_->contains(entry_); }

// Shows the icon, wording and sensitivity for the present shelf_ and busy_; code that changes
// either calls this afterwards. With no shelf the entry counts as not shelved and the item is
// disabled.
void DiroCodexReaderScreen::showShelfState() {
  if (!shelfMenu_) return;
  if (auto* icon = dynamic_cast<Gtk::Image*>(shelfMenu_->get_child())) {
    icon->set_from_icon_name(onShelf() ? kFilledBookmark : kOutlinedBookmark, Gtk::ICON_SIZE_BUTTON);
  }
  favorite_->property_text() = onShelf() ? "Remove from bookshelf" : "Add to bookshelf";
  favorite_->set_sensitive(shelf_ && !busy_);
}

void DiroCodexReaderScreen::loadShelf() {
  const std::string owner = owner_();
  // An open started for another owner is dropped.
  shelfLifetime_.nextGeneration();
  shelfLifetime_.spawn(openShelf(owner), "Opening the Codex bookshelf");
}

platform::Task<void> DiroCodexReaderScreen::openShelf(std::string owner) {
  // The ticket belongs to the generation loadShelf has just begun, so a later loadShelf makes this
  // opening stale. The owner is a by-value parameter and stays valid across the wait.
  const platform::LifetimeTicket ticket = shelfLifetime_.ticket();
  std::shared_ptr<DiroCodexBookshelf> shelf;
  try {
    auto opening = DiroCodexBookshelf::open(owner, dependencies_.bookshelf);
    shelf = co_await std::move(opening);
  } catch (const platform::GuardLost&) {
    // Passed on so that the broader handler below can't take a lost guard for a damaged shelf.
    throw;
  } catch (const std::exception&) {
    // A damaged shelf stays as it was: the favourite item stays disabled.
    co_return;
  }
  ticket.check();
  // The account can change while the shelf is opening. A shelf opened for the former owner is
  // dropped here rather than shown to the new one.
  if (owner_() != owner) co_return;
  shelf_ = std::move(shelf);
  shelfOwner_ = owner;
  showShelfState();
}

void DiroCodexReaderScreen::shelfAccountChanged() {
  // An account notice that leaves the owner the same keeps the open shelf. Otherwise the old shelf
  // is let go at once, so the item is disabled until the new owner's shelf is open.
  if (shelfOwner_ == owner_()) return;
  shelf_.reset();
  busy_ = false;
  showShelfState();
  loadShelf();
}

void DiroCodexReaderScreen::bookshelfAction(const std::string& action) {
  if (action == "open") {
    ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
    if (!navigator) return;
    ui::RouteResult closed = navigator->push(std::make_shared<ui::PageRoute>(
        std::make_unique<CodexBookshelfPage>(library_, owner_, accounts_, dependencies_)));
    closed.then([this, ticket = lifetime_.ticket()](const std::any&) {
      // The bookshelf page may have changed what is on the shelf, so it is opened again on return,
      // provided this page still exists.
      if (ticket.holds()) loadShelf();
    });
    return;
  }
  // Refuses a second save while one is running. The owner is compared as well, so a press that
  // comes before the account change has been handled can't write to the former owner's shelf.
  if (action != "favorite" || !shelf_ || busy_ || shelfOwner_ != owner_()) return;
  busy_ = true;
  showShelfState();
  // The shared pointer goes into the coroutine by value, so the shelf lives until the save ends
  // even if shelf_ is reset meanwhile.
  lifetime_.spawn(saveFavorite(shelf_), "Saving the Codex bookshelf");
}

platform::Task<void> DiroCodexReaderScreen::saveFavorite(std::shared_ptr<DiroCodexBookshelf> shelf) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  // The direction is fixed before the save and reused for the message, since asking the shelf
  // again afterwards could give the opposite answer. An entry not yet shelved gives true and ends
  // in "Added to bookshelf."
  const bool favorite = !shelf->contains(entry_);
  bool saved = false;
  try {
    auto saving = shelf->setFavorite(entry_, favorite);
    co_await std::move(saving);
    saved = true;
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
  }
  // Checked after a failed save too, because the message and the state below both need the page to
  // exist. saved is still false then, which selects the failure sentence.
  ticket.check();
  ui::showSnackBar(*this, ui::SnackBar{.message = saved ? (favorite ? "Added to bookshelf." : "Removed from bookshelf.")
                                                        : kSaveFailed,
                                       .duration = 4000ms});
  // Another account's shelf came meanwhile: its state is its own.
  if (shelf_ == shelf) busy_ = false;
  showShelfState();
}

}  // namespace diro::codex
