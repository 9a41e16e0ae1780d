/*
 * Defines a short page transition, 180 ms in and 140 ms out, and builds page routes that carry it.
 */
#include <diro/dashboard/spirit_route.h>

namespace diro::dashboard {

ui::RouteTransition diroSpiritTransition() {
  using namespace std::chrono_literals;
  // Halfway, at value 0.5, a page has opacity 0.92 and sits 0.9 % of its height low.
  return ui::RouteTransition{
      .forwardDuration = 180ms,
      .reverseDuration = 140ms,
      .forwardCurve = ui::easeOutCubic,
      .reverseCurve = ui::easeInCubic,
      // Never fully transparent: from 0.84 to 1, rising from 1.8 % of its height below.
      .present = [](double value) { return ui::PagePresentation{0.84 + 0.16 * value, 0.018 * (1 - value)}; },
  };
}

// Takes over the page; the transition is set before the caller gets the route, so it is ready when
// shown.
std::shared_ptr<ui::PageRoute> diroSpiritRoute(std::unique_ptr<Gtk::Widget> page,
                                               ui::RouteSettings settings) {
  auto route = std::make_shared<ui::PageRoute>(std::move(page), std::move(settings));
  route->setTransition(diroSpiritTransition());
  return route;
}

}  // namespace diro::dashboard
