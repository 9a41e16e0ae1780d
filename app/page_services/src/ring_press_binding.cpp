/*
 * Forwards page requests to the attached host and answers false while there is none. The host
 * pointer is borrowed, so a host has to detach before it goes. Native-surface owners are gathered
 * in a set, and the flag that listeners see catches up a microtask later.
 */
#include <diro/page_services/ring_press_binding.h>

#include <diro/ui/scheduling.h>

namespace diro::page_services {

DiroRingPressBinding::DiroRingPressBinding() = default;

DiroRingPressBinding::~DiroRingPressBinding() = default;

bool DiroRingPressBinding::showHome() {
  if (!host_) return false;
  host_->showHome();
  return true;
}

// frame is taken by value, so after a false return it is already destroyed and the caller needs
// another widget to show.
bool DiroRingPressBinding::openPage(std::unique_ptr<Gtk::Widget> frame, ui::RouteSettings settings) {
  if (!host_) return false;
  host_->openPage(std::move(frame), std::move(settings));
  return true;
}

platform::Task<bool> DiroRingPressBinding::popPage() {
  if (!host_) co_return false;
  bool popped = co_await host_->popPage();
  co_return popped;
}

void DiroRingPressBinding::setNativeSurfaceActive(const void* owner, bool active) {
  if (active) {
    nativeSurfaceOwners_.insert(owner);
  } else {
    nativeSurfaceOwners_.erase(owner);
  }
  // Readers of this frame still see the value they started with.
  ui::scheduleMicrotask([this, ticket = lifetime_.ticket()] {
    // The ticket is checked first because the binding may be gone by now. The set is read here and
    // not when scheduled, so several calls in one frame settle on the final state.
    if (ticket.holds()) nativeSurfaceActive_.setValue(!nativeSurfaceOwners_.empty());
  });
}

void DiroRingPressBinding::detachSavedPages(const DiroRingPressPageHost* host) {
  if (host && host_ == host) host_ = nullptr;
}

void DiroRingPressScope::update(DiroRingPressBinding* binding, platform::ValueNotifier<bool>* covered,
                                bool visible) {
  if (binding == binding_ && covered == covered_ && visible == visible_) return;
  binding_ = binding;
  covered_ = covered;
  visible_ = visible;
  notifyListeners();
}

}  // namespace diro::page_services
