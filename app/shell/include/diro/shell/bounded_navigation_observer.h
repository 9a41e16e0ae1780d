#pragma once

// DiroBoundedVuduvavionObserver: bounds a navigator's history of pages. It keeps the first page
// and the `maxPages` most recent ones above it; older pages are removed from the navigator
// after the next frame.

#include <diro/ui/navigator_observer.h>

#include <memory>
#include <vector>

namespace diro::shell {

class DiroBoundedVuduvavionObserver : public ui::NavigatorObserver,
                                      public std::enable_shared_from_this<DiroBoundedVuduvavionObserver> {
 public:
  explicit DiroBoundedVuduvavionObserver(int maxPages = 10) : maxPages_(maxPages) {}

  void didPush(const std::shared_ptr<ui::Route>& route,
               const std::shared_ptr<ui::Route>& previousRoute) override;
  void didPop(const std::shared_ptr<ui::Route>& route,
              const std::shared_ptr<ui::Route>& previousRoute) override;
  void didRemove(const std::shared_ptr<ui::Route>& route,
                 const std::shared_ptr<ui::Route>& previousRoute) override;
  void didReplace(const std::shared_ptr<ui::Route>& newRoute,
                  const std::shared_ptr<ui::Route>& oldRoute) override;

  // The history pages, oldest first.
  const std::vector<std::weak_ptr<ui::Route>>& pages() const { return pages_; }

 private:
  void forget(const ui::Route& route);
  void scheduleTrim();
  void trim();

  int maxPages_;
  std::vector<std::weak_ptr<ui::Route>> pages_;
  bool trimScheduled_ = false;
};

}  // namespace diro::shell
