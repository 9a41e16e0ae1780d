/*
 * Shows the store and runs its loads, searches and purchases. The state lies in a few members (the
 * last snapshot, the chosen category, the message, the loading flags and the product being
 * bought), and rebuild() draws the screen from them. fullLoad(), loadMore() and buy() are
 * coroutines with one pattern: change the state, rebuild, await the service, check a ticket, store
 * the result and rebuild again. The ticket check must come before any member is touched, because
 * the page may have closed or a newer load may have begun during the await.
 */
#include <diro/rings/pages/store_page.h>

#include "rings_page_parts.h"
#include "store_views.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/dashboard/community_colors.h>
#include <diro/dashboard/dash_module_frame.h>
#include <diro/dashboard/dream_area_theme.h>
#include <diro/platform/asset_bundle.h>
#include <diro/platform/text_helpers.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/text_field.h>

#include <gtkmm/image.h>

#include <map>

namespace diro::rings::pages {
namespace {

constexpr const char* kCouldNotLoad = "ZizaVori could not load.";
constexpr const char* kMoreFailed = "More products could not load. Please try again.";
constexpr const char* kNoAdvance = "The store page could not advance. Please refresh.";
constexpr const char* kPurchaseFailed = "That purchase could not complete.";

// The backend's refusals arrive as format errors whose message is a sentence for the user;
// anything else (the account changed, the network) gets the screen's own sentence.
std::string sentenceOf(std::exception_ptr error, const char* fallback) {
  // Rethrowing is how a stored exception is sorted by its type. The FormatError that loadMore()
  // throws itself passes through here too, so its sentence reaches the user unchanged.
  try {
    std::rethrow_exception(error);
  } catch (const FormatError& refusal) {
    return refusal.what();
  } catch (...) {
    return fallback;
  }
}

Glib::RefPtr<Gdk::Pixbuf> ringPicture() {
  try {
    // The picture is scaled to fit within 56 by 56 with its proportions kept. On failure the
    // caller gets a null pointer, which DiroStoreRingBalance tests before it adds an image.
    return Gdk::Pixbuf::create_from_file((platform::AssetBundle::root() / DiroStorePage::kRingAsset).string(), 56, 56,
                                         true);
  } catch (const Glib::Error&) {
    return {};  // a bundle without the picture shows the card's texts
  }
}

// The items of `current` then `reply`, each product once: a product listed again keeps its
// place and takes the later data; new products follow in reply order.
std::vector<DiroStoreItem> merged(const std::vector<DiroStoreItem>& current, const std::vector<DiroStoreItem>& reply) {
  // With A and B in the current list and a reply of B (newer data) and C, the result is A, the
  // newer B, C.
  std::vector<DiroStoreItem> items = current;
  std::map<std::string, std::size_t> places;
  for (std::size_t i = 0; i < items.size(); ++i) places.emplace(items[i].productId, i);
  for (const DiroStoreItem& item : reply) {
    // size() is read before push_back(), so it is the index the new item is about to take. A
    // product that occurs twice within the reply is caught as well, since its first occurrence has
    // already been entered in the map.
    auto [place, added] = places.emplace(item.productId, items.size());
    if (added) {
      items.push_back(item);
    } else {
      items[place->second] = item;
    }
  }
  return items;
}

}  // namespace

// The auth parameter is moved into auth_, so the service has to be made from the member; the
// parameter is empty by then.
DiroStorePage::DiroStorePage(std::shared_ptr<accounts::DiroAuthController> auth, DiroStorePageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      auth_(std::move(auth)),
      options_(options),
      // Bound to the user signed in now, for the page's whole life.
      service_(std::make_shared<DiroStoreService>(auth_)),
      ring_(ringPicture()),
      pictures_(options_.images ? *options_.images : platform::HttpClient::shared()),
      tiles_(std::make_unique<ui::VectorListModel<StoreTileValue>>(
          [](const StoreTileValue& tile) { return "store-item-" + tile.item.productId; })) {
  ui::setKey(*this, "store-page");
  pack_start(buildScreen(), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  // Loading comes last because rebuild() uses refresh_ and balance_, which buildScreen() sets.
  load();
}

DiroStorePage::~DiroStorePage() {
  // The timer's callback captures this page, so it is cancelled before anything is torn down.
  searchTimer_.cancel();
  lifetime_.end();
  loads_.end();
  // The list goes before the model it shows.
  for (Gtk::Widget* child : get_children()) delete child;
}

// Creates the widget tree once; later changes go through rebuild(), rebuildStrip() and
// buildSearchField(), which fill the slots placed here. The members set here point into the tree
// and do not own what they point to.
Gtk::Widget& DiroStorePage::buildScreen() {
  auto* area = Gtk::make_managed<dashboard::DiroDreamAreaTheme>("store-rewards");
  auto* page = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  page->get_style_context()->add_class("diro-scaffold");
  Gtk::Button& back = dashboard::diroIconButton("go-previous-symbolic", "Back", "store-back");
  back.signal_clicked().connect([this] { ui::popPageFrom(*this); });
  refresh_ = &dashboard::diroIconButton("view-refresh-symbolic", "Refresh ZizaVori", "store-refresh");
  refresh_->signal_clicked().connect(sound::DiroOsSoundControls::press(*refresh_, [this] { load(); }));
  page->pack_start(ringsAppBar("ZIZAVORI", &back, {refresh_}), Gtk::PACK_SHRINK);

  auto content = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  content->set_margin_start(16);
  content->set_margin_end(16);
  content->set_margin_top(12);
  content->set_margin_bottom(16);
  balance_ = Gtk::make_managed<DiroStoreRingBalance>(ring_);
  content->pack_start(*balance_, Gtk::PACK_SHRINK);
  content->pack_start(stripSlot_, Gtk::PACK_SHRINK);
  content->pack_start(searchSlot_, Gtk::PACK_SHRINK);
  ui::setKey(messageLine_, "store-message");
  messageLine_.get_style_context()->add_class("diro-body-medium");
  messageLine_.set_line_wrap(true);
  messageLine_.set_justify(Gtk::JUSTIFY_CENTER);
  // Keeps show_all_children() in the constructor from revealing an empty line; rebuild() shows and
  // hides it according to message_.
  messageLine_.set_no_show_all(true);
  content->pack_start(messageLine_, Gtk::PACK_SHRINK);

  // The names given to the children of body_ are the ones rebuild() passes to set_visible_child(),
  // so both places must change together.
  body_.add(ringsLoadingEmblem(88), "loading");
  body_.add(*Gtk::make_managed<EmptyStore>([this] { load(); }), "empty-store");
  // Tiles are made on request from an index into tiles_, so a change to the list goes through the
  // model and not through the widgets.
  auto* list = Gtk::make_managed<ui::ListView>(*tiles_, [this](int index) { return buildTile(index); },
                                               ui::ListViewOptions{.rowSpacing = 10,
                                                                   .padding = {0, 0, 0, 8},
                                                                   .estimatedRowHeight = 100,
                                                                   .dropFocusOnDrag = true});
  ui::setKey(*list, "zizavori-list");
  body_.add(*list, "list");
  ui::setKey(noItems_, "store-no-items");
  noItems_.get_style_context()->add_class("diro-body-large");
  noItems_.set_line_wrap(true);
  noItems_.set_justify(Gtk::JUSTIFY_CENTER);
  body_.add(noItems_, "no-items");
  body_.set_vexpand(true);
  content->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  ui::setKey(more_, "zizavori-more");
  more_.get_style_context()->add_class("diro-outlined");
  more_.set_size_request(-1, 56);
  more_.set_no_show_all(true);
  more_.signal_clicked().connect(sound::DiroOsSoundControls::press(more_, [this] {
    lifetime_.spawn(loadMore(), "Loading more ZizaVori products");
  }));
  content->pack_start(more_, Gtk::PACK_SHRINK);

  // Only the ownership of the content moves into the frame. The widget stays where it is in
  // memory, so balance_ remains valid.
  page->pack_start(dashboard::diroDashPageFrame(std::move(content)), Gtk::PACK_EXPAND_WIDGET);
  area->add(*page);
  return *area;
}

void DiroStorePage::on_size_allocate(Gtk::Allocation& allocation) {
  Gtk::Box::on_size_allocate(allocation);
  // The strip sits on a surface on a tablet; the tree may not change during the layout.
  if (dashboard::diroIsTablet(*this) != tablet_) restripSoon_.ask();
}

std::string DiroStorePage::searchText() const { return search_.text(); }

void DiroStorePage::load() { lifetime_.spawn(fullLoad(false), "Loading ZizaVori"); }

// Reads the store from the start: the categories alone while none is chosen, otherwise the first
// page of the chosen category with the current search text. keepMessage leaves the present message
// standing, which buy() uses for its confirmation.
platform::Task<void> DiroStorePage::fullLoad(bool keepMessage) {
  // The new generation must begin before the ticket is taken. The ticket then belongs to this
  // load, while tickets of loads still under way stop holding.
  loads_.nextGeneration();
  platform::LifetimeTicket generation = loads_.ticket();
  const std::vector<std::string> keptCategories = snapshot_ ? snapshot_->categories : std::vector<std::string>();
  loading_ = true;
  // A loadMore() overtaken by this load returns at its ticket check without clearing its flag, so
  // the flag is cleared here. Left set, it would block further pages.
  loadingMore_ = false;
  if (!keepMessage) message_.reset();
  // Used cursors belong to one listing; a fresh listing may hand out the same ones again.
  usedCursors_.clear();
  rebuild();

  // The local pointer keeps the service alive through the await even if the page is destroyed
  // meanwhile.
  std::shared_ptr<DiroStoreService> service = service_;
  std::optional<DiroStoreSnapshot> reply;
  std::exception_ptr failure;
  try {
    platform::Task<DiroStoreSnapshot> asking =
        category_ ? service->loadPage(category_, searchText()) : service->loadCategories();
    reply = co_await std::move(asking);
  } catch (...) {
    // The error is only kept here and turned into a message after the ticket check, so the failure
    // of an overtaken load is not shown.
    failure = std::current_exception();
  }
  // A closed page and a newer load both end this one here.
  if (!generation.holds()) co_return;
  if (reply) {
    // A reply that lists no categories would otherwise empty the strip, so the ones known before
    // the load are put back.
    if (reply->categories.empty()) reply->categories = keptCategories;
    snapshot_ = std::move(*reply);
  } else {
    // snapshot_ is left alone on failure: items loaded earlier reappear under the message, and if
    // there are none rebuild() shows the retry view.
    message_ = sentenceOf(failure, kCouldNotLoad);
  }
  loading_ = false;
  rebuild();
}

// Appends the next page to the snapshot. It does nothing during another load or when there is no
// cursor. It takes a ticket without starting a generation, so a full load begun meanwhile discards
// this reply.
platform::Task<void> DiroStorePage::loadMore() {
  if (loading_ || loadingMore_ || !snapshot_ || !snapshot_->nextCursor) co_return;
  platform::LifetimeTicket generation = loads_.ticket();
  // A copy, because snapshot_ may be replaced during the await.
  const std::string cursor = *snapshot_->nextCursor;
  loadingMore_ = true;
  message_.reset();
  rebuild();

  std::shared_ptr<DiroStoreService> service = service_;
  std::exception_ptr failure;
  try {
    platform::Task<DiroStoreSnapshot> asking = service->loadPage(category_, searchText(), cursor);
    DiroStoreSnapshot reply = co_await std::move(asking);
    if (!generation.holds()) co_return;
    // Guards against paging in circles. After cursor "a" leads to "b", the set holds "a"; if "b"
    // then leads back to "a", the set catches it. A reply that repeats the cursor just sent needs
    // its own test, since that cursor enters the set only after this check.
    if ((reply.nextCursor && *reply.nextCursor == cursor) ||
        (reply.nextCursor && usedCursors_.count(*reply.nextCursor) > 0)) {
      throw FormatError(kNoAdvance);
    }
    usedCursors_.insert(cursor);
    DiroStoreSnapshot next;
    next.ringCount = reply.ringCount;
    next.items = merged(snapshot_->items, reply.items);
    // The categories come from the snapshot on screen, not from the reply, so paging does not
    // alter the strip.
    next.categories = snapshot_->categories;
    next.nextCursor = reply.nextCursor;
    snapshot_ = std::move(next);
  } catch (...) {
    failure = std::current_exception();
  }
  // The check inside the try block is skipped when the request throws, so the failure path needs
  // this one. After a failure snapshot_ still has its old cursor, and the button can try the same
  // page again.
  if (!generation.holds()) co_return;
  if (failure) message_ = sentenceOf(failure, kMoreFailed);
  loadingMore_ = false;
  rebuild();
}

// Takes the item by value, because rebuild() reassigns the tiles while the purchase is under way.
platform::Task<void> DiroStorePage::buy(DiroStoreItem item) {
  if (purchasingProductId_) co_return;
  // The ticket comes from the page's lifetime and not from loads_, so a refresh or a change of
  // category does not drop the outcome of a purchase.
  platform::LifetimeTicket page = lifetime_.ticket();
  purchasingProductId_ = item.productId;
  message_.reset();
  rebuild();

  std::shared_ptr<DiroStoreService> service = service_;
  std::optional<DiroStorePurchase> bought;
  std::exception_ptr failure;
  try {
    platform::Task<DiroStorePurchase> buying = service->purchase(item);
    bought = co_await std::move(buying);
  } catch (...) {
    failure = std::current_exception();
  }
  page.check();
  if (bought) {
    // The new balance shows at once; the list is read again behind the confirmation.
    if (snapshot_) {
      DiroStoreSnapshot next = *snapshot_;
      next.ringCount = bought->ringCount;
      snapshot_ = std::move(next);
    }
    message_ = bought->title + " is now in your Inventory.";
    rebuild();
    // Passing true keeps the confirmation on screen while the list is read.
    platform::Task<void> reloading = fullLoad(true);
    co_await std::move(reloading);
    page.check();
  } else {
    message_ = sentenceOf(failure, kPurchaseFailed);
  }
  // Cleared after the reload, so the buy buttons stay disabled until it ends. If a newer load
  // overtakes the reload, fullLoad() returns early and this line still runs.
  purchasingProductId_.reset();
  rebuild();
}

void DiroStorePage::searchChanged() {
  // Without a category a load asks for the categories alone and ignores the text, so there is
  // nothing to search.
  if (!category_) return;
  searchTimer_ = options_.clock->startTimer(kSearchPause, [this] { load(); });
}

void DiroStorePage::chooseCategory(const std::string& name) {
  if (category_ == name) return;
  // A pending search would start a second load beside the one below. The text is cleared as well,
  // since it was typed for the previous category.
  searchTimer_.cancel();
  search_.setText("");
  category_ = name;
  // Comes after category_ is set, because the field's label and hint contain its name.
  buildSearchField();
  load();
}

void DiroStorePage::buildSearchField() {
  clearChildren(searchSlot_);
  // clearChildren() has just deleted the managed field, so the pointer must not outlive it. The
  // text survives, as it is held in search_.
  searchField_ = nullptr;
  if (!category_) return;
  const std::string label = "Search in " + *category_;
  searchField_ = Gtk::make_managed<ui::TextField>(
      search_, ui::TextFieldOptions{.key = "zizavori-category-search",
                                    .label = label,
                                    .hint = label,
                                    .textInputAction = ui::TextInputAction::search,
                                    .onChanged = [this](const std::string&) { searchChanged(); },
                                    .onSubmitted =
                                        [this](const std::string&) {
                                          // Submitting loads at once; without the cancel, the
                                          // pause begun by the last keystroke would end in the
                                          // same search again.
                                          searchTimer_.cancel();
                                          load();
                                        },
                                    .unfocusOnTapOutside = true});
  searchField_->entry().set_icon_from_icon_name("system-search-symbolic", Gtk::ENTRY_ICON_PRIMARY);
  searchSlot_.pack_start(*searchField_, Gtk::PACK_SHRINK);
  searchSlot_.show_all();
}

std::unique_ptr<Gtk::Widget> DiroStorePage::buildTile(int index) {
  const StoreTileValue& value = tiles_->at(index);
  // The handler needs its own copy, since value refers into the model and the next assign()
  // replaces what is there.
  const DiroStoreItem item = value.item;
  return std::make_unique<StoreItemTile>(value, pictures_, [this, item] {
    lifetime_.spawn(buy(item), "Buying a ZizaVori item");
  });
}

void DiroStorePage::rebuildStrip() {
  tablet_ = dashboard::diroIsTablet(*this);
  const bool shown = snapshot_.has_value();
  const std::vector<std::string> categories = snapshot_ ? snapshot_->categories : std::vector<std::string>();
  // Rebuilding creates new chips and a new scroller, which would lose the user's scroll position,
  // so it happens only when something the strip shows has changed.
  if (shown == stripShown_ && categories == stripShows_ && category_ == stripChosen_ && tablet_ == stripTablet_) {
    return;
  }
  stripShown_ = shown;
  stripShows_ = categories;
  stripChosen_ = category_;
  stripTablet_ = tablet_;
  clearChildren(stripSlot_);
  if (!shown) return;
  auto* strip = Gtk::make_managed<DiroStoreCategories>(categories, category_, tablet_,
                                                       [this](const std::string& name) { chooseCategory(name); });
  stripSlot_.pack_start(*strip, Gtk::PACK_SHRINK);
  stripSlot_.show_all();
}

// Draws the state as it stands and is called after each change to it. It starts no load, so the
// coroutines can call it on both sides of an await.
void DiroStorePage::rebuild() {
  refresh_->set_sensitive(!loading_);
  balance_->show(snapshot_ ? std::optional<std::int64_t>(snapshot_->ringCount) : std::nullopt, loading_);
  // Not at once: a chip's own click may have led here, and the chip goes with the strip.
  restripSoon_.ask();

  if (message_) {
    messageLine_.set_text(*message_);
    messageLine_.show();
  } else {
    messageLine_.hide();
  }

  std::vector<StoreTileValue> tiles;
  if (snapshot_) {
    for (const DiroStoreItem& item : snapshot_->items) {
      tiles.push_back({item, snapshot_->ringCount, purchasingProductId_ == item.productId,
                       purchasingProductId_.has_value()});
    }
  }
  tiles_->assign(std::move(tiles));
  // Loading is tested first, so the emblem replaces the list during a refresh even though an older
  // snapshot is still held.
  if (loading_) {
    body_.set_visible_child("loading");
  } else if (!snapshot_) {
    body_.set_visible_child("empty-store");
  } else if (!snapshot_->items.empty()) {
    body_.set_visible_child("list");
  } else {
    // The search text is trimmed before the test, so a field with nothing but spaces counts as no
    // search.
    noItems_.set_text(!category_ ? "Choose a category to browse ZizaVori."
                      : !platform::diroTrimmedText(searchText()).empty()
                          ? "No matching items are available in this category."
                          : "No items are available in this category.");
    body_.set_visible_child("no-items");
  }

  const bool more = !loading_ && snapshot_ && snapshot_->nextCursor;
  if (more) {
    // A button holds a single child, so the old row has to go before the new one is added.
    if (Gtk::Widget* old = more_.get_child()) delete old;
    auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
    row->set_halign(Gtk::ALIGN_CENTER);
    if (loadingMore_) {
      row->pack_start(ringsLoadingEmblem(20), Gtk::PACK_SHRINK);
      row->pack_start(*Gtk::make_managed<Gtk::Label>("Loading products…"), Gtk::PACK_SHRINK);
    } else {
      auto* icon = Gtk::make_managed<Gtk::Image>();
      icon->set_from_icon_name("pan-down-symbolic", Gtk::ICON_SIZE_BUTTON);
      row->pack_start(*icon, Gtk::PACK_SHRINK);
      row->pack_start(*Gtk::make_managed<Gtk::Label>("More products"), Gtk::PACK_SHRINK);
    }
    row->show_all();
    more_.add(*row);
    more_.set_sensitive(!loadingMore_);
    more_.show();
  } else {
    more_.hide();
  }
}

}  // namespace diro::rings::pages
