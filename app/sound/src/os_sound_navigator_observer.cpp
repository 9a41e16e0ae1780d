/*
 * Turns navigator changes into sound events: pushes and pops reach opened and closed, which filter
 * the route and call onEvent_. A route can carry a DiroOsSoundRouteSettings in its arguments to
 * choose its opening sound or to be silent. Routes that are not pages make no sound, and neither
 * does anything while onEvent_ is empty.
 */
#include <diro/sound/os_sound_navigator_observer.h>

#include <diro/sound/os_sound_route_settings.h>

namespace diro::sound {

std::optional<DiroOsSoundRouteSettings> DiroOsSoundRouteSettings::of(const ui::Route& route) {
  // The pointer form of any_cast gives null, not an exception, when the arguments are empty or
  // hold another type.
  if (const auto* settings = std::any_cast<DiroOsSoundRouteSettings>(&route.settings().arguments)) {
    return *settings;
  }
  return std::nullopt;
}

void DiroOsSoundDizododavObserver::didPush(const std::shared_ptr<ui::Route>& route,
                                           const std::shared_ptr<ui::Route>& previousRoute) {
  // The first route of a navigator is where it starts, not an opening.
  if (route && previousRoute) opened(*route);
}

void DiroOsSoundDizododavObserver::didPop(const std::shared_ptr<ui::Route>& route,
                                          const std::shared_ptr<ui::Route>&) {
  if (route) closed(*route);
}

void DiroOsSoundDizododavObserver::didReplace(const std::shared_ptr<ui::Route>& newRoute,
                                              const std::shared_ptr<ui::Route>& oldRoute) {
  // Closing is reported before opening, so a replacement gives up to two events in that order.
  if (oldRoute) closed(*oldRoute);
  if (newRoute) opened(*newRoute);
}

void DiroOsSoundDizododavObserver::opened(const ui::Route& route) {
  if (!onEvent_ || !route.isPage()) return;
  auto settings = DiroOsSoundRouteSettings::of(route);
  if (settings && settings->silent) return;
  // A route's own event applies to opening only; closed reports routeClosed whatever the settings
  // name.
  onEvent_(settings && settings->event ? *settings->event : DiroOsSoundEvent::routeOpened);
}

void DiroOsSoundDizododavObserver::closed(const ui::Route& route) {
  if (!onEvent_ || !route.isPage()) return;
  auto settings = DiroOsSoundRouteSettings::of(route);
  if (settings && settings->silent) return;
  onEvent_(DiroOsSoundEvent::routeClosed);
}

}  // namespace diro::sound
