#include "clock_glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::devices::clock {
namespace {

// Past three sigmas a Gaussian has less than 0.3 % left.
constexpr double kReachInSigmas = 3;
constexpr int kDiscStops = 24;
constexpr int kDiscSamples = 48;

// exp(-x) × I0(x), which stays finite where I0 alone overflows.
double scaledBesselI0(double x) {
  if (x < 500) return std::exp(-x) * std::cyl_bessel_i(0.0, x);
  return 1 / std::sqrt(2 * std::numbers::pi * x);
}

}  // namespace

double blurSigmaOfRadius(double radius) { return radius > 0 ? radius * 0.57735 + 0.5 : 0; }

double blurredBandAlpha(double halfWidth, double distance, double sigma) {
  if (sigma <= 0) return std::fabs(distance) <= halfWidth ? 1 : 0;
  const double scale = sigma * std::numbers::sqrt2;
  return 0.5 * (std::erf((halfWidth - distance) / scale) + std::erf((halfWidth + distance) / scale));
}

double blurredDiscAlpha(double radius, double distance, double sigma) {
  if (sigma <= 0) return distance <= radius ? 1 : 0;
  // The disc in rings of radius t around its centre: each ring, blurred, adds
  // t / sigma² × exp(-(t² + d²) / 2 sigma²) × I0(t d / sigma²) dt at distance d.
  const double s2 = sigma * sigma;
  double sum = 0;
  const double dt = radius / kDiscSamples;
  for (int i = 0; i < kDiscSamples; ++i) {
    const double t = (i + 0.5) * dt;
    const double x = t * distance / s2;
    sum += t / s2 * std::exp(-(t - distance) * (t - distance) / (2 * s2)) * scaledBesselI0(x) * dt;
  }
  return std::clamp(sum, 0.0, 1.0);
}

BlurredStroke::BlurredStroke(double width, double sigma) {
  const double half = width / 2;
  const double reach = half + kReachInSigmas * sigma;
  // About one stroke per pixel of reach, within reason.
  const int count = std::clamp(static_cast<int>(std::ceil(reach)), 6, 48);
  double below = 0;  // the alpha the wider strokes already gave
  for (int i = 0; i < count; ++i) {
    const double edge = reach * (count - i) / count;
    const double inner = reach * (count - i - 1) / count;
    // Each band takes the blurred alpha at its middle.
    const double target = blurredBandAlpha(half, (edge + inner) / 2, sigma);
    const double alpha = below >= 1 ? 0 : std::clamp(1 - (1 - target) / (1 - below), 0.0, 1.0);
    layers_.push_back(Layer{edge, alpha});
    below = std::max(below, target);
  }
}

void BlurredStroke::paint(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0, double x1, double y1,
                          ui::Argb colour) const {
  const double opacity = ui::alphaOf(colour) / 255.0;
  cr->save();
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  for (const Layer& layer : layers_) {
    if (layer.alpha <= 0) continue;
    cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                        opacity * layer.alpha);
    cr->set_line_width(2 * layer.halfWidth);
    cr->move_to(x0, y0);
    cr->line_to(x1, y1);
    cr->stroke();
  }
  cr->restore();
}

double blurredDiscReach(double radius, double sigma) { return radius + kReachInSigmas * sigma; }

Cairo::RefPtr<Cairo::RadialGradient> blurredDiscPattern(double cx, double cy, double radius, double sigma,
                                                        ui::Argb colour) {
  const double reach = blurredDiscReach(radius, sigma);
  auto pattern = Cairo::RadialGradient::create(cx, cy, 0, cx, cy, reach);
  const double r = ui::redOf(colour) / 255.0, g = ui::greenOf(colour) / 255.0, b = ui::blueOf(colour) / 255.0;
  const double opacity = ui::alphaOf(colour) / 255.0;
  for (int i = 0; i <= kDiscStops; ++i) {
    const double offset = static_cast<double>(i) / kDiscStops;
    const double alpha = i == kDiscStops ? 0 : blurredDiscAlpha(radius, offset * reach, sigma);
    pattern->add_color_stop_rgba(offset, r, g, b, opacity * alpha);
  }
  return pattern;
}

}  // namespace diro::devices::clock
