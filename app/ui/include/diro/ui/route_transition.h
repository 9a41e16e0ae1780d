#pragma once

// How a page route moves on its own animation: forward when pushed, in reverse when popped.
// The route's value runs from 0 (entering) to 1 (in place) through the forward curve, and back
// from 1 to 0 through the reverse curve; `present` turns the curved value into the page's
// opacity and its offset (a fraction of its own height, downwards). Only the route's own
// page moves: the page below stays as it is, and a popped page stays on screen until its
// reverse ends.

#include <chrono>
#include <functional>

namespace diro::ui {

struct PagePresentation {
  double opacity = 1;
  double offsetFraction = 0;  // of the page's height, downwards
  bool operator==(const PagePresentation&) const = default;
};

double easeOutCubic(double t);
double easeInCubic(double t);

struct RouteTransition {
  std::chrono::microseconds forwardDuration;
  std::chrono::microseconds reverseDuration;
  std::function<double(double)> forwardCurve;
  std::function<double(double)> reverseCurve;
  std::function<PagePresentation(double value)> present;

  // The presentation `elapsed` into the forward (push) or reverse (pop) run.
  PagePresentation at(bool forward, std::chrono::microseconds elapsed) const;
  std::chrono::microseconds duration(bool forward) const { return forward ? forwardDuration : reverseDuration; }
};

}  // namespace diro::ui
