#pragma once

// DiroAccountRouteGuard: the box the home puts around its dashboard. When the signed-in account
// changes it runs the home's identity step at once and, after the next frame, closes every
// page of the nearest navigator above its first one, so nothing of the previous user stays
// open. A token refresh (the same identity key) changes nothing.

#include <diro/accounts/diro_auth_controller.h>
#include <diro/platform/lifetime.h>
#include <diro/platform/listener_list.h>

#include <gtkmm/box.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace diro::accounts {

class DiroAccountRouteGuard : public Gtk::Box {
 public:
  using IdentityKey = std::function<std::optional<std::string>()>;

  DiroAccountRouteGuard(std::shared_ptr<DiroAuthController> controller, IdentityKey identityKey,
                        std::function<void()> onIdentityChanged, std::unique_ptr<Gtk::Widget> child);
  ~DiroAccountRouteGuard() override;

  // The guard built again: a new controller moves the listener over; either way the key is
  // read once more.
  void update(std::shared_ptr<DiroAuthController> controller);

  Gtk::Widget& child() { return *child_; }

 private:
  void check();
  platform::Task<void> closePagesAfterNextFrame();

  std::shared_ptr<DiroAuthController> controller_;
  IdentityKey identityKey_;
  std::function<void()> onIdentityChanged_;
  std::unique_ptr<Gtk::Widget> child_;
  std::optional<std::string> lastKey_;
  platform::Subscription subscription_;
  platform::Lifetime lifetime_;
};

}  // namespace diro::accounts
