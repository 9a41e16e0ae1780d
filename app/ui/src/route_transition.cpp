/*
 * Turns the time since a push or pop began into a page's presentation.
 */
#include <diro/ui/route_transition.h>

#include <algorithm>

namespace diro::ui {

double easeOutCubic(double t) {
  const double u = 1 - t;
  return 1 - u * u * u;
}

double easeInCubic(double t) { return t * t * t; }

PagePresentation RouteTransition::at(bool forward, std::chrono::microseconds elapsed) const {
  const auto length = duration(forward).count();
  // With length 200 and elapsed 50, progress is 0.25, and a pop's curve gets 0.75. A length of
  // zero or less goes straight to the end.
  const double progress = length <= 0 ? 1.0 : std::clamp(double(elapsed.count()) / double(length), 0.0, 1.0);
  // The route's own value: 0 -> 1 when pushed, 1 -> 0 when popped.
  const double value = forward ? forwardCurve(progress) : reverseCurve(1 - progress);
  return present(value);
}

}  // namespace diro::ui
