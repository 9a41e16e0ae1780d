/*
 * Forwards listener handling to one shared listener list, whose closed state doubles as the
 * disposed flag. Adding a listener and notifying throw StateError once it is closed; removing,
 * querying and disposing make no such check.
 */
#include <diro/platform/change_notifier.h>

#include <diro_engine/errors.h>

namespace diro::platform {

ChangeNotifier::ChangeNotifier() : listeners_(std::make_shared<detail::ListenerList<>>()) {}

ChangeNotifier::~ChangeNotifier() { listeners_->close(); }

ListenerId ChangeNotifier::addListener(std::function<void()> listener) {
  requireNotDisposed();
  return listeners_->add(std::move(listener));
}

void ChangeNotifier::removeListener(ListenerId id) { listeners_->remove(id); }

Subscription ChangeNotifier::listen(std::function<void()> listener) {
  ListenerId id = addListener(std::move(listener));
  // The subscription is given the list, not this object, so it needs no pointer to a notifier that
  // may be destroyed first.
  return Subscription(listeners_, id);
}

bool ChangeNotifier::hasListeners() const { return !listeners_->empty(); }

void ChangeNotifier::dispose() { listeners_->close(); }

bool ChangeNotifier::isDisposed() const { return listeners_->closed(); }

void ChangeNotifier::notifyListeners() {
  requireNotDisposed();
  listeners_->notify();
}

void ChangeNotifier::requireNotDisposed() const {
  if (listeners_->closed()) {
    throw StateError("A change notifier was used after being disposed.");
  }
}

}  // namespace diro::platform
