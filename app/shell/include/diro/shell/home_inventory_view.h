#pragma once

// The inventory as the home opens it: the inventory page over a store client bound to the user
// signed in, built again on every change the session controller announces. The page's key is
// "inventory-owner:" and the user id ("signed-out" for nobody): a change of user gives a fresh
// page over a client of the new user; with the same user the page keeps its state and takes
// the new client.

#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>

#include <memory>
#include <string>

namespace diro::accounts {
class DiroAuthController;
}
namespace diro::desktop {
class DiroLiteInventory;
}

namespace diro::shell {

class DiroHomeInventoryView : public Gtk::Box {
 public:
  static constexpr const char* kKeyPrefix = "inventory-owner:";

  explicit DiroHomeInventoryView(std::shared_ptr<accounts::DiroAuthController> session);
  ~DiroHomeInventoryView() override;

  // The key of the page shown now.
  const std::string& key() const { return key_; }
  desktop::DiroLiteInventory& page() { return *page_; }

 private:
  void rebuild();

  std::shared_ptr<accounts::DiroAuthController> session_;
  std::string key_;
  std::unique_ptr<desktop::DiroLiteInventory> page_;
  platform::Subscription sessionChanged_;
};

}  // namespace diro::shell
