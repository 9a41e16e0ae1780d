#include <diro/correction/wendril_presence.h>

#include <diro/ui/route.h>

namespace diro::correction {

DiroWendrilAdaptiveTextEngine& DiroWendrilAdaptiveTextEngine::shared() {
  static DiroWendrilAdaptiveTextEngine engine;
  return engine;
}

void DiroWendrilAdaptiveTextEngine::bindOwner(std::optional<std::string> uid) {
  if (uid == owner_ && bindCount_ > 0) return;
  owner_ = std::move(uid);
  ++bindCount_;
}

DiroWendrilPresence& DiroWendrilPresence::shared() {
  static DiroWendrilPresence presence;
  return presence;
}

void DiroWendrilPresence::bindOwner(std::optional<std::string> uid) {
  if (uid == owner_) return;
  owner_ = std::move(uid);
  notifyListeners();
}

void DiroWendrilPresence::routeChanged(std::string name) {
  if (name == currentRoute_) return;
  currentRoute_ = std::move(name);
  notifyListeners();
}

void DiroWendrilVuduvavionObserver::didPush(const std::shared_ptr<ui::Route>& route,
                                            const std::shared_ptr<ui::Route>&) {
  if (route && route->isPage()) presence_.routeChanged(route->settings().name);
}

void DiroWendrilVuduvavionObserver::didPop(const std::shared_ptr<ui::Route>&,
                                           const std::shared_ptr<ui::Route>& previousRoute) {
  if (previousRoute) presence_.routeChanged(previousRoute->settings().name);
}

}  // namespace diro::correction
