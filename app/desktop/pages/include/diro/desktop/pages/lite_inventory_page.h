#pragma once

// DiroLiteInventory: the signed-in user's Ring items, each with its full information in a
// sheet and an amount to offer on the altar. The page owns no network code: it runs the
// inputs it is given (diro/desktop/lite_inventory.h) and follows the session. Everything it
// shows belongs to one account: when the signed-in user changes it drops what it showed,
// closes the sheet and page it opened for the previous user and loads again; a result of a
// wait that began for another account, or before a newer load, changes nothing.
//
// An offering whose answer never came (a time-out, a lost connection, an unreadable reply)
// may have been made: the item stays "CONFIRMING" while the list reloads, and the page then
// asks the user to check the inventory; only a refusal says the inventory was not changed.

#include <diro/desktop/lite_inventory.h>
#include <diro/platform/http.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>
#include <diro/ui/list_model.h>
#include <diro/ui/route.h>

#include <gtkmm/box.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace diro::desktop {

namespace inventory {
class InventoryHeader;
struct InventoryRowValue;
}  // namespace inventory

class DiroLiteInventory : public Gtk::Box {
 public:
  static constexpr const char* kSignedOut = "Sign in to view your inventory.";
  static constexpr const char* kLoaded = "Verified inventory loaded.";
  static constexpr const char* kLoadFailed =
      "Firebase inventory could not be confirmed. Local drafts remain available.";
  static constexpr const char* kOfferingRefused =
      "Firebase did not confirm the offering. Your inventory was not changed.";
  static constexpr const char* kOfferingUnconfirmed =
      "Firebase could not confirm the offering. Check your inventory before offering again.";

  struct Options {
    // Where item thumbnails are fetched; null: the application's shared client.
    platform::HttpClient* images = nullptr;
  };

  explicit DiroLiteInventory(DiroLiteInventoryInputs inputs);
  DiroLiteInventory(DiroLiteInventoryInputs inputs, Options options);
  ~DiroLiteInventory() override;

  // New inputs from the builder: the session listener moves to a new session object, the
  // account is checked again, and a new list loader loads the list again.
  void updateInputs(DiroLiteInventoryInputs inputs);

  const std::optional<std::string>& status() const { return status_; }
  bool loading() const { return loading_; }
  const std::optional<std::string>& offeringId() const { return offeringId_; }

  // The amount an item may be offered with now, or the sentence that says why not.
  std::optional<std::int64_t> offeringQuantity(const DiroInventoryRecord& record) const;
  std::optional<std::string> offeringQuantityError(const DiroInventoryRecord& record) const;

 private:
  void listenTo(const std::shared_ptr<accounts::DiroAuthController>& auth);
  std::string boundOwner() const;
  // Whether work that began under `ticket` still belongs to the page's account now.
  bool owns(const platform::LifetimeTicket& ticket) const;
  bool listed(const std::string& id) const;
  platform::Task<void> load();
  void handleOwnerChanged();
  void closeAccountRoutes();
  platform::Task<void> offer(DiroInventoryRecord record);
  platform::Task<void> showItemInformation(DiroInventoryRecord record);
  void storeDraft(const DiroInventoryRecord& record, const std::string& text);
  void rebuild();
  std::unique_ptr<Gtk::Widget> buildRow(int index);
  std::unique_ptr<Gtk::Widget> buildScreen();

  DiroLiteInventoryInputs inputs_;
  Options options_;
  std::vector<DiroInventoryRecord> records_;
  std::optional<std::string> status_;
  bool loading_ = false;
  std::optional<std::string> offeringId_;
  std::map<std::string, std::string> quantityDrafts_;
  std::string owner_;
  std::shared_ptr<ui::Route> itemInfoRoute_;
  std::shared_ptr<ui::Route> offeringRoute_;
  bool itemInfoOpen_ = false;

  std::unique_ptr<ui::VectorListModel<inventory::InventoryRowValue>> rows_;
  inventory::InventoryHeader* header_ = nullptr;
  Gtk::Widget* refresh_ = nullptr;
  platform::Subscription sessionListener_;
  // The account generation (its user is the bound owner; ended on removal) and the load
  // generation; declared last so that they end before the rest goes.
  platform::Lifetime loadGeneration_;
  platform::Lifetime ownerGeneration_;
};

}  // namespace diro::desktop
