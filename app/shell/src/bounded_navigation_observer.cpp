#include <diro/shell/bounded_navigation_observer.h>

#include <diro/ui/navigator.h>
#include <diro/ui/scheduling.h>

#include <algorithm>

namespace diro::shell {

void DiroBoundedVuduvavionObserver::forget(const ui::Route& route) {
  pages_.erase(std::remove_if(pages_.begin(), pages_.end(),
                              [&route](const std::weak_ptr<ui::Route>& entry) {
                                auto held = entry.lock();
                                return !held || held.get() == &route;
                              }),
               pages_.end());
}

void DiroBoundedVuduvavionObserver::didPush(const std::shared_ptr<ui::Route>& route,
                                            const std::shared_ptr<ui::Route>&) {
  if (!route || !route->isPage()) return;
  forget(*route);
  pages_.push_back(route);
  scheduleTrim();
}

void DiroBoundedVuduvavionObserver::didPop(const std::shared_ptr<ui::Route>& route,
                                           const std::shared_ptr<ui::Route>&) {
  if (route) forget(*route);
}

void DiroBoundedVuduvavionObserver::didRemove(const std::shared_ptr<ui::Route>& route,
                                              const std::shared_ptr<ui::Route>&) {
  if (route) forget(*route);
}

void DiroBoundedVuduvavionObserver::didReplace(const std::shared_ptr<ui::Route>& newRoute,
                                               const std::shared_ptr<ui::Route>& oldRoute) {
  std::size_t index = pages_.size();
  if (oldRoute) {
    for (std::size_t i = 0; i < pages_.size(); ++i) {
      if (pages_[i].lock() == oldRoute) index = i;
    }
    forget(*oldRoute);
  }
  if (!newRoute || !newRoute->isPage()) return;
  forget(*newRoute);
  index = std::min(index, pages_.size());
  pages_.insert(pages_.begin() + static_cast<std::ptrdiff_t>(index), newRoute);
  scheduleTrim();
}

void DiroBoundedVuduvavionObserver::scheduleTrim() {
  if (trimScheduled_ || pages_.size() <= static_cast<std::size_t>(maxPages_) + 1) return;
  ui::Navigator* at = navigator();
  if (!at) return;
  trimScheduled_ = true;
  std::weak_ptr<DiroBoundedVuduvavionObserver> weak = weak_from_this();
  ui::addPostFrameCallback(*at, [weak] {
    if (auto self = weak.lock()) self->trim();
  });
}

void DiroBoundedVuduvavionObserver::trim() {
  trimScheduled_ = false;
  ui::Navigator* at = navigator();
  if (!at) return;
  while (pages_.size() >= static_cast<std::size_t>(maxPages_) + 2) {
    std::shared_ptr<ui::Route> oldest = pages_[1].lock();
    pages_.erase(pages_.begin() + 1);
    if (!oldest || oldest->isDisposed() || !at->contains(*oldest)) continue;
    // A tab navigator keeps its opening route and goes home instead (see its removeRoute).
    at->removeRoute(oldest);
    if (navigator() != at) return;
  }
}

}  // namespace diro::shell
