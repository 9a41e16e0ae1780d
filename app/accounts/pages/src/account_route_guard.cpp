/*
 * Compares the identity key each time the controller reports a change and acts when it differs
 * from the last one seen. The callback runs at once, while the pages close in a task that waits
 * for the next frame and ends with the guard's lifetime.
 */
#include <diro/accounts/pages/account_route_guard.h>

#include <diro/ui/navigator.h>
#include <diro/ui/route.h>
#include <diro/ui/scheduling.h>

namespace diro::accounts {

DiroAccountRouteGuard::DiroAccountRouteGuard(std::shared_ptr<DiroAuthController> controller, IdentityKey identityKey,
                                             std::function<void()> onIdentityChanged,
                                             std::unique_ptr<Gtk::Widget> child)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      controller_(std::move(controller)),
      identityKey_(std::move(identityKey)),
      onIdentityChanged_(std::move(onIdentityChanged)),
      child_(std::move(child)) {
  pack_start(*child_, Gtk::PACK_EXPAND_WIDGET);
  // Read before listening, so the account present at the start does not count as a change.
  lastKey_ = identityKey_();
  subscription_ = controller_->listen([this] { check(); });
}

DiroAccountRouteGuard::~DiroAccountRouteGuard() {
  lifetime_.end();
  subscription_.cancel();
}

void DiroAccountRouteGuard::update(std::shared_ptr<DiroAuthController> controller) {
  if (controller && controller != controller_) {
    subscription_.cancel();
    controller_ = std::move(controller);
    subscription_ = controller_->listen([this] { check(); });
  }
  check();
}

void DiroAccountRouteGuard::check() {
  std::optional<std::string> key = identityKey_();
  if (key == lastKey_) return;
  // Stored before the callback runs, so a check() set off from inside it finds equal keys and
  // returns.
  lastKey_ = std::move(key);
  if (onIdentityChanged_) onIdentityChanged_();
  lifetime_.spawn(closePagesAfterNextFrame(), "Account change: closing pages");
}

platform::Task<void> DiroAccountRouteGuard::closePagesAfterNextFrame() {
  platform::LifetimeTicket ticket = lifetime_.ticket();
  ui::NextFrame frame(*this);
  co_await frame;
  // The guard may have gone during the frame, so this comes before the navigator is looked up.
  ticket.check();
  if (ui::Navigator* navigator = ui::Navigator::maybeOf(*this)) {
    navigator->popUntil([](const ui::Route& route) { return route.isFirst(); });
  }
}

}  // namespace diro::accounts
