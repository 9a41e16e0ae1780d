/*
 * Shows the works an account keeps on its Codex shelf, narrows them by the search text, opens them
 * in the reader and takes them off again. reload() drops the shelf in hand and starts the load
 * state, which runs openShelf(); that stores the new shelf and calls showShelf(), the step that
 * brings the phone list or the tablet grid in line with the shelf and the text. build() makes the
 * form that fits the width around state_ and content_, which belong to the page and survive when
 * changeForm() swaps the form. What finishes later holds a ticket and checks it before it touches
 * the page.
 */
#include <diro/codex/pages/codex_bookshelf_page.h>
#include <diro/ui/widget_tree.h>

#include <diro/codex/codex_catalog.h>
#include <diro/codex/pages/codex_reader_screen.h>
#include <diro/codex/pages/codex_tablet_parts.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_backdrop.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/anchoring.h>
#include <diro/ui/decorated_box.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/load_state_view.h>
#include <diro/ui/media_query.h>
#include <diro/ui/navigator.h>
#include <diro/ui/overlay_host.h>
#include <diro/ui/own_look.h>
#include <diro/ui/route.h>
#include <diro/ui/subtree_theme.h>
#include <diro/ui/text_field.h>

#include "codex_page_look.h"

#include <gtkmm/image.h>

#include <chrono>

namespace diro::codex {
namespace {

using namespace std::chrono_literals;

constexpr ui::Argb kMuted = 0xFFB8C0DA;

// The collection is part of the key because the id alone may repeat between collections: id "42"
// in a collection "a" gives "codex-shelf-a-42", in "b" "codex-shelf-b-42".
std::string rowKey(const DiroCodexEntry& entry) { return "codex-shelf-" + entry.collection() + "-" + entry.id(); }

}  // namespace

// Wires up the load state, the search text and the signals but makes no form yet: phone or tablet,
// and the colours, depend on where the page sits, so build() waits for the anchoring.
CodexBookshelfPage::CodexBookshelfPage(std::shared_ptr<DiroCodexLibrary> library, DiroCodexOwner owner,
                                       std::shared_ptr<accounts::DiroAuthController> accounts,
                                       DiroCodexPageDependencies dependencies)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      library_(std::move(library)),
      owner_(std::move(owner)),
      accounts_(std::move(accounts)),
      dependencies_(std::move(dependencies)) {
  // From here on library_ is not null, so openWork() can hand it to a reader without a test.
  if (!library_) library_ = std::make_shared<DiroCodexLibrary>();
  ui::setKey(*this, "codex-bookshelf-page");
  // The load state is a member and not a part of the form, so a change of form keeps a finished
  // load.
  state_ = std::make_unique<ui::LoadStateView>(
      content_, [this](const platform::LifetimeTicket& ticket) { return openShelf(ticket); },
      ui::LoadStateOptions{.key = "codex-bookshelf",
                           .failureSentence = kOpenFailed,
                           .fixedFailureSentence = true,
                           .retryLabel = "Retry"});
  state_->retryButton().get_style_context()->add_class("diro-filled");
  // The last text filtered for starts empty, like an untouched field. It sits behind a shared_ptr
  // so that the listener can update it from one call to the next.
  queryWatch_ = query_.listen([this, shownFor = std::make_shared<std::string>()] {
    // Every change of the text filters again (a move of the cursor does not).
    if (*shownFor == query_.text()) return;
    *shownFor = query_.text();
    showShelf();
  });
  // A second anchoring finds themed_ set and stops there; otherwise it would build a second form
  // and load the shelf again.
  anchoring_ = ui::onAnchored(*this, [this](Gtk::Window&) {
    if (themed_) return;
    // The form comes before the first reload(), which already writes to the list and the empty
    // text.
    build();
    accountWatch_ = accounts_->listen([this] { reload(); });
    reload();
  });
  // This runs in the middle of a layout, where taking the widgets down would pull them from under
  // GTK, so the change of form is only asked for and happens afterwards.
  resized_ = signal_size_allocate().connect([this](Gtk::Allocation&) {
    if (themed_ && dashboard::diroIsTablet(*this) != tablet_) changeForm_.ask();
  });
  show();
}

// The sources of new calls go first, then the lifetime, so that no listener or waiting task
// reaches the page while its widgets are being taken apart.
CodexBookshelfPage::~CodexBookshelfPage() {
  resized_.disconnect();
  changeForm_.cancel();
  accountWatch_ = {};
  queryWatch_ = {};
  lifetime_.end();
  // The list goes before the keys of its rows.
  ui::removeAndDestroyChildren(content_);
  // The load state is still packed in the themed tree, so it leaves that tree before the tree
  // itself is destroyed.
  state_.reset();
  if (themed_) ui::removeAndDestroy(*this, *themed_);
}

// ---------------------------------------------------------------------------------------------
// The page in its phone or tablet form.

void CodexBookshelfPage::build() {
  // Remembers which form was built; the resize handler and changeForm() compare the present width
  // with it.
  tablet_ = dashboard::diroIsTablet(*this);
  themed_ = Gtk::make_managed<ui::SubtreeTheme>();
  applyCodexSurfaceLook(*themed_, *this, false);
  Gtk::Bin* ground = nullptr;
  if (tablet_) {
    ground = Gtk::make_managed<dashboard::DiroDashBackdrop>();
  } else {
    ground = Gtk::make_managed<ui::ColoredBox>(codexPageGround(*this));
  }
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  auto* title = Gtk::make_managed<Gtk::Label>("Bookshelf");
  title->set_xalign(0);
  column->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(dashboard::DiroAppBar::Options{.title = title, .foregroundColor = codexBarInk(*this)}),
                     Gtk::PACK_SHRINK);
  column->pack_start(*state_, Gtk::PACK_EXPAND_WIDGET);
  ground->add(*column);
  themed_->add(*ground);
  pack_start(*themed_, Gtk::PACK_EXPAND_WIDGET);

  // Made before either form, since both place it: the phone beside its list, the tablet in the
  // header above its cards.
  empty_ = Gtk::make_managed<Gtk::Label>();
  ui::setKey(*empty_, "codex-shelf-empty");
  empty_->set_line_wrap(true);
  empty_->set_justify(Gtk::JUSTIFY_CENTER);
  empty_->set_margin_start(24);
  empty_->set_margin_end(24);
  empty_->set_vexpand(true);
  ui::setOwnLook(*empty_, "color: " + ui::cssColor(dashboard::diroCommunityInk(*this, kCodexInk)) + ";");
  if (tablet_) {
    buildTablet(content_);
  } else {
    buildPhone(content_);
  }
  // Has to run before the flags below are set: GTK's show_all() passes over a flagged widget
  // together with its children, and the inside of the list would stay hidden.
  themed_->show_all();
  // Shown or hidden by what the shelf holds.
  empty_->set_no_show_all(true);
  if (list_) list_->set_no_show_all(true);
  // Fills the new form from the shelf already in hand, so a change of form needs no new load.
  showShelf();
}

// Needs fieldSlot_ to be in place. The text lives in query_, which belongs to the page, so a field
// made for the other form still shows what was typed.
void CodexBookshelfPage::placeField() {
  field_ = Gtk::make_managed<ui::TextField>(query_, ui::TextFieldOptions{.key = "codex-shelf-search",
                                                                          .label = "Find a favorite book",
                                                                          .textInputAction = ui::TextInputAction::search,
                                                                          .unfocusOnTapOutside = true});
  field_->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  fieldSlot_->pack_start(*field_, Gtk::PACK_SHRINK);
}

// The list and the empty text both ask for the remaining height; showShelf() shows one of the two
// at a time.
void CodexBookshelfPage::buildPhone(Gtk::Box& body) {
  fieldSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  fieldSlot_->set_border_width(16);
  placeField();
  body.pack_start(*fieldSlot_, Gtk::PACK_SHRINK);
  list_ = Gtk::make_managed<ui::ListView>(rows_, [this](int index) { return buildRow(index); },
                                         ui::ListViewOptions{.rowSpacing = 4,
                                                             .padding = {8, 0, 8, 16},
                                                             .dropFocusOnDrag = true});
  ui::setKey(*list_, "codex-shelf-list");
  list_->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  list_->set_vexpand(true);
  body.pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);
  body.pack_start(*empty_, Gtk::PACK_EXPAND_WIDGET);
}

// The search field and the empty text go into the grid's header, so they scroll with the cards and
// stay on screen when there are no cards.
void CodexBookshelfPage::buildTablet(Gtk::Box& body) {
  // Ownership moves into the grid's options further down; after that the parts inside are reached
  // through fieldSlot_, field_ and empty_.
  auto header = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  fieldSlot_ = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  placeField();
  header->pack_start(*Gtk::make_managed<CodexTabletHeading>(
                         dashboard::diroCommunityPaletteOrLinen(*this), "Your reading room",
                         "Favorite works, kept together for your next quiet moment.", *fieldSlot_,
                         std::vector<Gtk::Widget*>{}, 0),
                     Gtk::PACK_SHRINK);
  empty_->set_size_request(-1, 240);
  header->pack_start(*empty_, Gtk::PACK_SHRINK);
  header->show_all();
  // Starts with no works, because the showShelf() at the end of build() hands them over.
  grid_ = Gtk::make_managed<CodexTabletBookGrid>(
      std::vector<DiroCodexEntry>{},
      CodexTabletGridActions{.open = [this](const DiroCodexEntry& entry) { openWork(entry); },
                             .remove = [this](const DiroCodexEntry& entry) { removeWork(entry); }},
      CodexTabletGridOptions{.screenWidth = ui::MediaQuery::of(*this).width,
                             .textScale = codexTextScale(*this),
                             .header = std::move(header)});
  ui::setKey(grid_->grid(), "codex-shelf-grid");
  grid_->grid().set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  body.pack_start(*grid_, Gtk::PACK_EXPAND_WIDGET);
}

// The width is tested again because this runs some time after it was asked for: a window that was
// narrowed and widened again in between keeps its form.
void CodexBookshelfPage::changeForm() {
  if (!themed_ || dashboard::diroIsTablet(*this) == tablet_) return;
  // The rows or cards go first, while the models and the load state they hang on are still whole.
  ui::removeAndDestroyChildren(content_);
  // The load state is the page's own: it is only taken out of the form that goes.
  if (Gtk::Container* parent = state_->get_parent()) parent->remove(*state_);
  ui::removeAndDestroy(*this, *themed_);
  // showShelf() tells the forms apart by list_ and grid_, so a pointer left from the old form
  // would be used after its widget is gone. empty_ and fieldSlot_ are set anew by build() before
  // their next use.
  themed_ = nullptr;
  field_ = nullptr;
  list_ = nullptr;
  grid_ = nullptr;
  build();
}

std::unique_ptr<Gtk::Widget> CodexBookshelfPage::buildRow(int index) {
  // A copy, which the two buttons capture as well: shown_ is replaced at the next filter, and a
  // reference into it would dangle. The index fits because shown_ and rows_ are filled from the
  // same works in the same order.
  const DiroCodexEntry entry = shown_.at(static_cast<std::size_t>(index));
  const ui::Argb ink = dashboard::diroCommunityInk(*this, kCodexInk);
  auto row = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
  ui::setKey(*row, rows_.keyAt(index));

  auto* open = Gtk::make_managed<Gtk::Button>();
  ui::setKey(*open, "codex-shelf-open");
  open->get_style_context()->add_class("diro-text");
  auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  line->set_border_width(8);
  auto* mark = Gtk::make_managed<Gtk::Image>("user-bookmarks-symbolic", Gtk::ICON_SIZE_BUTTON);
  mark->set_valign(Gtk::ALIGN_START);
  line->pack_start(*mark, Gtk::PACK_SHRINK);
  auto* words = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>(entry.displayTitle());
  ui::setKey(*title, "codex-shelf-title");
  title->set_xalign(0);
  title->set_line_wrap(true);
  title->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  ui::setOwnLook(*title, "font-weight: 600; color: " + ui::cssColor(ink) + ";");
  words->pack_start(*title, Gtk::PACK_SHRINK);
  auto* subtitle = Gtk::make_managed<Gtk::Label>(codexJoined(entry.authors(), " \u00B7 ") + "\n" + entry.collection());
  ui::setKey(*subtitle, "codex-shelf-subtitle");
  subtitle->set_xalign(0);
  subtitle->set_line_wrap(true);
  subtitle->set_line_wrap_mode(Pango::WRAP_WORD_CHAR);
  ui::setOwnLook(*subtitle, "color: " + ui::cssColor(dashboard::diroCommunityMuted(*this, kMuted)) + ";");
  words->pack_start(*subtitle, Gtk::PACK_SHRINK);
  line->pack_start(*words, Gtk::PACK_EXPAND_WIDGET);
  open->add(*line);
  open->signal_clicked().connect(sound::DiroOsSoundControls::press(*open, [this, entry] { openWork(entry); }));
  row->pack_start(*open, Gtk::PACK_EXPAND_WIDGET);

  Gtk::Button& remove = dashboard::diroIconButton("list-remove-symbolic", "Remove from bookshelf", "codex-shelf-remove");
  remove.set_valign(Gtk::ALIGN_CENTER);
  remove.signal_clicked().connect(sound::DiroOsSoundControls::press(remove, [this, entry] { removeWork(entry); }));
  row->pack_start(remove, Gtk::PACK_SHRINK);
  row->show_all();
  return row;
}

// ---------------------------------------------------------------------------------------------
// The shelf.

void CodexBookshelfPage::reload() {
  // Runs at the first anchoring, when the account controller reports a change and when a reader
  // closes.
  if (lifetime_.ended()) return;
  // The other account's shelf is built from scratch: nothing of this one stays.
  shelf_.reset();
  shelfOwner_.clear();
  showShelf();
  state_->load();
}

platform::Task<void> CodexBookshelfPage::openShelf(platform::LifetimeTicket ticket) {
  // Read before the wait, so shelfOwner_ names the account this shelf was opened for even if
  // another one signs in meanwhile.
  const std::string owner = owner_();
  auto opening = DiroCodexBookshelf::open(owner, dependencies_.bookshelf);
  std::shared_ptr<DiroCodexBookshelf> shelf = co_await std::move(opening);
  // Comes before the members are set: a load that has been given up must not put its shelf in the
  // place of a newer one.
  ticket.check();
  shelf_ = std::move(shelf);
  shelfOwner_ = owner;
  showShelf();
}

// No shelf counts as one without works, so this can run before and during a load.
void CodexBookshelfPage::showShelf() {
  const std::vector<DiroCodexEntry> entries = shelf_ ? shelf_->entries() : std::vector<DiroCodexEntry>{};
  // Must be set before rows_ changes, since buildRow() looks its work up in shown_ by index.
  shown_ = codexShelfFilter(entries, query_.text());
  std::vector<std::string> keys;
  for (const DiroCodexEntry& entry : shown_) keys.push_back(rowKey(entry));
  // Every row is built again: a work under the same key may read differently now.
  rows_.assign({});
  rows_.assign(std::move(keys));
  if (grid_) grid_->setEntries(shown_);
  // The search text can change before the first build(), when there is no form to update.
  if (!empty_) return;
  // Both counts are needed: 0 and 0 is a shelf with nothing on it, 5 and 0 a search that matches
  // none of five works.
  const std::optional<std::string> text = codexShelfEmptyText(entries.size(), shown_.size());
  empty_->set_text(text.value_or(""));
  empty_->set_visible(text.has_value());
  // The grid is left visible even without cards, because its header holds the search field and the
  // empty text.
  if (list_) list_->set_visible(!text);
}

void CodexBookshelfPage::openWork(const DiroCodexEntry& entry) {
  ui::Navigator* navigator = ui::Navigator::maybeOf(*this);
  if (!navigator) return;
  ui::RouteResult closed = navigator->push(std::make_shared<ui::PageRoute>(
      std::make_unique<DiroCodexReaderScreen>(library_, entry, owner_, accounts_, dependencies_)));
  // The reader may have changed the shelf.
  closed.then([this, ticket = lifetime_.ticket()](const std::any&) {
    if (ticket.holds()) reload();
  });
}

void CodexBookshelfPage::removeWork(const DiroCodexEntry& entry) {
  if (!shelf_) return;
  // Hands over the shelf in use now, so the removal ends on the shelf it was asked for even if a
  // reload() replaces shelf_ in the meantime.
  lifetime_.spawn(removeFromShelf(shelf_, entry), "Removing a work from the Codex bookshelf");
}

// Takes both arguments by value: the task outlives the click, and the row that held the entry may
// be rebuilt while it waits.
platform::Task<void> CodexBookshelfPage::removeFromShelf(std::shared_ptr<DiroCodexBookshelf> shelf, DiroCodexEntry entry) {
  const platform::LifetimeTicket ticket = lifetime_.ticket();
  bool removed = false;
  try {
    auto removing = shelf->setFavorite(entry, false);
    co_await std::move(removing);
    removed = true;
  } catch (const platform::GuardLost&) {
    // A lost guard means that the work was given up, not that the removal failed, so it must not
    // end in the failure message.
    throw;
  } catch (const std::exception&) {
  }
  // Stands before the first use of the page after the wait, for the failure message as well as for
  // the refresh.
  ticket.check();
  if (!removed) {
    ui::showSnackBar(*this, ui::SnackBar{.message = kRemoveFailed, .duration = 4000ms});
    co_return;
  }
  // The shelf's entries already leave the work out.
  if (shelf == shelf_) showShelf();
}

}  // namespace diro::codex
