/*
 * Runs the inventory page: it loads the signed-in user's items, keeps a draft amount for each,
 * makes offerings and opens the information sheet. Coroutines change the page's fields and then
 * call rebuild(), which turns them into row values for the list model and a state for the header.
 * `ownerGeneration_` ties work to one account and `loadGeneration_` to the latest load, so each
 * step tests its ticket after a wait before it touches the page. A change of account retires both,
 * wipes the account's data and loads afresh.
 */
#include <diro/desktop/pages/lite_inventory_page.h>

#include "inventory_rows.h"
#include "item_sheet.h"

#include <diro/boost/pages/native_tablet_frame.h>
#include <diro/church/pages/offering_mountain.h>
#include <diro/dashboard/app_bar.h>
#include <diro/sound/os_sound_controls.h>
#include <diro/ui/bottom_sheet.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/navigator.h>
#include <diro/ui/scheduling.h>

#include <gtkmm/label.h>

#include <algorithm>

namespace diro::desktop {

using inventory::InventoryRowValue;

namespace {

// Takes a remembered route out of its navigator. A tab host's navigator shows its home instead
// when the route is its tab's own first route.
void closeRoute(std::shared_ptr<ui::Route> route) {
  // Does nothing for a null route or one that has already left its navigator, so callers need not
  // know how far the route got.
  if (route && route->isActive() && route->navigator()) route->navigator()->removeRoute(route);
}

}  // namespace

DiroLiteInventory::DiroLiteInventory(DiroLiteInventoryInputs inputs) : DiroLiteInventory(std::move(inputs), {}) {}

DiroLiteInventory::DiroLiteInventory(DiroLiteInventoryInputs inputs, Options options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), inputs_(std::move(inputs)), options_(options) {
  // The order here matters. The owner is bound before load() takes its ticket, the row model
  // exists before the list that refers to it, and the screen is built before rebuild() fills the
  // header.
  owner_ = inputs_.currentUid ? inputs_.currentUid().value_or("") : "";
  ownerGeneration_.setUserId(owner_);
  if (owner_.empty()) status_ = kSignedOut;
  rows_ = std::make_unique<ui::VectorListModel<InventoryRowValue>>(
      [](const InventoryRowValue& row) { return "inventory-item-" + row.record.id; });
  pack_start(*Gtk::manage(buildScreen().release()), Gtk::PACK_EXPAND_WIDGET);
  show_all_children();
  listenTo(inputs_.auth);
  rebuild();
  ownerGeneration_.spawn(load(), "Loading the inventory");
}

DiroLiteInventory::~DiroLiteInventory() {
  sessionListener_ = {};
  // Every step still waiting finds itself stale from here on.
  ownerGeneration_.end();
  loadGeneration_.end();
  itemInfoOpen_ = false;
  // The fields are emptied as the routes are taken over. Removal is put off until after the frame
  // and hung on the navigator, since this page will be gone by then; the lambda keeps the route
  // alive.
  for (std::shared_ptr<ui::Route> route : {std::exchange(itemInfoRoute_, nullptr), std::exchange(offeringRoute_, nullptr)}) {
    if (!route || !route->isActive() || !route->navigator()) continue;
    ui::addPostFrameCallback(*route->navigator(), [route] { closeRoute(route); });
  }
  // The list goes before the rows' model and the header it points at.
  for (Gtk::Widget* child : get_children()) delete child;
}

std::unique_ptr<Gtk::Widget> DiroLiteInventory::buildScreen() {
  auto screen = std::make_unique<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*screen, "inventory-screen");
  screen->get_style_context()->add_class("diro-scaffold");

  Gtk::Button& back = dashboard::diroIconButton("go-previous-symbolic", "Back", "inventory-back");
  back.signal_clicked().connect([this] { ui::popPageFrom(*this); });
  Gtk::Button& refresh = dashboard::diroIconButton("view-refresh-symbolic", "Refresh inventory", "inventory-refresh");
  refresh.signal_clicked().connect(
      sound::DiroOsSoundControls::press(refresh, [this] { ownerGeneration_.spawn(load(), "Refreshing the inventory"); }));
  refresh_ = &refresh;
  auto* title = Gtk::make_managed<Gtk::Label>("INVENTORY");
  title->get_style_context()->add_class("diro-app-bar-title");
  title->set_xalign(0);
  dashboard::DiroAppBar::Options bar;
  bar.leading = &back;
  bar.title = title;
  bar.actions = {&refresh};
  screen->pack_start(*Gtk::make_managed<dashboard::DiroAppBar>(std::move(bar)), Gtk::PACK_SHRINK);

  auto header = std::make_unique<inventory::InventoryHeader>();
  // The plain pointer is taken before ownership moves into the list's options; it stays usable
  // while the list lives.
  header_ = header.get();
  auto list = std::make_unique<ui::ListView>(*rows_, [this](int index) { return buildRow(index); },
                                             ui::ListViewOptions{.header = std::move(header),
                                                                 .rowSpacing = 10,
                                                                 .padding = {16, 12, 16, 24},
                                                                 .dropFocusOnDrag = true});
  ui::setKey(*list, "inventory-list");
  screen->pack_start(*Gtk::manage(boost::diroNativeTabletFrame(std::move(list)).release()), Gtk::PACK_EXPAND_WIDGET);
  return screen;
}

std::unique_ptr<Gtk::Widget> DiroLiteInventory::buildRow(int index) {
  const InventoryRowValue& value = rows_->at(index);
  // A copy, because the callbacks below outlive this call and the model's rows are replaced at
  // each rebuild(). Without a stored draft the row starts at "1", the same default
  // offeringQuantity() uses.
  const DiroInventoryRecord record = value.record;
  auto draft = quantityDrafts_.find(record.id);
  inventory::InventoryRow::Actions actions;
  actions.draftChanged = [this, record](const std::string& text) { storeDraft(record, text); };
  actions.offer = [this, record] { ownerGeneration_.spawn(offer(record), "Offering an inventory item"); };
  actions.information = [this, record] {
    ownerGeneration_.spawn(showItemInformation(record), "Showing an inventory item");
  };
  return std::make_unique<inventory::InventoryRow>(value, draft == quantityDrafts_.end() ? "1" : draft->second,
                                                   std::move(actions));
}

// Assigning the subscription lets go of the previous controller; a null controller leaves the page
// with no listener.
void DiroLiteInventory::listenTo(const std::shared_ptr<accounts::DiroAuthController>& auth) {
  sessionListener_ = auth ? auth->listen([this] { handleOwnerChanged(); }) : platform::Subscription();
}

// The old and new inputs are compared before the old ones are overwritten. A changed owner is
// loaded by handleOwnerChanged() itself, so the last line covers the case where the owner stayed
// and the source changed, and one update does not start two loads.
void DiroLiteInventory::updateInputs(DiroLiteInventoryInputs inputs) {
  const bool sessionMoved = inputs.auth != inputs_.auth;
  const bool sameLoader = inputs.loadItems.target_type() == inputs_.loadItems.target_type() && !sessionMoved &&
                          inputs.key == inputs_.key;
  inputs_ = std::move(inputs);
  if (sessionMoved) listenTo(inputs_.auth);
  const std::string before = owner_;
  handleOwnerChanged();
  // std::function cannot tell two loaders apart; a new key or session counts as a new one.
  if (owner_ == before && !sameLoader) ownerGeneration_.spawn(load(), "Loading the inventory");
}

std::string DiroLiteInventory::boundOwner() const { return owner_; }

// The ticket must hold, belong to the bound owner and match the user signed in right now. The last
// test covers the time between a sign-in change and the listener's call. The ticket is asked
// first, so a stale one returns before any member is read.
bool DiroLiteInventory::owns(const platform::LifetimeTicket& ticket) const {
  if (!ticket.holds() || ticket.userId().empty() || ticket.userId() != owner_) return false;
  const std::optional<std::string> now = inputs_.currentUid ? inputs_.currentUid() : std::nullopt;
  return now && *now == ticket.userId();
}

bool DiroLiteInventory::listed(const std::string& id) const {
  return std::any_of(records_.begin(), records_.end(), [&](const DiroInventoryRecord& r) { return r.id == id; });
}

// Starting a load retires the one before it: if two refreshes overlap, the first finds its
// generation stale and leaves the result to the second. Offerings also wait on this to read the
// list again.
platform::Task<void> DiroLiteInventory::load() {
  platform::LifetimeTicket owner = ownerGeneration_.ticket();
  loadGeneration_.nextGeneration();
  platform::LifetimeTicket generation = loadGeneration_.ticket();
  // The tickets are checked first: they are on this frame and fail once the page is gone.
  auto current = [this, &owner, &generation] { return generation.holds() && owner.holds() && owns(owner); };
  if (!current() || !inputs_.loadItems) co_return;
  // While this is set, rebuild() shows no rows and disables the refresh button.
  loading_ = true;
  rebuild();
  std::optional<std::vector<DiroInventoryRecord>> loaded;
  bool failed = false;
  try {
    platform::Task<std::vector<DiroInventoryRecord>> loading = inputs_.loadItems();
    loaded = co_await std::move(loading);
  } catch (const std::exception&) {
    failed = true;
  }
  // A stale load leaves `loading_` alone, because the flag now belongs to a newer load or was
  // reset by the change of account.
  if (!current()) co_return;
  if (loaded) {
    records_ = std::move(*loaded);
    status_ = kLoaded;
  } else if (failed) {
    status_ = kLoadFailed;  // the old list stays
  }
  loading_ = false;
  rebuild();
}

// The user id and new generation are set before anything is cleared, so work begun for the former
// account is already stale when its data goes. An unchanged user returns early, which keeps drafts
// and an offering in flight through other notices from the controller.
void DiroLiteInventory::handleOwnerChanged() {
  const std::string now = inputs_.currentUid ? inputs_.currentUid().value_or("") : "";
  if (now == owner_) return;
  owner_ = now;
  ownerGeneration_.setUserId(now);
  ownerGeneration_.nextGeneration();
  loadGeneration_.nextGeneration();
  closeAccountRoutes();
  records_.clear();
  quantityDrafts_.clear();
  status_ = now.empty() ? std::optional<std::string>(kSignedOut) : std::nullopt;
  loading_ = false;
  // The former account's offering can no longer release this lock, as its ticket has failed;
  // without the reset the new account could make no offering.
  offeringId_.reset();
  rebuild();
  if (!now.empty()) ownerGeneration_.spawn(load(), "Loading the inventory");
}

void DiroLiteInventory::closeAccountRoutes() {
  // The exchange empties the field first, so whatever the removal sets off finds no remembered
  // route.
  closeRoute(std::exchange(itemInfoRoute_, nullptr));
  closeRoute(std::exchange(offeringRoute_, nullptr));
  itemInfoOpen_ = false;
}

// Reads the draft against the quantity in the record passed in: a draft of "3" gives 3 when 5 are
// owned and none when 2 are.
std::optional<std::int64_t> DiroLiteInventory::offeringQuantity(const DiroInventoryRecord& record) const {
  auto draft = quantityDrafts_.find(record.id);
  return inventory::wholeOfferingQuantity(draft == quantityDrafts_.end() ? "1" : draft->second, record.quantity);
}

std::optional<std::string> DiroLiteInventory::offeringQuantityError(const DiroInventoryRecord& record) const {
  auto draft = quantityDrafts_.find(record.id);
  return inventory::offeringQuantityErrorFor(draft == quantityDrafts_.end() ? "1" : draft->second, record.quantity);
}

// Drafts stay fixed while an offering is in flight. Edits from a row whose item has left the list,
// or whose account is no longer signed in, are dropped.
void DiroLiteInventory::storeDraft(const DiroInventoryRecord& record, const std::string& text) {
  if (offeringId_ || !owns(ownerGeneration_.ticket()) || !listed(record.id)) return;
  quantityDrafts_[record.id] = text;
}

// The record is taken by value because `records_` can be replaced during the waits. The amount is
// settled once, before the first wait, so the confirmation names exactly what was sent.
platform::Task<void> DiroLiteInventory::offer(DiroInventoryRecord record) {
  platform::LifetimeTicket owner = ownerGeneration_.ticket();
  auto stillOwner = [this, &owner] { return owner.holds() && owns(owner); };
  if (!stillOwner() || !listed(record.id) || offeringId_ || !inputs_.offer) co_return;
  const std::optional<std::int64_t> amount = offeringQuantity(record);
  if (!amount) co_return;
  // Set before the first wait, so a second press finds it and returns; rebuild() then locks the
  // rows.
  offeringId_ = record.id;
  rebuild();

  std::optional<church::DiroOfferingProgress> progress;
  bool refused = false;
  try {
    platform::Task<church::DiroOfferingProgress> offering = inputs_.offer(record, *amount);
    // Three outcomes follow: a value means confirmed, `refused` means a definite no, and neither
    // means the result is unknown.
    progress = co_await std::move(offering);
  } catch (const DiroOfferingRefused&) {
    refused = true;
  } catch (const std::exception&) {
    // No definite answer: the offering may have been made.
  }
  if (stillOwner()) {
    if (progress) {
      status_ = "Offering confirmed: " + std::to_string(*amount) + " " + record.name + ".";
      rebuild();
      if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) {
        auto route = std::make_shared<ui::PageRoute>(std::make_unique<church::DiroOfferingMountainPage>(*progress),
                                                     ui::RouteSettings{"offering-mountain"});
        offeringRoute_ = route;
        ui::RouteResult closed = navigator->push(route);
        // The coroutine rests here until the mountain page closes. The offering lock stays on
        // through that and the reload after it, so no new offering starts against the old
        // quantities.
        co_await closed;
        // The ticket is tested before the field is read, as the page may be gone; comparing the
        // routes avoids forgetting a different one.
        if (owner.holds() && offeringRoute_ == route) offeringRoute_.reset();
      }
      if (stillOwner()) co_await load();
    } else if (refused) {
      status_ = kOfferingRefused;
    } else {
      // Say nothing about the inventory before the list has been read again.
      co_await load();
      // Set after the load because load() writes its own status, which would replace this one.
      if (stillOwner()) status_ = kOfferingUnconfirmed;
    }
  }
  // Refused and unconfirmed offerings get their status drawn here, in the same rebuild() that
  // unlocks the rows. After a change of account this is skipped, since the lock may already belong
  // to the new owner.
  if (stillOwner()) {
    offeringId_.reset();
    rebuild();
  }
}

platform::Task<void> DiroLiteInventory::showItemInformation(DiroInventoryRecord record) {
  platform::LifetimeTicket owner = ownerGeneration_.ticket();
  // The flag admits one sheet at a time, so a second click while it is open does nothing.
  if (!owns(owner) || !listed(record.id) || itemInfoOpen_) co_return;
  itemInfoOpen_ = true;
  platform::HttpClient& images = options_.images ? *options_.images : platform::HttpClient::shared();
  auto sheet = std::make_unique<inventory::ItemSheet>(
      record, inputs_.reloadItem,
      inventory::ItemSheet::Account{owner, inputs_.currentUid}, images);
  // Taken before the sheet is moved away, in order to find the route that now holds it.
  inventory::ItemSheet* shown = sheet.get();
  ui::BottomSheetOptions options;
  options.key = "inventory-item-sheet";
  options.isScrollControlled = true;
  ui::RouteResult closed = ui::showModalBottomSheet(*this, std::move(sheet), options);
  if (ui::Route* route = ui::Route::maybeOf(*shown)) itemInfoRoute_ = route->shared_from_this();
  co_await closed;
  // If the account changed, closeAccountRoutes() has already reset these fields and the new owner
  // may have opened a sheet of its own, which must not be forgotten here.
  if (owner.holds()) {
    itemInfoOpen_ = false;
    itemInfoRoute_.reset();
  }
}

// Row values carry everything a row depends on, so a changed value is what gets it built again.
// With an offering of item B in flight, A's row has `anyOffering` alone and B's has both flags;
// with none in flight, the empty `offeringId_` equals no id. The generation makes the rows of a
// new account differ even when the records are equal.
void DiroLiteInventory::rebuild() {
  std::vector<InventoryRowValue> rows;
  if (!loading_) {
    const std::uint64_t generation = ownerGeneration_.generation();
    for (const DiroInventoryRecord& record : records_) {
      rows.push_back({record, offeringId_.has_value(), offeringId_ == record.id, generation});
    }
  }
  rows_->assign(std::move(rows));
  if (header_) header_->show(status_, loading_, records_.empty());
  if (refresh_) refresh_->set_sensitive(!loading_);
}

}  // namespace diro::desktop
