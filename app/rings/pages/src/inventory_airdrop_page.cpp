/*
 * Lets the user give an inventory item to one chat recipient and keeps the request in a store
 * until its outcome is settled. load() looks for a saved gift and then fetches the inventory; a
 * clicked row goes through select(), confirm() asks and claims the request, and send() passes it
 * to the service and clears the record after a definite answer. State lives in plain fields, and
 * rebuild() derives the visible screen from them. The coroutines test a currentCheck() after their
 * waits, because the page can close or the account can change meanwhile.
 */
#include <diro/rings/pages/inventory_airdrop_page.h>

#include "rings_page_parts.h"

#include <diro/dashboard/aleph_loader.h>
#include <diro/dashboard/app_bar.h>
#include <diro/ui/dialog.h>
#include <diro/ui/keys.h>
#include <diro/ui/list_view.h>
#include <diro/ui/route.h>

#include <gtkmm/image.h>

namespace diro::rings::pages {

// Equality covers the two flags as well as the item, so a row whose selection alone changed
// compares unequal. The defaulted operator needs the item type to be comparable too.
struct AirdropRowValue {
  DiroStoreInventoryItem item;
  bool selected = false;
  bool enabled = true;
  bool operator==(const AirdropRowValue&) const = default;
};

namespace {

// A null icon gives text alone. The content is shown here because rebuild() adds it after the
// constructor's show_all_children() has already run.
Gtk::Widget& iconAndLabel(const char* icon, const std::string& text) {
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  row->set_halign(Gtk::ALIGN_CENTER);
  if (icon) {
    auto* image = Gtk::make_managed<Gtk::Image>();
    image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    row->pack_start(*image, Gtk::PACK_SHRINK);
  }
  row->pack_start(*Gtk::make_managed<Gtk::Label>(text), Gtk::PACK_SHRINK);
  row->show_all();
  return *row;
}

// A button holds a single child, so the old one has to go before the new one is added. A button
// with no child yet is fine.
void setButtonContent(Gtk::Button& button, Gtk::Widget& content) {
  if (Gtk::Widget* old = button.get_child()) delete old;
  button.add(content);
}

}  // namespace

// Row keys come from the item id, so ids must be distinct within one inventory. Without an image
// client in the options, pictures use the shared one.
DiroInventoryAirdropPage::DiroInventoryAirdropPage(std::shared_ptr<DiroStoreService> service, std::string uid,
                                                   std::string chatId, std::string recipientUid,
                                                   std::string recipientName, std::function<bool()> isCurrentAccount,
                                                   std::shared_ptr<accounts::DiroAuthController> auth,
                                                   DiroInventoryAirdropOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      service_(std::move(service)),
      uid_(std::move(uid)),
      chatId_(std::move(chatId)),
      recipientUid_(std::move(recipientUid)),
      recipientName_(std::move(recipientName)),
      isCurrentAccount_(std::move(isCurrentAccount)),
      auth_(std::move(auth)),
      options_(options),
      pictures_(options_.images ? *options_.images : platform::HttpClient::shared()),
      rows_(std::make_unique<ui::VectorListModel<AirdropRowValue>>(
          [](const AirdropRowValue& row) { return "airdrop-item-" + row.item.id; })) {
  ui::setKey(*this, "airdrop-page");
  get_style_context()->add_class("diro-scaffold");
  buildScreen();
  // status_ and quantityRow_ are marked no-show-all, so this call passes over them and rebuild()
  // decides when they appear.
  show_all_children();
  // A null auth_ means no change notifications; current() still asks the account predicate at each
  // use.
  if (auth_) authChanges_ = auth_->listen([this] { accountChanged(); });
  rebuild();
  lifetime_.spawn(load(), "Loading the inventory to give");
}

// The listener captures this, so it is dropped before the lifetime ends and the members are
// destroyed.
DiroInventoryAirdropPage::~DiroInventoryAirdropPage() {
  authChanges_ = {};
  lifetime_.end();
}

// A missing account predicate counts as not current. accountChanged_ is not set back in these
// methods, so a page that saw a change stays dead even if the first account returns.
bool DiroInventoryAirdropPage::current() const {
  return !lifetime_.ended() && !accountChanged_ && isCurrentAccount_ && isCurrentAccount_();
}

// The ticket is tested first on purpose: the check may run after the page is gone, and current()
// reads members through this. Swapping the two operands would touch a destroyed page.
std::function<bool()> DiroInventoryAirdropPage::currentCheck() {
  return [this, ticket = lifetime_.ticket()] { return ticket.holds() && current(); };
}

// Builds both the live and the dead screen up front. It must run before the first rebuild(), which
// switches between them by name and dereferences fewer_ and more_.
void DiroInventoryAirdropPage::buildScreen() {
  auto* live = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*live, "airdrop-live");
  live->pack_start(ringsAppBar("AirDrop inventory", nullptr, {}), Gtk::PACK_SHRINK);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  column->set_border_width(16);
  column->pack_start(ringsLabel("Gift inventory to " + recipientName_, "diro-title-medium", "airdrop-recipient"),
                     Gtk::PACK_SHRINK);
  ui::setKey(status_, "airdrop-status");
  status_.get_style_context()->add_class("diro-body-medium");
  status_.set_line_wrap(true);
  status_.set_xalign(0);
  status_.set_no_show_all(true);
  column->pack_start(status_, Gtk::PACK_SHRINK);

  dashboard::DiroAlephLoader& loading = ringsLoadingEmblem(88);
  ui::setKey(loading, "airdrop-loading");
  body_.add(loading, "loading");
  ui::setKey(pendingLine_, "airdrop-pending");
  pendingLine_.get_style_context()->add_class("diro-title-medium");
  pendingLine_.set_line_wrap(true);
  pendingLine_.set_justify(Gtk::JUSTIFY_CENTER);
  body_.add(pendingLine_, "pending");
  body_.add(ringsLabel("No items in inventory", "diro-body-large", "airdrop-empty", true), "empty");
  ui::setKey(retry_, "airdrop-retry");
  retry_.set_label("Retry inventory");
  retry_.get_style_context()->add_class("diro-outlined");
  retry_.set_halign(Gtk::ALIGN_CENTER);
  retry_.set_valign(Gtk::ALIGN_CENTER);
  // loading_ is set and drawn before the coroutine starts, so the loader replaces the button at
  // once.
  retry_.signal_clicked().connect([this] {
    if (needsReview_ || !current()) return;
    loading_ = true;
    rebuild();
    lifetime_.spawn(load(), "Loading the inventory to give");
  });
  body_.add(retry_, "retry");
  auto* list = Gtk::make_managed<ui::ListView>(*rows_, [this](int index) { return buildRow(index); },
                                               ui::ListViewOptions{.rowSpacing = 8, .estimatedRowHeight = 72});
  ui::setKey(*list, "airdrop-list");
  body_.add(*list, "list");
  body_.set_vexpand(true);
  column->pack_start(body_, Gtk::PACK_EXPAND_WIDGET);

  fewer_ = &dashboard::diroIconButton("list-remove-symbolic", "Fewer items", "airdrop-quantity-remove");
  // The handler checks the lower bound itself and does not rely on the button's sensitivity. At
  // quantity 1 a click changes nothing.
  fewer_->signal_clicked().connect([this] {
    if (sending_ || quantity_ <= 1) return;
    --quantity_;
    rebuild();
  });
  more_ = &dashboard::diroIconButton("list-add-symbolic", "More items", "airdrop-quantity-add");
  // The stock of the selected item is the upper bound: with 3 available the count goes 1, 2, 3 and
  // then stays.
  more_->signal_clicked().connect([this] {
    if (sending_ || !selected_ || quantity_ >= selected_->quantity) return;
    ++quantity_;
    rebuild();
  });
  ui::setKey(quantityLabel_, "airdrop-quantity");
  quantityLabel_.get_style_context()->add_class("diro-title-medium");
  quantityRow_.set_halign(Gtk::ALIGN_CENTER);
  quantityRow_.pack_start(*fewer_, Gtk::PACK_SHRINK);
  quantityRow_.pack_start(quantityLabel_, Gtk::PACK_SHRINK);
  quantityRow_.pack_start(*more_, Gtk::PACK_SHRINK);
  quantityRow_.set_no_show_all(true);
  column->pack_start(quantityRow_, Gtk::PACK_SHRINK);

  ui::setKey(confirm_, "airdrop-confirm");
  confirm_.get_style_context()->add_class("diro-filled");
  confirm_.set_size_request(-1, 52);
  confirm_.signal_clicked().connect([this] { lifetime_.spawn(confirm(), "Giving an inventory item"); });
  column->pack_start(confirm_, Gtk::PACK_SHRINK);
  live->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);
  screens_.add(*live, "live");

  auto* dead = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL);
  ui::setKey(*dead, "airdrop-account-changed");
  dead->pack_start(ringsAppBar("AirDrop", nullptr, {}), Gtk::PACK_SHRINK);
  Gtk::Label& sentence = ringsLabel(kAccountChanged, "diro-body-large", "airdrop-account-changed-text", true);
  sentence.set_valign(Gtk::ALIGN_CENTER);
  sentence.set_vexpand(true);
  sentence.set_margin_start(24);
  sentence.set_margin_end(24);
  dead->pack_start(sentence, Gtk::PACK_EXPAND_WIDGET);
  screens_.add(*dead, "dead");
  pack_start(screens_, Gtk::PACK_EXPAND_WIDGET);
}

// The saved gift is read before the inventory, because an unresolved gift takes precedence over
// choosing a new one. Finding one does not skip the inventory request.
platform::Task<void> DiroInventoryAirdropPage::load() {
  std::function<bool()> stillCurrent = currentCheck();
  // The store is created once and bound to account, chat and recipient. confirm() and send()
  // dereference it without a check, so they depend on load() having come this far.
  if (!store_) store_.emplace(platform::PreferenceStore::shared(), uid_, chatId_, recipientUid_);
  if (!stillCurrent()) co_return;
  // The copy lives in the coroutine frame, so the wait below does not lean on a page member.
  const DiroPendingGiftStore store = *store_;
  bool unreadable = false;
  try {
    platform::Task<std::optional<DiroPendingGift>> reading = store.read();
    std::optional<DiroPendingGift> saved = co_await std::move(reading);
    if (!stillCurrent()) co_return;
    // An empty result leaves pending_ as it was instead of clearing it.
    if (saved) pending_ = std::move(saved);
  } catch (const std::exception&) {
    unreadable = true;
  }
  if (unreadable) {
    if (!stillCurrent()) co_return;
    // The inventory stays unread: nothing may be chosen until the saved gift is looked at.
    needsReview_ = true;
    message_ = kNeedsReview;
    loading_ = false;
    rebuild();
    co_return;
  }

  // Holding a shared pointer keeps the service alive through the wait, even if the page goes away
  // first.
  std::shared_ptr<DiroStoreService> service = service_;
  bool failed = false;
  try {
    platform::Task<std::vector<DiroStoreInventoryItem>> loadingItems = service->loadInventory();
    std::vector<DiroStoreInventoryItem> items = co_await std::move(loadingItems);
    if (stillCurrent()) items_ = std::move(items);
  } catch (const std::exception&) {
    failed = true;
  }
  if (!stillCurrent()) co_return;
  if (failed) message_ = needsReview_ ? kNeedsReview : kInventoryFailed;
  loading_ = false;
  rebuild();
}

// With a gift pending, the button repeats that gift without asking again and ignores the
// selection. Otherwise it asks, claims the request in the store and then sends it.
platform::Task<void> DiroInventoryAirdropPage::confirm() {
  if (!current() || sending_ || needsReview_) co_return;
  if (pending_) {
    platform::Task<void> retrying = send(*pending_);
    co_await std::move(retrying);
    co_return;
  }
  // The range is checked again before anything is asked. select() starts at 1, so an item with 0
  // available is stopped by this line.
  if (!selected_ || quantity_ <= 0 || quantity_ > selected_->quantity) co_return;
  // Item and quantity are copied so that the text of the dialog and the request built after it
  // describe the same gift.
  const DiroStoreInventoryItem item = *selected_;
  const std::int64_t quantity = quantity_;
  std::function<bool()> stillCurrent = currentCheck();

  ui::RouteResult answered = ui::showAlertDialog(
      *this,
      ui::AlertDialog{.title = "Gift " + std::to_string(quantity) + " " + item.name + " to " + recipientName_ + "?",
                      .message = "These items will leave your inventory. Your chat receives an AirDrop receipt when "
                                 "delivery is confirmed.",
                      .actions = {{.label = "Cancel", .value = false, .key = "airdrop-send-cancel"},
                                  {.label = "Send gift", .value = true, .key = "airdrop-send-confirmed", .filled = true}}},
      ui::DialogOptions{.key = "airdrop-confirm-dialog"});
  std::optional<bool> yes = co_await answered.as<bool>();
  // A dialog closed without an answer counts as Cancel, and so does an account change while it was
  // open.
  if (!yes || !*yes || !stillCurrent()) co_return;

  // The key is made once, after the user agrees. It is stored with the gift, which lets a later
  // retry present the same key.
  const DiroPendingGift gift{item.id, item.name, quantity, recipientUid_, diroNewGiftKey()};
  sending_ = true;
  message_.reset();
  rebuild();
  const DiroPendingGiftStore store = *store_;
  std::optional<DiroPendingGift> claimed;
  try {
    // The claim returns the gift the store holds for this chat, which may be an earlier one. That
    // is why the result is compared with the request before anything is sent.
    platform::Task<DiroPendingGift> claiming = store.claim(gift, currentCheck());
    claimed = co_await std::move(claiming);
  } catch (const std::exception&) {
  }
  if (!stillCurrent()) co_return;
  if (claimed) pending_ = claimed;
  if (!claimed || !claimed->sameRequest(gift)) {
    // Nothing was sent: either nothing could be saved, or another gift of this chat waits.
    message_ = claimed ? kAnotherPending : kNotSaved;
    sending_ = false;
    rebuild();
    co_return;
  }
  // send() returns at once while sending_ is set, so the flag must drop first; send() raises it
  // again itself.
  sending_ = false;
  platform::Task<void> sending = send(gift);
  co_await std::move(sending);
}

// The gift is taken by value because confirm() passes *pending_, and this coroutine resets
// pending_ while it still needs the request.
platform::Task<void> DiroInventoryAirdropPage::send(DiroPendingGift gift) {
  if (!current() || sending_) co_return;
  std::function<bool()> stillCurrent = currentCheck();
  sending_ = true;
  message_.reset();
  rebuild();
  const DiroPendingGiftStore store = *store_;
  std::shared_ptr<DiroStoreService> service = service_;
  const std::string chatId = chatId_;

  // The outcome is carried out of the try block because co_await is not allowed inside a catch
  // handler, and clearing the store has to wait. It starts as unknown, the case that keeps the
  // saved gift.
  enum class Outcome { delivered, anotherPending, refused, unknown } outcome = Outcome::unknown;
  std::string reason;
  try {
    // The request is claimed again even when confirm() has just done so, so a retry also goes out
    // only while the store holds that same request.
    platform::Task<DiroPendingGift> claiming = store.claim(gift, currentCheck());
    DiroPendingGift claimed = co_await std::move(claiming);
    // Checked between claim and delivery, so a changed account stops the gift before the service
    // is called.
    if (!stillCurrent()) co_return;
    if (!claimed.sameRequest(gift)) {
      pending_ = claimed;
      outcome = Outcome::anotherPending;
    } else {
      // A retry repeats the first request exactly, its key included.
      platform::Task<void> giving =
          service->airdropInventory(chatId, gift.key, gift.productId, gift.quantity, gift.recipientUid);
      co_await std::move(giving);
      outcome = Outcome::delivered;
    }
  } catch (const DiroInventoryGiftRejected& refusal) {
    outcome = Outcome::refused;
    reason = refusal.what();
  } catch (const std::exception&) {
    outcome = Outcome::unknown;
  }
  // After an account change the saved request stays, and keeps the outcome recoverable.
  if (!stillCurrent()) co_return;

  // Only a definite answer may clear the record. After any other error the gift may or may not
  // have arrived, so the record and its key stay for a retry.
  if (outcome == Outcome::delivered || outcome == Outcome::refused) {
    bool cleared = false;
    try {
      platform::Task<bool> clearing = store.clear(gift);
      cleared = co_await std::move(clearing);
    } catch (const std::exception&) {
    }
    if (!stillCurrent()) co_return;
    if (outcome == Outcome::delivered) {
      if (cleared) {
        closeDelivered();
        co_return;
      }
      message_ = kDeliveredNotCleared;
    } else if (cleared) {
      // The refused gift and the selection are dropped and the inventory is fetched anew, since
      // the known quantities may be out of date. sending_ stays set throughout, which keeps the
      // controls locked. The refusal text survives unless load() fails and puts its own message in
      // place.
      pending_.reset();
      selected_.reset();
      message_ = "Gift was not sent. " + reason;
      loading_ = true;
      rebuild();
      platform::Task<void> reloading = load();
      co_await std::move(reloading);
      if (!stillCurrent()) co_return;
    } else {
      message_ = kRefusedNotCleared;
    }
  } else if (outcome == Outcome::anotherPending) {
    message_ = kAnotherPending;
  } else {
    message_ = kNotConfirmed;
  }
  sending_ = false;
  rebuild();
}

// The route closes with true as its result, which tells whoever opened the page that the gift was
// delivered.
void DiroInventoryAirdropPage::closeDelivered() {
  sending_ = false;
  pending_.reset();
  if (ui::Route* route = ui::Route::maybeOf(*this)) {
    route->close(true);
    return;
  }
  rebuild();  // outside a route there is nothing to close
}

// A notification that leaves the same account current is ignored. Otherwise the flag is set before
// rebuild(), which then finds current() false and shows the dead screen.
void DiroInventoryAirdropPage::accountChanged() {
  if (lifetime_.ended() || (isCurrentAccount_ && isCurrentAccount_())) return;
  accountChanged_ = true;
  items_.clear();
  selected_.reset();
  rebuild();
}

// The quantity restarts at 1, because a count chosen for one item may exceed the stock of the
// next.
void DiroInventoryAirdropPage::select(const DiroStoreInventoryItem& item) {
  if (sending_ || needsReview_ || !current()) return;
  selected_ = item;
  quantity_ = 1;
  rebuild();
}

std::unique_ptr<Gtk::Widget> DiroInventoryAirdropPage::buildRow(int index) {
  const AirdropRowValue& value = rows_->at(index);
  // The click handler outlives this call, so it needs its own copy of the item and not a reference
  // into the model.
  const DiroStoreInventoryItem item = value.item;
  auto row = std::make_unique<Gtk::Button>();
  row->get_style_context()->add_class("diro-list-tile");
  row->set_relief(Gtk::RELIEF_NONE);
  if (value.selected) row->set_state_flags(Gtk::STATE_FLAG_SELECTED, false);
  auto* content = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* picture = Gtk::make_managed<ui::NetworkPicture>(
      pictures_, item.thumbnailUrl,
      ui::NetworkPicture::Options{.width = 48,
                                  .height = 48,
                                  .emptyIcon = "package-x-generic-symbolic",
                                  .failedIcon = "package-x-generic-symbolic"});
  content->pack_start(*picture, Gtk::PACK_SHRINK);
  auto* text = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  text->set_valign(Gtk::ALIGN_CENTER);
  text->pack_start(ringsLabel(item.name, "diro-title-medium"), Gtk::PACK_SHRINK);
  text->pack_start(ringsLabel("Available: " + std::to_string(item.quantity), "diro-body-medium"), Gtk::PACK_SHRINK);
  content->pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  row->add(*content);
  row->set_sensitive(value.enabled);
  row->signal_clicked().connect([this, item] { select(item); });
  row->show_all();
  return row;
}

// Derives the whole screen from the fields and may be called at any time after buildScreen().
// Callers change the fields first and then call it.
void DiroInventoryAirdropPage::rebuild() {
  if (!current()) {
    screens_.set_visible_child("dead");
    return;
  }
  screens_.set_visible_child("live");
  if (message_) {
    status_.set_text(*message_);
    status_.show();
  } else {
    status_.hide();
  }

  std::vector<AirdropRowValue> rows;
  for (const DiroStoreInventoryItem& item : items_) {
    rows.push_back({item, selected_ && selected_->id == item.id, !sending_ && !needsReview_});
  }
  rows_->assign(std::move(rows));
  // The order sets the priority: loading hides a pending gift, and a pending gift hides the list
  // even when items are there to choose.
  if (loading_) {
    body_.set_visible_child("loading");
  } else if (pending_) {
    pendingLine_.set_text("Pending gift: " + pending_->name + " × " + std::to_string(pending_->quantity));
    body_.set_visible_child("pending");
  } else if (items_.empty()) {
    retry_.set_sensitive(!needsReview_);
    // An empty inventory with a message offers a retry; without one it is plainly empty.
    body_.set_visible_child(message_ ? "retry" : "empty");
  } else {
    body_.set_visible_child("list");
  }

  // With 3 available and quantity 1, the minus button is off and the plus button on; at 3 it is
  // the reverse.
  if (!pending_ && selected_) {
    quantityLabel_.set_text(std::to_string(quantity_));
    fewer_->set_sensitive(!sending_ && quantity_ > 1);
    more_->set_sensitive(!sending_ && quantity_ < selected_->quantity);
    // The row is no-show-all, so the page's show_all_children() skipped its children as well. They
    // are shown here before the row itself.
    quantityRow_.show_all_children();
    quantityRow_.show();
  } else {
    quantityRow_.hide();
  }

  if (sending_) {
    setButtonContent(confirm_, iconAndLabel("content-loading-symbolic", "Checking gift…"));
  } else if (pending_) {
    setButtonContent(confirm_, iconAndLabel(nullptr, "Check / retry gift"));
  } else {
    setButtonContent(confirm_, iconAndLabel("mail-send-symbolic", "AirDrop item"));
  }
  // Either a selection or a pending gift is enough, since confirm() handles both.
  confirm_.set_sensitive(!sending_ && !loading_ && !needsReview_ && (selected_ || pending_));
}

}  // namespace diro::rings::pages
