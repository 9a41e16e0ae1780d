#pragma once

// The process-wide correction state bound to the signed-in owner: the adaptive writing
// profile and the on/off presence, and the observer that tells the presence which page shows.

#include <diro/platform/change_notifier.h>
#include <diro/ui/navigator_observer.h>

#include <optional>
#include <string>

namespace diro::correction {

// Binds the local writing profile to an owner (none when signed out).
class DiroWendrilAdaptiveTextEngine {
 public:
  static DiroWendrilAdaptiveTextEngine& shared();
  // Binding the same owner again does nothing.
  void bindOwner(std::optional<std::string> uid);
  const std::optional<std::string>& owner() const { return owner_; }
  int bindCount() const { return bindCount_; }

 private:
  std::optional<std::string> owner_;
  int bindCount_ = 0;
};

// The on/off setting of correction for the owner, and the page it is shown on.
class DiroWendrilPresence : public platform::ChangeNotifier {
 public:
  static DiroWendrilPresence& shared();
  // Binding the same owner again does nothing.
  void bindOwner(std::optional<std::string> uid);
  const std::optional<std::string>& owner() const { return owner_; }
  // The name of the page that was shown last.
  const std::string& currentRoute() const { return currentRoute_; }
  void routeChanged(std::string name);

 private:
  std::optional<std::string> owner_;
  std::string currentRoute_;
};

class DiroWendrilVuduvavionObserver : public ui::NavigatorObserver {
 public:
  explicit DiroWendrilVuduvavionObserver(DiroWendrilPresence& presence) : presence_(presence) {}
  void didPush(const std::shared_ptr<ui::Route>& route,
               const std::shared_ptr<ui::Route>& previousRoute) override;
  void didPop(const std::shared_ptr<ui::Route>& route,
              const std::shared_ptr<ui::Route>& previousRoute) override;

 private:
  DiroWendrilPresence& presence_;
};

}  // namespace diro::correction
