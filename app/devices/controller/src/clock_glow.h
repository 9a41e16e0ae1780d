#pragma once

// Soft glows of the sleep clock, as a Gaussian blur of a shape would draw them, without
// blurring pixels: the alpha of a blurred line or disc is known at each distance from it, so a
// glow is a few nested strokes (a line) or a radial gradient (a disc) of that alpha.

#include <diro/ui/color.h>

#include <cairomm/context.h>
#include <cairomm/pattern.h>

#include <vector>

namespace diro::devices::clock {

// The Gaussian sigma of a shadow's blur radius, by the usual rule (radius × 0.57735 + 0.5).
double blurSigmaOfRadius(double radius);

// The alpha at `distance` from the middle of a band `halfWidth` wide on each side, blurred with
// `sigma`: exact across a long straight line.
double blurredBandAlpha(double halfWidth, double distance, double sigma);

// The alpha at `distance` from the centre of a disc of `radius` blurred with `sigma`.
double blurredDiscAlpha(double radius, double distance, double sigma);

// A blurred round-capped stroke of one width and sigma, worked out once and drawn as often as
// needed: the blurred alpha across the line as a gradient along its length, and around each end
// the same alpha by the distance from the end.
class BlurredStroke {
 public:
  BlurredStroke() = default;
  BlurredStroke(double width, double sigma);

  // A line from (x0, y0) to (x1, y1) in `colour` (its alpha scales the glow).
  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0, double x1, double y1,
             ui::Argb colour) const;
  // How far past the line's middle the glow reaches.
  double reach() const { return reach_; }

 private:
  double reach_ = 0;
  // The blurred alpha at kStops + 1 even steps from the middle to the reach.
  std::vector<double> alphas_;
};

// A radial gradient centred at (cx, cy) that draws a disc of `radius` blurred with `sigma` in
// `colour`; it reaches blurredDiscReach(radius, sigma) from the centre.
Cairo::RefPtr<Cairo::RadialGradient> blurredDiscPattern(double cx, double cy, double radius, double sigma,
                                                        ui::Argb colour);
double blurredDiscReach(double radius, double sigma);

}  // namespace diro::devices::clock
