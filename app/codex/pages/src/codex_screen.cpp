/*
 * Shows the codex catalogue as a GTK screen with collection chips, a search field, and works in a
 * card list on phones or a book grid on tablets. The widget tree is built once the screen is
 * anchored in a window, and built again when the width crosses between the two forms, while the
 * entries, query and load flags live in the screen and outlast each tree. A load raises a
 * generation number, fetches in a coroutine, and writes its result back only if that number is
 * still current. Collection 0 asks the library for search results page by page; the others fetch a
 * whole catalogue once and filter it in memory. After a state change, rebuild() decides which
 * parts are visible.
 */
#include <diro/codex/pages/codex_screen.h>
#include <diro/ui/widget_tree.h>

#include <diro/codex/codex_settings.h>
#include <diro/codex/pages/codex_bookshelf_page.h>
#include <diro/codex/pages/codex_reader_screen.h>
#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/codex/codex_catalog.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_presentation.h>
#include <diro/page_services/appearance.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/text_field.h>
#include <diro/ui/theme_host.h>
#include <diro/ui/wrap.h>
#include <diro/platform/text_helpers.h>

#include "codex_page_look.h"

#include <gtkmm/image.h>

#include <cstdio>

namespace diro::codex {

// lastQuery_ starts as the default query, so a paged or appended load has a query to repeat even
// before a search has succeeded. Nothing is built here: the form, colours and appearance are
// looked up from the widget's surroundings, which exist only after anchoring.
DiroCodexScreen::DiroCodexScreen(DiroCodexOwner owner, std::shared_ptr<accounts::DiroAuthController> accounts,
                                 DiroCodexScreenDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      owner_(std::move(owner)),
      accounts_(std::move(accounts)),
      dependencies_(std::move(dependencies)),
      lastQuery_(DiroCodexSettings::defaultQuery()) {
  ui::setKey(*this, "codex-screen");
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    // Anchoring can happen more than once, for instance when the screen is taken out of a window
    // and put back. The tree and its entries are kept then, so only the first time builds and
    // loads.
    if (themed_) return;
    build();
    load();
  });
  // The phone and the tablet form follow the screen's width (a window that comes up or turns).
  resized_ = signal_size_allocate().connect([this](Gtk::Allocation&) {
    // This runs during layout of the very tree that changeForm() takes apart, so the handler only
    // asks for the change. Most allocations leave the form as it was and stop at the comparison.
    if (themed_ && dashboard::diroIsTablet(*this) != tablet_) changeForm_.ask();
  });
  show();
}

DiroCodexScreen::~DiroCodexScreen() {
  // The signal connections go first, because taking the tree down below can still move the scroll
  // position or the allocation, and those handlers read members of this screen.
  resized_.disconnect();
  for (sigc::connection& watch : scrollWatch_) watch.disconnect();
  // Every pending load is dropped.
  ++generation_;
  lifetime_.end();
  if (themed_) ui::removeAndDestroy(*this, *themed_);
}

// Near the end of the results (400 pixels), inside a presentation, the search loads more.
void DiroCodexScreen::followScroll(Gtk::ScrolledWindow& scroll) {
  // The handler keeps a plain pointer to the adjustment. A RefPtr held by a slot on the
  // adjustment's own signal would keep the adjustment alive in a circle.
  Glib::RefPtr<Gtk::Adjustment> adjustment = scroll.get_vadjustment();
  auto* raw = adjustment.get();
  auto nearEnd = [this, raw] {
    // Scrolling emits many changes, so each guard matters: loading_ stops a second request while
    // one is running, and appendFailed_ leaves the next attempt to the Retry button instead of
    // repeating a failed request at every movement. Only collection 0 has further pages to ask
    // for.
    if (collection_ != 0 || loading_ || appendFailed_ || !hasMore_ || !dashboard::DiroDashPresentation::maybeOf(*this)) {
      return;
    }
    // With an upper end of 2000 and a visible height of 600, a position of 1100 leaves 300 pixels
    // and loads more; a position of 1000 leaves exactly 400 and does not.
    if (raw->get_upper() - (raw->get_value() + raw->get_page_size()) < 400) load(std::nullopt, true);
  };
  scrollWatch_.push_back(adjustment->signal_value_changed().connect(nearEnd));
}

// Swaps the phone and tablet trees without a new fetch. shown_, query_, collection_ and the load
// flags stay untouched, and the new widgets are filled from them. The form is compared again here
// because the width may have changed back since the request.
void DiroCodexScreen::changeForm() {
  if (!themed_ || dashboard::diroIsTablet(*this) == tablet_) return;
  for (sigc::connection& watch : scrollWatch_) watch.disconnect();
  scrollWatch_.clear();
  // The tree is managed, so removing it from its container also destroys it. Every member that
  // pointed into it is stale from here on.
  remove(*themed_);
  themed_ = nullptr;
  // build() appends to chips_, so old pointers left here would shift the index that rebuild()
  // uses. field_ must be null or placeField() would try to destroy a field that is already gone.
  // list_, heading_ and grid_ are each set by one form only, and their null value tells the other
  // methods which form is up.
  chips_.clear();
  field_ = nullptr;
  list_ = nullptr;
  heading_ = nullptr;
  grid_ = nullptr;
  build();
  // build() makes the tablet grid with no entries, so they are handed over again once the grid
  // exists. A copy of shown_ is passed, since showEntries() takes its argument by value and then
  // replaces shown_ with it.
  showEntries(shown_);
  rebuild();
}

// Uses the library given in the dependencies, or makes one on first need and stores it there. Code
// that passes dependencies_.library on to another page must call this first, or the pointer may
// still be null.
DiroCodexLibrary& DiroCodexScreen::library() {
  if (!dependencies_.library) dependencies_.library = std::make_shared<DiroCodexLibrary>();
  return *dependencies_.library;
}

// ---------------------------------------------------------------------------------------------
// What the screen shows.

void DiroCodexScreen::build() {
  // Builds either form from the same parts: the chips, search row and state widgets are made once,
  // then placed in the body on a phone or in the heading and grid header on a tablet. It leaves
  // the visible state to the closing rebuild().
  themed_ = Gtk::make_managed<ui::SubtreeTheme>();
  applyCodexSurfaceLook(*themed_, *this, collection_ >= 2);
  auto* background = Gtk::make_managed<ui::ColoredBox>(codexPageGround(*this));
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);

  auto* title = Gtk::make_managed<Gtk::Label>("Codex");
  title->set_xalign(0);
  Gtk::Button& shelf = dashboard::diroIconButton("user-bookmarks-symbolic", "Bookshelf", "codex-bookshelf");
  shelf.signal_clicked().connect(sound::DiroOsSoundControls::press(shelf, [this] { openBookshelf(); }));
  Gtk::Button& info = dashboard::diroIconButton("dialog-information-symbolic", "Information", "codex-information");
  info.signal_clicked().connect(sound::DiroOsSoundControls::press(info, [this] { showInformation(); }));
  column->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(
                         dashboard::DiroAppBar::Options{
                             .title = title, .actions = {&shelf, &info}, .foregroundColor = codexBarInk(*this)}),
                     Gtk::PACK_SHRINK);

  auto* body = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  body->set_border_width(16);
  auto* chips = Gtk::make_managed<ui::Wrap>(ui::WrapOptions{.spacing = 8, .runSpacing = 8});
  for (int index = 0; index < kCodexCollectionCount; ++index) {
    auto* chip = Gtk::make_managed<Gtk::Button>(codexCollection(index).name);
    chip->get_style_context()->add_class("diro-chip");
    chip->set_always_show_image(true);
    ui::setKey(*chip, "codex-collection-" + std::to_string(index));
    chip->signal_clicked().connect(sound::DiroOsSoundControls::press(*chip, [this, index] { selectCollection(index); }));
    chips->add(*chip);
    chips_.push_back(chip);
  }
  // Must be set before placeField(), which picks the label and icon by it. The allocation handler
  // later compares the current width against this stored value.
  tablet_ = dashboard::diroIsTablet(*this);
  if (!tablet_) body->pack_start(*chips, Gtk::PACK_SHRINK);

  searchRow_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* searchRow = searchRow_;
  placeField();
  Gtk::Button& search = dashboard::diroIconButton("system-search-symbolic", "Search", "codex-search-button");
  search.signal_clicked().connect(sound::DiroOsSoundControls::press(search, [this] { submit(); }));
  searchRow->pack_start(search, Gtk::PACK_SHRINK);
  if (!tablet_) body->pack_start(*searchRow, Gtk::PACK_SHRINK);

  // Holds the three states of an empty screen: loading, failed and nothing found. On a phone the
  // card list joins them in the same box, which is why rebuild() treats this box differently per
  // form.
  results_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* loader = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .color = dashboard::diroCommunityAction(*this, kCodexAction)});
  loader->set_vexpand(true);
  ui::setKey(*loader, "codex-catalog-loading");
  loader_ = loader;
  results_->pack_start(*loader, Gtk::PACK_EXPAND_WIDGET);

  failure_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  failure_->set_valign(Gtk::ALIGN_CENTER);
  failure_->set_vexpand(true);
  auto* failureText = Gtk::make_managed<Gtk::Label>(kLoadFailed);
  ui::setKey(*failureText, "codex-catalog-error");
  failureText->set_line_wrap(true);
  failure_->pack_start(*failureText, Gtk::PACK_SHRINK);
  auto* retry = Gtk::make_managed<Gtk::Button>("Retry");
  ui::setKey(*retry, "codex-catalog-retry");
  retry->set_halign(Gtk::ALIGN_CENTER);
  retry->get_style_context()->add_class("diro-filled");
  retry->signal_clicked().connect(sound::DiroOsSoundControls::press(*retry, [this] { load(); }));
  failure_->pack_start(*retry, Gtk::PACK_SHRINK);
  results_->pack_start(*failure_, Gtk::PACK_EXPAND_WIDGET);

  empty_ = Gtk::make_managed<Gtk::Label>("No matching works.");
  ui::setKey(*empty_, "codex-catalog-empty");
  empty_->set_vexpand(true);
  results_->pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);

  pageBar_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  pageBar_->set_halign(Gtk::ALIGN_CENTER);
  // More of the library's search, inside a presentation: the emblem while it loads, Retry after
  // it failed.
  footer_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  footer_->set_halign(Gtk::ALIGN_CENTER);
  footer_->set_margin_top(8);
  moreLoader_ = Gtk::make_managed<dashboard::DiroAlephLoader>(dashboard::DiroAlephLoader::Options{
      .size = 32, .color = dashboard::diroCommunityAction(*this, kCodexAction)});
  ui::setKey(*moreLoader_, "codex-catalog-loading-more");
  footer_->pack_start(*moreLoader_, Gtk::PACK_SHRINK);
  moreRetry_ = Gtk::make_managed<Gtk::Button>("Retry loading more works");
  ui::setKey(*moreRetry_, "codex-catalog-retry-more");
  moreRetry_->get_style_context()->add_class("diro-text");
  moreRetry_->signal_clicked().connect(sound::DiroOsSoundControls::press(*moreRetry_, [this] { load(std::nullopt, true); }));
  footer_->pack_start(*moreRetry_, Gtk::PACK_SHRINK);
  if (tablet_) {
    // The tablet catalogue: the heading panel over the book grid on the dashboard backdrop;
    // the heading and the states of a load scroll with the cards.
    const double width = ui::MediaQuery::of(*this).width;
    // This box is not managed, since its ownership moves into the grid options below. The heading
    // and results_ inside it are managed and live as long as it does.
    auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    heading_ = Gtk::make_managed<CodexTabletHeading>(dashboard::diroCommunityPaletteOrLinen(*this),
                                                      "The preserved library", codexCollection(collection_).description,
                                                      *searchRow, std::vector<Gtk::Widget*>{chips}, 0);
    header->pack_start(*heading_, Gtk::PACK_SHRINK);
    // Gives the loader, error and empty text some height inside the scrolling header, where there
    // is no leftover space to expand into. rebuild() hides the whole box once there are cards, so
    // the height leaves no gap above them.
    results_->set_size_request(-1, 240);
    header->pack_start(*results_, Gtk::PACK_SHRINK);
    header->show_all();
    grid_ = Gtk::make_managed<CodexTabletBookGrid>(
        std::vector<DiroCodexEntry>{}, CodexTabletGridActions{.open = [this](const DiroCodexEntry& entry) { openEntry(entry); }},
        CodexTabletGridOptions{.label = std::string(codexCollection(collection_).name),
                               .artifactView = collection_ == 3,
                               .screenWidth = width,
                               .textScale = codexTextScale(*this),
                               .header = std::move(header)});
    ui::setKey(grid_->grid(), "codex-catalog-scroll");
    grid_->grid().set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
    auto* backdrop = Gtk::make_managed<dashboard::DiroDashBackdrop>();
    auto* scrolled = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
    scrolled->pack_start(*grid_, Gtk::PACK_EXPAND_WIDGET);
    footer_->set_margin_bottom(16);
    scrolled->pack_start(*footer_, Gtk::PACK_SHRINK);
    backdrop->add(*scrolled);
    followScroll(grid_->grid());
    column->pack_start(*backdrop, Gtk::PACK_EXPAND_WIDGET);
  } else {
    // The list takes its rows from cards_ and asks buildCard() for a row by index, so cards_ and
    // shown_ must stay in step; showEntries() is where both are set.
    list_ = Gtk::make_managed<ui::ListView>(cards_, [this](int index) { return buildCard(index); },
                                           ui::ListViewOptions{.rowSpacing = 10, .dropFocusOnDrag = true});
    ui::setKey(*list_, "codex-catalog-scroll");
    list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
    list_->set_vexpand(true);
    results_->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
    body->pack_start(*results_, Gtk::PACK_EXPAND_WIDGET);
    body->pack_start(*footer_, Gtk::PACK_SHRINK);
    body->pack_start(*pageBar_, Gtk::PACK_SHRINK);
    followScroll(*list_);
    column->pack_start(*body, Gtk::PACK_EXPAND_WIDGET);
  }
  background->add(*column);
  themed_->add(*background);
  pack_start(*themed_, Gtk::PACK_EXPAND_WIDGET);
  themed_->show_all();
  // The flag is set only after show_all() has run, because show_all() skips a flagged widget
  // together with its children: set earlier, the error text and its button would stay hidden
  // inside a visible box. From now on a show_all() from further up cannot reveal a part that
  // rebuild() has hidden. list_ is null in the tablet form.
  for (Gtk::Widget* part :
       std::initializer_list<Gtk::Widget*>{loader_, failure_, empty_, list_, pageBar_, footer_, moreLoader_, moreRetry_}) {
    if (part) part->set_no_show_all(true);
  }
  rebuild();
}

// The field names what the collection holds (in the awake wording on a phone); a new label is a
// new field over the same text. The tablet's field leads with a search icon.
void DiroCodexScreen::placeField() {
  // The awake wording is kept to the phone form, so a tablet shows the plain labels in either
  // appearance. Collections 0 and 1 speak of works, 2 and 3 of artifacts.
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this) && !tablet_;
  const bool artifacts = collection_ >= 2;
  const char* label = awake ? (artifacts ? "Find an artifact" : "Find a work")
                            : (artifacts ? "Artifact" : "Title, author, or subject");
  // The text belongs to query_, not to the field, so what was typed survives the replacement.
  // After a form change field_ is null and there is nothing to destroy.
  if (field_) ui::removeAndDestroy(*searchRow_, *field_);
  field_ = Gtk::make_managed<ui::TextField>(query_, ui::TextFieldOptions{.key = "codex-search",
                                                                          .label = label,
                                                                          .textInputAction = ui::TextInputAction::search,
                                                                          .onSubmitted = [this](const std::string&) { submit(); },
                                                                          .unfocusOnTapOutside = true});
  if (tablet_) field_->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  searchRow_->pack_start(*field_, Gtk::PACK_EXPAND_WIDGET);
  // On a later call the search button is already in the row, and pack_start() would put the new
  // field behind it; moving it to position 0 keeps the field in front.
  searchRow_->reorder_child(*field_, 0);
  field_->show_all();
}

std::unique_ptr<Gtk::Widget> DiroCodexScreen::buildCard(int index) {
  // A copy, because the click handler keeps the entry and may run after shown_ has been replaced
  // by another load. An index outside shown_ throws here.
  const DiroCodexEntry entry = shown_.at(static_cast<std::size_t>(index));
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  const ui::Argb ink = dashboard::diroCommunityInk(*this, kCodexInk);
  auto card = std::make_unique<Gtk::Button>();
  // The card carries the same key as its row in cards_, so it can be found by the entry it shows.
  ui::setKey(*card, cards_.keyAt(index));
  card->get_style_context()->add_class("diro-outlined");
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  row->set_border_width(12);
  if (awake) row->pack_start(*Gtk::make_managed<Gtk::Image>("accessories-dictionary-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* title = Gtk::make_managed<Gtk::Label>(entry.displayTitle());
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_lines(2);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  ui::setOwnLook(*title, "font-weight: 600; color: " + ui::cssColor(ink) + ";");
  words->pack_start(*title, Gtk::PACK_SHRINK);
  if (!entry.authors().empty()) {
    auto* authors = Gtk::make_managed<Gtk::Label>(codexJoined(entry.authors(), " \u00B7 "));
    authors->set_xalign(0);
    authors->set_line_wrap(true);
    words->pack_start(*authors, Gtk::PACK_SHRINK);
  }
  if (!entry.description().empty()) {
    auto* description = Gtk::make_managed<Gtk::Label>(entry.description());
    description->set_xalign(0);
    description->set_line_wrap(true);
    description->set_lines(3);
    description->set_ellipsize(Pango::ELLIPSIZE_END);
    words->pack_start(*description, Gtk::PACK_SHRINK);
  }
  row->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  row->pack_end(*Gtk::make_managed<Gtk::Image>("go-next-symbolic", Gtk::ICON_SIZE_BUTTON), Gtk::PACK_SHRINK);
  card->add(*row);
  card->signal_clicked().connect(sound::DiroOsSoundControls::press(*card, [this, entry] { openEntry(entry); }));
  card->show_all();
  return card;
}

// Brings the visible widgets in line with the state fields and fetches nothing, so it may be
// called after any change. It does nothing while there is no tree.
void DiroCodexScreen::rebuild() {
  if (!themed_) return;
  // The selected chip: a check mark always in the awake appearance, otherwise as the theme says.
  const bool awake = page_services::DiroAppearanceScope::isAwake(*this);
  for (int index = 0; index < kCodexCollectionCount; ++index) {
    Gtk::Button& chip = *chips_[static_cast<std::size_t>(index)];
    const bool checkMark = awake || ui::Theme::of(chip).chip.showCheckmark;
    if (index == collection_) {
      // The second argument keeps the button's other state flags, such as hover or focus, while
      // the checked flag is added.
      chip.set_state_flags(Gtk::STATE_FLAG_CHECKED, false);
    } else {
      chip.unset_state_flags(Gtk::STATE_FLAG_CHECKED);
    }
    if (index == collection_ && checkMark) {
      // rebuild() runs several times per load, so a mark that is already in place is kept rather
      // than made anew.
      if (chip.get_image()) continue;
      auto* mark = Gtk::make_managed<Gtk::Image>("object-select-symbolic", Gtk::ICON_SIZE_BUTTON);
      ui::setKey(*mark, "codex-collection-check");
      chip.set_image(*mark);
    } else if (chip.get_image()) {
      // The C function is used because gtkmm's set_image() takes a reference and so cannot be
      // given "no image".
      gtk_button_set_image(chip.gobj(), nullptr);
    }
  }
  const bool nothing = shown_.empty();
  // At most one of these three shows, and only while there are no entries. During a reload that
  // keeps its entries, the cards stay and the loader is hidden.
  loader_->set_visible(loading_ && nothing);
  failure_->set_visible(!loading_ && error_.has_value() && !appendFailed_ && nothing);
  empty_->set_visible(!loading_ && !error_ && nothing);
  if (list_) list_->set_visible(!nothing);
  // On a phone this box also contains the list, so it has to stay visible. On a tablet it holds
  // only the empty-screen states and gives way to the cards.
  results_->set_visible(!tablet_ || nothing);
  if (heading_) heading_->setSubtitle(codexCollection(collection_).description);
  // The footer belongs to growing results, so it needs collection 0, a presentation and at least
  // one entry. It then shows the small loader, or the Retry button if the last append failed; with
  // neither it is hidden.
  const bool more = collection_ == 0 && dashboard::DiroDashPresentation::maybeOf(*this) && !nothing &&
                    (loading_ || appendFailed_);
  footer_->set_visible(more);
  moreLoader_->set_visible(more && !appendFailed_);
  moreRetry_->set_visible(more && appendFailed_);
  showPageBar();
}

void DiroCodexScreen::showPageBar() {
  // The old bar goes later: a press on one of its pages loads, and the load shows the bar again.
  for (Gtk::Widget* child : pageBar_->get_children()) ui::destroyLater(std::unique_ptr<Gtk::Widget>(child));
  // Page numbers and loading by scroll exclude each other: the bar appears only outside a
  // presentation, where followScroll() does not load. A total of 0, which selectCollection() also
  // sets, hides it.
  const bool shown =
      !tablet_ && collection_ == 0 && !dashboard::DiroDashPresentation::maybeOf(*this) && totalMatches_ > 0;
  pageBar_->set_visible(shown);
  if (!shown) return;
  const CodexCatalogPageBar bar = codexCatalogPageBar(pageIndex_, totalMatches_, loading_);
  Gtk::Button& previous = dashboard::diroIconButton("go-previous-symbolic", "Previous five pages", "catalog-previous");
  previous.set_sensitive(bar.previousEnabled);
  // The start of the shown group is captured by value, as bar is gone when the press comes. With a
  // start of 5, this loads page index 0 and the next button loads index 10, whose labels read 1
  // and 11.
  previous.signal_clicked().connect(sound::DiroOsSoundControls::press(previous, [this, start = bar.start] { load(start - 5); }));
  pageBar_->pack_start(previous, Gtk::PACK_SHRINK);
  for (int page : bar.pages) {
    auto* number = Gtk::make_managed<Gtk::Button>(std::to_string(page + 1));
    number->get_style_context()->add_class("diro-text");
    ui::setKey(*number, "catalog-page-" + std::to_string(page + 1));
    if (auto* label = dynamic_cast<Gtk::Label*>(number->get_child())) {
      ui::setOwnLook(*label, std::string("font-size: 22px; font-feature-settings: \"tnum\"; font-weight: ") +
                                 (page == pageIndex_ ? "700;" : "400;"));
    }
    // Page indexes count from 0 and labels from 1. The current page cannot be pressed, and while a
    // load is running none can.
    number->set_sensitive(!loading_ && page != pageIndex_);
    number->signal_clicked().connect(sound::DiroOsSoundControls::press(*number, [this, page] { load(page); }));
    pageBar_->pack_start(*number, Gtk::PACK_SHRINK);
  }
  Gtk::Button& next = dashboard::diroIconButton("go-next-symbolic", "Next five pages", "catalog-next");
  next.set_sensitive(bar.nextEnabled);
  next.signal_clicked().connect(sound::DiroOsSoundControls::press(next, [this, start = bar.start] { load(start + 5); }));
  pageBar_->pack_start(next, Gtk::PACK_SHRINK);
  // The buttons are shown one by one because pageBar_ itself is flagged against show_all(), so
  // calling it on the bar would not reach them.
  for (Gtk::Widget* child : pageBar_->get_children()) child->show_all();
}

// The one way entries reach the screen: it updates shown_, the list keys and, on a tablet, the
// grid together. It does not touch the loader or error parts, so callers follow it with rebuild()
// or load().
void DiroCodexScreen::showEntries(std::vector<DiroCodexEntry> entries) {
  shown_ = std::move(entries);
  std::vector<std::string> keys;
  // The position is part of the key, so two results with the same id still differ: id "abc" at
  // positions 0 and 3 gives "codex-entry-0-abc" and "codex-entry-3-abc". shown_ is already
  // replaced at this point, because buildCard() looks entries up by index.
  for (std::size_t i = 0; i < shown_.size(); ++i) keys.push_back("codex-entry-" + std::to_string(i) + "-" + shown_[i].id());
  // The keys are emptied before the new ones go in, so the list passes through an empty state even
  // when old and new keys are equal.
  cards_.assign({});
  cards_.assign(std::move(keys));
  if (grid_) {
    grid_->setCardLabel(std::string(codexCollection(collection_).name), collection_ == 3);
    grid_->setEntries(shown_);
  }
}

// ---------------------------------------------------------------------------------------------
// Loading, filtering and opening.

void DiroCodexScreen::load(std::optional<int> pageIndex, bool append) {
  // Starts one of three loads. Without arguments it reads the field and begins at the first page;
  // with a page index it moves within the last successful query; with append it continues that
  // query. Raising the generation makes any load still in flight drop its result, so the latest
  // request wins whatever order the answers arrive in.
  const std::uint64_t generation = ++generation_;
  std::string query = lastQuery_;
  // Text typed but not submitted does not affect paging: with "history" on screen and "poetry" in
  // the field, pressing page 3 calls load(2), which still searches "history". A field holding only
  // blanks searches the default query.
  if (!pageIndex && !append) {
    query = platform::diroTrimmedText(query_.text());
    if (query.empty()) query = DiroCodexSettings::defaultQuery();
  }
  // The flags are set and drawn before the task is spawned, so the loader is visible and an
  // earlier error gone while the request runs.
  loading_ = true;
  error_.reset();
  appendFailed_ = false;
  rebuild();
  lifetime_.spawn(loadCollection(generation, std::move(query), pageIndex, append), "Loading the Codex catalogue");
}

// The query is taken by value, since the coroutine can outlive the call that started it. Results
// and failures both end in rebuild(), directly or through filter().
platform::Task<void> DiroCodexScreen::loadCollection(std::uint64_t generation, std::string query,
                                                     std::optional<int> pageIndex, bool append) {
  // Taken before the first wait. After each co_await the ticket is checked before any member is
  // read, because the screen may have been destroyed in the meantime.
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  const int collection = collection_;
  try {
    if (collection > 0) {
      // Collections 2 and 3 fetch the same artifacts; filter() passes the collection number on,
      // and that is what separates them.
      auto fetching = collection == 1 ? library().restored() : library().artifacts();
      std::vector<DiroCodexEntry> entries = co_await std::move(fetching);
      ticket.check();
      if (generation != generation_) co_return;
      catalogue_ = std::move(entries);
      // One blank search text per entry, in the same order as catalogue_. The two must be replaced
      // together, since the filter receives them as a pair.
      searchTexts_.assign(catalogue_.size(), CodexCatalogSearchText());
      // Cleared before filter(), whose rebuild() would otherwise still count the screen as
      // loading.
      loading_ = false;
      filter();
      co_return;
    }
    const int page = pageIndex.value_or(0);
    // An append continues from the offset the last answer gave, while a numbered page is computed:
    // page 0 starts at 0 and page 3 at three page sizes. The cast comes before the multiplication
    // so that the product is formed in 64 bits.
    const std::int64_t offset = append ? nextOffset_ : static_cast<std::int64_t>(page) * DiroCodexLibrary::kPageSize;
    auto searching = library().search(query, offset);
    DiroCodexSearchPage result = co_await std::move(searching);
    ticket.check();
    if (generation != generation_) co_return;
    totalMatches_ = result.totalMatches;
    hasMore_ = result.hasMore;
    nextOffset_ = result.nextOffset;
    pageIndex_ = append ? 0 : page;
    // The query is remembered only once it has succeeded, so paging and appending follow the
    // results on screen rather than a search that failed.
    lastQuery_ = query;
    loading_ = false;
    // An append starts from a copy of what is shown and adds the new page behind it; any other
    // load starts empty and so replaces the old entries.
    std::vector<DiroCodexEntry> entries = append ? shown_ : std::vector<DiroCodexEntry>{};
    for (DiroCodexEntry& entry : result.results) entries.push_back(std::move(entry));
    showEntries(std::move(entries));
    rebuild();
  } catch (const platform::GuardLost&) {
    throw;
  } catch (const std::exception&) {
    // The ticket is asked first, and the short circuit keeps generation_ from being read once the
    // screen is gone. A failure of a superseded load is dropped silently, as the newer load owns
    // the flags.
    if (!ticket.holds() || generation != generation_) co_return;
    error_ = kLoadFailed;
    // Tells rebuild() to offer Retry in the footer below the entries already loaded instead of the
    // full error, and stops followScroll() from trying again by itself.
    appendFailed_ = append;
    loading_ = false;
    rebuild();
  }
}

// Narrows the catalogue already in memory, so submitting a search in collections 1 to 3 makes no
// request. catalogue_ stays whole, and a later, wider search can bring entries back.
void DiroCodexScreen::filter() {
  showEntries(codexCatalogFilter(catalogue_, searchTexts_, query_.text(), collection_));
  rebuild();
}

void DiroCodexScreen::submit() {
  if (collection_ == 0) {
    load();
  } else {
    filter();
  }
}

void DiroCodexScreen::selectCollection(int index) {
  // Pressing the selected chip again changes nothing, so the typed text and the results stay.
  if (index == collection_) return;
  // The new number must be in place first, since showEntries(), placeField() and load() all read
  // it. Emptying the entries lets the loader show instead of the old collection's cards, and
  // clearing the query before load() makes collection 0 open with the default query. A load still
  // running for the previous collection is dropped by the new generation.
  collection_ = index;
  showEntries({});
  catalogue_.clear();
  searchTexts_.clear();
  totalMatches_ = 0;
  query_.setText("");
  placeField();
  load();
}

void DiroCodexScreen::showInformation() {
  const CodexCollection& shown = codexCollection(collection_);
  (void)ui::showAlertDialog(*this,
                            ui::AlertDialog{.title = shown.name,
                                            .message = shown.info,
                                            .actions = {ui::DialogAction{.label = "Close", .key = "codex-information-close"}},
                                            .scrollable = true},
                            {.key = "codex-information-dialog"});
}

DiroCodexPageDependencies DiroCodexScreen::pageDependencies() const {
  return {.models = dependencies_.models, .bookshelf = dependencies_.bookshelf};
}

// A reconstruction in the 3D model screen (the visionary one first); any other work in the reader.
void DiroCodexScreen::openEntry(const DiroCodexEntry& entry) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
  // With no navigator above the screen there is nowhere to push a page, so the press has no
  // effect.
  if (!navigator) return;
  std::unique_ptr<Gtk::Widget> screen;
  if (collection_ == 3) {
    // Falls back from the visionary model to the plain one, and to an empty string if the entry
    // has neither.
    const std::string url = entry.visionaryModelUri().value_or(entry.modelUri().value_or(""));
    screen = std::make_unique<DiroCodexModelScreen>(url, entry.displayTitle(), dependencies_.models);
  } else {
    library();  // made on first use
    screen = std::make_unique<DiroCodexReaderScreen>(dependencies_.library, entry, owner_, accounts_, pageDependencies());
  }
  (void)navigator->push(std::make_shared<ui::PageRoute>(std::move(screen)));
}

void DiroCodexScreen::openBookshelf() {
  ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
  if (!navigator) return;
  library();  // made on first use
  (void)navigator->push(std::make_shared<ui::PageRoute>(
      std::make_unique<CodexBookshelfPage>(dependencies_.library, owner_, accounts_, pageDependencies())));
}

}  // namespace diro::codex
