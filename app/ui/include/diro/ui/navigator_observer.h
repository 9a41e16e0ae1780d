#pragma once

// Observers of a navigator, told after each change. `previousRoute` is the route below the one
// that was pushed or removed, or the new current route after a pop; null when there is none.
// An observer belongs to one navigator at a time.

#include <memory>

namespace diro::ui {

class Navigator;
class Route;

class NavigatorObserver {
 public:
  virtual ~NavigatorObserver() = default;

  // The navigator the observer is attached to, or null.
  Navigator* navigator() const { return navigator_; }

  virtual void didPush(const std::shared_ptr<Route>& route,
                       const std::shared_ptr<Route>& previousRoute) {}
  virtual void didPop(const std::shared_ptr<Route>& route,
                      const std::shared_ptr<Route>& previousRoute) {}
  virtual void didRemove(const std::shared_ptr<Route>& route,
                         const std::shared_ptr<Route>& previousRoute) {}
  virtual void didReplace(const std::shared_ptr<Route>& newRoute,
                          const std::shared_ptr<Route>& oldRoute) {}

 private:
  friend class Navigator;
  Navigator* navigator_ = nullptr;
};

}  // namespace diro::ui
