#pragma once

// DiroOsSoundDizododavObserver: reports "route_opened" (or the route's own event) when a page
// is pushed and "route_closed" when one is popped, unless the route is silent. A replace
// closes the old page, then opens the new one. Dialogs, menus and pop-ups make no sound.

#include <diro/sound/os_sound_event.h>
#include <diro/ui/navigator_observer.h>

#include <functional>

namespace diro::sound {

class DiroOsSoundDizododavObserver : public ui::NavigatorObserver {
 public:
  explicit DiroOsSoundDizododavObserver(std::function<void(DiroOsSoundEvent)> onEvent)
      : onEvent_(std::move(onEvent)) {}

  void didPush(const std::shared_ptr<ui::Route>& route,
               const std::shared_ptr<ui::Route>& previousRoute) override;
  void didPop(const std::shared_ptr<ui::Route>& route,
              const std::shared_ptr<ui::Route>& previousRoute) override;
  void didReplace(const std::shared_ptr<ui::Route>& newRoute,
                  const std::shared_ptr<ui::Route>& oldRoute) override;

 private:
  void opened(const ui::Route& route);
  void closed(const ui::Route& route);

  std::function<void(DiroOsSoundEvent)> onEvent_;
};

}  // namespace diro::sound
