/*
 * Shows one chapter as a list of verses, with a book menu and two arrows to move about. Loading
 * starts after the card is first mapped; it then fills the menu and shows the chapter. From then
 * on a chosen book or an arrow changes book_ and chapter_ and asks showSoon_ for a redraw, and a
 * palette change asks for the same. showChapter() drops any pending request and rebuilds the list
 * from those two fields.
 */
#include <diro/dashboard/dash_scripture_card.h>

#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/color.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_model.h>
#include <diro/ui/list_view.h>
#include <diro/ui/own_look.h>
#include <diro/ui/tinted_icon.h>

#include <gtkmm/modelbutton.h>
#include <gtkmm/scrolledwindow.h>

#include <algorithm>

namespace diro::dashboard {
namespace {

std::string colour(ui::Argb argb) { return "color: " + ui::cssColor(argb) + ";"; }

}  // namespace

// A null repository selects the shared one. onOpenBible may be empty; the button then does
// nothing.
DiroDashScriptureCard::DiroDashScriptureCard(std::function<void()> onOpenBible, bible::DiroBibleRepository* repository)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      onOpenBible_(std::move(onOpenBible)),
      repository_(repository ? *repository : bible::DiroBibleRepository::shared()),
      state_(content_, [this](const platform::LifetimeTicket& ticket) { return load(ticket); },
             {.key = "dash-scripture", .failureSentence = "", .fixedFailureSentence = true,
              .retryLabel = "Try opening Scripture again"}) {
  ui::setKey(*this, "dash-scripture-card");
  ui::setKey(bookButton_, "dash-scripture-book");
  bookButton_.set_tooltip_text("Choose a book");
  bookButton_.set_relief(Gtk::RELIEF_NONE);
  auto* bookContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  bookIcon_ = Gtk::make_managed<ui::TintedIcon>("accessories-dictionary-symbolic", 20, diroCommunityPaletteOrLinen(*this).action);
  arrowIcon_ = Gtk::make_managed<ui::TintedIcon>("pan-down-symbolic", 16, diroCommunityPaletteOrLinen(*this).ink);
  bookContent->pack_start(*bookIcon_, Gtk::PACK_SHRINK);
  bookContent->pack_start(bookLabel_, Gtk::PACK_SHRINK);
  bookContent->pack_start(*arrowIcon_, Gtk::PACK_SHRINK);
  bookButton_.add(*bookContent);
  bookButton_.set_popover(bookMenu_);
  ui::setKey(previous_, "dash-scripture-previous");
  previous_.set_tooltip_text("Previous chapter");
  previous_.set_image_from_icon_name("go-previous-symbolic");
  previous_.set_relief(Gtk::RELIEF_NONE);
  previous_.signal_clicked().connect([this] { step(-1); });
  ui::setKey(next_, "dash-scripture-next");
  next_.set_tooltip_text("Next chapter");
  next_.set_image_from_icon_name("go-next-symbolic");
  next_.set_relief(Gtk::RELIEF_NONE);
  next_.signal_clicked().connect([this] { step(+1); });
  auto* arrows = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  arrows->pack_start(previous_, Gtk::PACK_SHRINK);
  arrows->pack_start(next_, Gtk::PACK_SHRINK);
  header_.set_border_width(12);
  header_.pack_start(bookButton_, Gtk::PACK_SHRINK);
  header_.pack_end(*arrows, Gtk::PACK_SHRINK);
  divider_.set_size_request(-1, 1);
  content_.pack_start(header_, Gtk::PACK_SHRINK);
  content_.pack_start(divider_, Gtk::PACK_SHRINK);
  content_.pack_start(textArea_, Gtk::PACK_EXPAND_WIDGET);
  ui::setKey(openBible_, "dash-scripture-open-bible");
  openBible_.set_label("Open the Bible");
  openBible_.set_image_from_icon_name("accessories-dictionary-symbolic");
  openBible_.set_always_show_image(true);
  openBible_.set_halign(Gtk::ALIGN_CENTER);
  openBible_.get_style_context()->add_class("diro-outlined");
  openBible_.set_margin_bottom(16);
  openBible_.signal_clicked().connect([this] {
    if (onOpenBible_) onOpenBible_();
  });
  content_.pack_start(openBible_, Gtk::PACK_SHRINK);
  pack_start(state_, Gtk::PACK_EXPAND_WIDGET);
  // The colours follow the presentation above.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    DiroDashPresentation* presentation = DiroDashPresentation::maybeOf(*this);
    // Assigning the new subscription replaces the one to the presentation the card was under
    // before. With no presentation above, an empty one takes its place.
    presentation_ = presentation ? presentation->listen([this] { restyle(); }) : platform::Subscription();
    // The icons were coloured in the constructor, before the card had a place in the tree, so they
    // are coloured again now.
    restyle();
  });
  show_all();
  firstMap_ = signal_map().connect([this] {
    // A widget can be mapped many times; disconnecting at the first keeps later ones from starting
    // another load.
    firstMap_.disconnect();
    loadAfterFirstFrame_ = ui::addIdleAfterFrameCallback(*this, [this] { state_.load(); });
  });
}

// Both pending callbacks capture this, so they are cancelled before the members go.
DiroDashScriptureCard::~DiroDashScriptureCard() {
  firstMap_.disconnect();
  loadAfterFirstFrame_.cancel();
}

platform::Task<void> DiroDashScriptureCard::load(const platform::LifetimeTicket& ticket) {
  platform::Task<void> loading = repository_.load();
  co_await std::move(loading);
  // Other code can run during the wait, so the ticket is checked before any member is used again.
  ticket.check();
  // The menu comes before the chapter, because showChapter() marks the current book among the
  // menu's items.
  buildBookMenu();
  showChapter();
}

void DiroDashScriptureCard::restyle() {
  const DiroDashPalette& palette = diroCommunityPaletteOrLinen(*this);
  bookIcon_->setColour(palette.action);
  arrowIcon_->setColour(palette.ink);
  // Without loaded data there are no verses to recolour, and load() ends by showing the chapter in
  // the palette of that moment.
  if (state_.state() == ui::LoadState::data) showSoon_.ask();
}

void DiroDashScriptureCard::buildBookMenu() {
  // The list of books is built once; a repeated load finds it in place and adds no second set.
  if (bookMenu_.get_child()) return;
  auto* scroller = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->set_propagate_natural_height(true);
  // The menu grows with its content up to 420 px, then scrolls: at 48 px a row, 8 books take 384
  // and fit, while 9 would take 432.
  scroller->set_max_content_height(420);
  auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  for (const std::string& name : bible::DiroBibleRepository::books()) {
    auto* item = Gtk::make_managed<Gtk::ModelButton>();
    item->property_text() = name;
    item->property_role() = Gtk::BUTTON_ROLE_RADIO;
    item->set_size_request(200, 48);
    ui::setKey(*item, "dash-scripture-book-" + name);
    // The name is captured by value, so the handler doesn't depend on the loop's reference.
    item->signal_clicked().connect([this, name] { chooseBook(name); });
    list->pack_start(*item, Gtk::PACK_SHRINK);
  }
  scroller->add(*list);
  scroller->show_all();
  bookMenu_.add(*scroller);
}

// Starts the book at the first chapter listed, whatever its number. The book must have at least
// one chapter for front() to read.
void DiroDashScriptureCard::chooseBook(const std::string& book) {
  bookMenu_.popdown();
  const std::vector<int>& chapters = repository_.chapters(book);
  book_ = book;
  chapter_ = chapters.front();
  showSoon_.ask();
}

// Moves by position in the chapter list, not by number: with chapters 1, 2 and 5, a step of +1
// from 2 leads to 5. A step past either end, or from a chapter that isn't listed, changes nothing.
void DiroDashScriptureCard::step(int by) {
  const std::vector<int>& chapters = repository_.chapters(book_);
  auto at = std::find(chapters.begin(), chapters.end(), chapter_);
  if (at == chapters.end()) return;
  // The sum is signed, so stepping back from the first chapter gives -1 and is caught by the range
  // test below.
  const auto index = at - chapters.begin() + by;
  if (index < 0 || index >= static_cast<long>(chapters.size())) return;
  chapter_ = chapters[static_cast<std::size_t>(index)];
  showSoon_.ask();
}

void DiroDashScriptureCard::applyLook() {
  const DiroDashPalette& palette = diroCommunityPaletteOrLinen(*this);
  bookLabel_.set_text(book_ + " " + std::to_string(chapter_));
  ui::setOwnLook(bookLabel_, colour(palette.ink) + " font-weight: 600;");
  ui::setOwnLook(divider_, "background-color: " + ui::cssColor(palette.border) + ";");
}

void DiroDashScriptureCard::showChapter() {
  // This call does the work a pending request would ask for, so that request is dropped.
  showSoon_.cancel();
  const std::vector<int>& chapters = repository_.chapters(book_);
  verses_ = repository_.verses(book_, chapter_);
  applyLook();
  // Comparing with the first and last entries relies on the chapters being in ascending order.
  // With no chapters both arrows are off.
  previous_.set_sensitive(!chapters.empty() && chapters.front() < chapter_);
  next_.set_sensitive(!chapters.empty() && chapter_ < chapters.back());
  for (Gtk::Widget* child : bookMenu_.get_children()) {
    if (auto* scroller = dynamic_cast<Gtk::ScrolledWindow*>(child)) {
      // The scrolled window wraps a plain box in a viewport, so the box is two get_child() steps
      // down, not one.
      auto* list = dynamic_cast<Gtk::Box*>(static_cast<Gtk::Bin*>(scroller->get_child())->get_child());
      if (!list) continue;
      for (Gtk::Widget* item : list->get_children()) {
        auto* button = static_cast<Gtk::ModelButton*>(item);
        button->property_active() = button->property_text().get_value() == book_;
      }
    }
  }

  const DiroDashPalette& palette = diroCommunityPaletteOrLinen(*this);
  auto heading = std::make_unique<Gtk::Label>("SCRIPTURE");
  heading->set_xalign(0);
  heading->set_margin_bottom(20);
  // The accent, deepened toward the ink where the small label would not read on the panel.
  const ui::Argb accent = ui::readableOn(palette.accent, palette.scriptureSurface, 5.5, palette.ink);
  ui::setOwnLook(*heading, colour(accent) + " font-size: 11px; font-weight: 700; letter-spacing: 2px;");
  ui::setKey(*heading, "dash-scripture-heading");
  // The list was built on *rows_, so it is taken out and destroyed before the model is replaced.
  if (text_) textArea_.remove(*text_);
  text_.reset();
  // Rows are keyed by verse number.
  rows_ = std::make_unique<ui::CountListModel>(static_cast<int>(verses_.size()), [this](int i) {
    return "dash-scripture-verse-" + std::to_string(verses_.at(static_cast<std::size_t>(i)).number);
  });
  text_ = std::make_unique<ui::ListView>(
      *rows_,
      [this, palette](int i) -> std::unique_ptr<Gtk::Widget> {
        const bible::DiroBibleVerse& verse = verses_.at(static_cast<std::size_t>(i));
        auto label = std::make_unique<Gtk::Label>(std::to_string(verse.number) + "  " + verse.text);
        label->set_xalign(0);
        label->set_line_wrap(true);
        label->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
        label->set_selectable(true);
        // Making a label selectable also makes it focusable, so this must follow set_selectable()
        // to keep verses out of the Tab order.
        label->set_can_focus(false);
        label->set_margin_bottom(22);
        ui::setOwnLook(*label, colour(palette.ink) + " font-family: \"Libre Caslon Display\", serif; font-size: " +
                                   std::string(i == 0 ? "35px" : "25px") + ";");
        label->show();
        return label;
      },
      ui::ListViewOptions{.header = std::move(heading),
                          .padding = {26, 26, 26, 26},
                          .storageKey = "dash-scripture-" + book_ + "-" + std::to_string(chapter_)});
  textArea_.pack_start(*text_, Gtk::PACK_EXPAND_WIDGET);
  text_->show_all();
}

}  // namespace diro::dashboard
