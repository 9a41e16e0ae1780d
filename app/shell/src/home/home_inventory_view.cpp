/*
 * Shows the inventory page for whoever is signed in and follows the session. Each session change
 * calls rebuild(), which makes a new store client and a new set of page inputs. The same account
 * keeps its page and gets the new inputs; another account gets a new page.
 */
#include <diro/shell/home_inventory_view.h>

#include <diro/accounts/diro_auth_controller.h>
#include <diro/desktop/pages/lite_inventory_page.h>
#include <diro/rings/store_service.h>

namespace diro::shell {

namespace {

using rings::DiroStoreService;

// Each operation holds its client until it ends: a rebuild may replace the client meanwhile.
platform::Task<std::vector<rings::DiroStoreInventoryItem>> loadInventoryOf(std::shared_ptr<DiroStoreService> client) {
  // The client is a parameter, so it lives in this coroutine's frame until the load has ended,
  // even if the page has dropped its callbacks by then.
  platform::Task<std::vector<rings::DiroStoreInventoryItem>> loading = client->loadInventory();
  co_return co_await std::move(loading);
}

platform::Task<rings::DiroStoreInventoryItem> loadItemOf(std::shared_ptr<DiroStoreService> client, std::string productId) {
  platform::Task<rings::DiroStoreInventoryItem> loading = client->loadInventoryItem(std::move(productId));
  co_return co_await std::move(loading);
}

platform::Task<church::DiroOfferingProgress> offerOf(std::shared_ptr<DiroStoreService> client, std::string productId,
                                                     std::int64_t quantity) {
  platform::Task<church::DiroOfferingProgress> offering = client->offerInventory(std::move(productId), quantity);
  co_return co_await std::move(offering);
}

}  // namespace

DiroHomeInventoryView::DiroHomeInventoryView(std::shared_ptr<accounts::DiroAuthController> session)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), session_(std::move(session)) {
  rebuild();
  // The first rebuild has already run, so the page exists before any session change arrives.
  sessionChanged_ = session_->listen([this] { rebuild(); });
}

DiroHomeInventoryView::~DiroHomeInventoryView() = default;

void DiroHomeInventoryView::rebuild() {
  const std::optional<std::string> uid = session_->uid();
  auto client = std::make_shared<rings::DiroStoreService>(session_, uid);
  std::shared_ptr<accounts::DiroAuthController> session = session_;
  // The key tells accounts apart: user "u1" gives the prefix followed by "u1", and no user gives
  // the prefix followed by "signed-out".
  std::string key = kKeyPrefix + (uid ? *uid : std::string("signed-out"));
  desktop::DiroLiteInventoryInputs inputs = rings::buildDiroInventory(
      [client] { return loadInventoryOf(client); }, [session] { return session->uid(); }, session_, key,
      [client](std::string productId) { return loadItemOf(client, std::move(productId)); },
      [client](std::string productId, std::int64_t quantity) { return offerOf(client, std::move(productId), quantity); });
  // On the first call page_ is null, so a page is made whatever the key is.
  if (page_ && key == key_) {
    page_->updateInputs(std::move(inputs));
    return;
  }
  // Another account: a fresh page; the old one goes with what it showed.
  key_ = std::move(key);
  // The old page leaves the box before the assignment below destroys it.
  if (page_) remove(*page_);
  page_ = std::make_unique<desktop::DiroLiteInventory>(std::move(inputs));
  pack_start(*page_, Gtk::PACK_EXPAND_WIDGET);
  page_->show();
}

}  // namespace diro::shell
