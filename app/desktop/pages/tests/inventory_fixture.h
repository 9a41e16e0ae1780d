#pragma once

// What the inventory page tests run the page with: inputs whose calls answer at once or wait
// until the test releases them (with a failure when it says so), a signed-in session that can
// change user, and the page on a navigator in a test window.

#include <diro/accounts/diro_username.h>
#include <diro/accounts/testing/signed_in_test_account.h>
#include <diro/desktop/pages/lite_inventory_page.h>
#include <diro/platform/completer.h>
#include <diro/testing/screen.h>
#include <diro/ui/navigator.h>

#include <gtest/gtest.h>
#include <gtkmm/expander.h>

#include <deque>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace diro::desktop::testing {

using namespace diro::testing;

// One kind of call: how often it came, and the calls waiting for the test.
class HeldCalls {
 public:
  bool hold = false;  // calls wait until released
  int calls = 0;
  std::exception_ptr failNext;  // the next call fails at once

  platform::Task<void> enter() {
    ++calls;
    if (std::exception_ptr failure = std::exchange(failNext, nullptr)) std::rethrow_exception(failure);
    if (!hold) co_return;
    platform::Completer<std::exception_ptr> gate;
    waiting_.push_back(gate);
    std::exception_ptr failure = co_await gate;
    if (failure) std::rethrow_exception(failure);
  }
  std::size_t waiting() const { return waiting_.size(); }
  // Lets the oldest waiting call go on, or fail with `failure`.
  void release(std::exception_ptr failure = nullptr) {
    ASSERT_FALSE(waiting_.empty()) << "no call is waiting";
    platform::Completer<std::exception_ptr> gate = waiting_.front();
    waiting_.pop_front();
    gate.complete(failure);
  }
  void releaseAll() {
    while (!waiting_.empty()) release(std::make_exception_ptr(std::runtime_error("The test ended.")));
  }

 private:
  std::deque<platform::Completer<std::exception_ptr>> waiting_;
};

class FakeInventory {
 public:
  ~FakeInventory() { releaseAll(); }

  std::vector<DiroInventoryRecord> items;
  church::DiroOfferingProgress progress{3, 250000, 40};
  std::vector<std::pair<std::string, std::int64_t>> offered;
  HeldCalls list, item, offering;
  // The fresh record getDiroInventoryItem gives (none: the listed one).
  std::optional<DiroInventoryRecord> fresh;

  DiroLiteInventoryInputs inputs(std::shared_ptr<accounts::DiroAuthController> auth, std::string key = "k") {
    DiroLiteInventoryInputs made;
    made.loadItems = [this]() { return loadItems(); };
    made.offer = [this](DiroInventoryRecord record, std::int64_t quantity) { return offer(record, quantity); };
    made.reloadItem = [this](DiroInventoryRecord record) { return reloadItem(record); };
    made.currentUid = [auth] { return auth->uid(); };
    made.auth = auth;
    made.key = std::move(key);
    return made;
  }
  void releaseAll() {
    list.releaseAll();
    item.releaseAll();
    offering.releaseAll();
  }

 private:
  platform::Task<std::vector<DiroInventoryRecord>> loadItems() {
    std::vector<DiroInventoryRecord> answer = items;  // as they were when the call came
    co_await list.enter();
    co_return answer;
  }
  platform::Task<church::DiroOfferingProgress> offer(DiroInventoryRecord record, std::int64_t quantity) {
    co_await offering.enter();
    offered.emplace_back(record.id, quantity);
    co_return progress;
  }
  platform::Task<DiroInventoryRecord> reloadItem(DiroInventoryRecord record) {
    co_await item.enter();
    co_return fresh.value_or(record);
  }
};

inline DiroInventoryRecord candle(std::int64_t quantity = 3) {
  return {"p1", "Candle", "Altar", "Beeswax, hand dipped.", quantity, "", 25};
}
inline DiroInventoryRecord lamp(std::int64_t quantity = 2) { return {"p2", "Lamp", "Altar", "", quantity, "", 90}; }

class InventoryScreen : public ::testing::Test {
 protected:
  void SetUp() override { window_.show(navigator_); }
  void TearDown() override {
    // The page goes while its navigator still stands, then what it left waiting ends.
    while (!navigator_.history().empty()) navigator_.removeRoute(navigator_.history().back());
    settle();
    store_.releaseAll();
    pump();
  }

  DiroLiteInventory& open(DiroLiteInventory::Options options = {}) {
    auto page = std::make_unique<DiroLiteInventory>(store_.inputs(account_.controller), options);
    DiroLiteInventory& made = *page;
    (void)navigator_.push(std::make_shared<ui::PageRoute>(std::move(page), ui::RouteSettings{"inventory"}));
    settle();
    return made;
  }
  void settle() {
    pump();
    pumpFrame(navigator_);
    pump();
  }
  // Signs the session in as another user.
  void switchUser(const std::string& username = "second") {
    account_.backend.addAccount(accounts::DiroUsername::firebaseEmail(username),
                                accounts::testing::SignedInTestAccount::kPassword);
    ASSERT_TRUE(platform::runUntilComplete(
        account_.controller->signIn(username, accounts::testing::SignedInTestAccount::kPassword)));
    settle();
  }
  // Opens the item's row (a tap on its name) unless it is open.
  void expand(const std::string& id) {
    if (find<Gtk::Expander>(navigator_, "inventory-expand-" + id).get_expanded()) return;
    tap(find<Gtk::Widget>(navigator_, "inventory-name-" + id));
    settle();
  }
  void typeAmount(const std::string& id, const std::string& text) {
    Gtk::Widget& field = find<Gtk::Widget>(navigator_, "inventory-offering-quantity-" + id + "-input");
    tap(field);
    pressKey(field, GDK_KEY_a, GDK_CONTROL_MASK);
    typeInto(field, text);
    settle();
  }
  // The window holds the page and the sheets over it.
  std::string textOfKey(const std::string& key) { return find<Gtk::Label>(window_.window(), key).get_text(); }
  std::string status() {
    Gtk::Widget* box = maybeFind(navigator_, "inventory-status-box");
    return box ? textOfKey("inventory-status") : "";
  }
  Gtk::Button& offerButton(const std::string& id) { return find<Gtk::Button>(navigator_, "inventory-offer-" + id); }

  FakeInventory store_;
  accounts::testing::SignedInTestAccount account_;
  TestWindow window_;
  ui::Navigator navigator_;
};

}  // namespace diro::desktop::testing
