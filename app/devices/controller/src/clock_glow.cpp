#include "clock_glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace diro::devices::clock {
namespace {

// Past three sigmas a Gaussian has less than 0.3 % left.
constexpr double kReachInSigmas = 3;
constexpr int kDiscStops = 24;
constexpr int kDiscSamples = 48;
constexpr int kStrokeStops = 24;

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
  reach_ = half + kReachInSigmas * sigma;
  for (int i = 0; i <= kStrokeStops; ++i) {
    alphas_.push_back(i == kStrokeStops ? 0 : blurredBandAlpha(half, reach_ * i / kStrokeStops, sigma));
  }
}

void BlurredStroke::paint(const Cairo::RefPtr<Cairo::Context>& cr, double x0, double y0, double x1, double y1,
                          ui::Argb colour) const {
  if (reach_ <= 0) return;
  const double r = ui::redOf(colour) / 255.0, g = ui::greenOf(colour) / 255.0, b = ui::blueOf(colour) / 255.0;
  const double opacity = ui::alphaOf(colour) / 255.0;
  const double length = std::hypot(x1 - x0, y1 - y0);
  // Along the line and across it (a point's line, when the stroke has no length).
  const double ux = length > 0 ? (x1 - x0) / length : 1, uy = length > 0 ? (y1 - y0) / length : 0;
  const double nx = -uy * reach_, ny = ux * reach_;
  cr->save();
  if (length > 0) {
    auto across = Cairo::LinearGradient::create(x0 - nx, y0 - ny, x0 + nx, y0 + ny);
    for (int i = kStrokeStops; i >= 0; --i) across->add_color_stop_rgba(0.5 - 0.5 * i / kStrokeStops, r, g, b, opacity * alphas_[i]);
    for (int i = 1; i <= kStrokeStops; ++i) across->add_color_stop_rgba(0.5 + 0.5 * i / kStrokeStops, r, g, b, opacity * alphas_[i]);
    cr->move_to(x0 - nx, y0 - ny);
    cr->line_to(x1 - nx, y1 - ny);
    cr->line_to(x1 + nx, y1 + ny);
    cr->line_to(x0 + nx, y0 + ny);
    cr->close_path();
    cr->set_source(across);
    cr->fill();
  }
  // Each end: the half disc beyond it, the alpha by the distance from the end.
  const double outward = std::atan2(uy, ux);
  for (const auto& [cx, cy, facing] : {std::tuple{x0, y0, outward + std::numbers::pi}, std::tuple{x1, y1, outward}}) {
    auto around = Cairo::RadialGradient::create(cx, cy, 0, cx, cy, reach_);
    for (int i = 0; i <= kStrokeStops; ++i) around->add_color_stop_rgba(1.0 * i / kStrokeStops, r, g, b, opacity * alphas_[i]);
    cr->move_to(cx, cy);
    cr->arc(cx, cy, reach_, facing - std::numbers::pi / 2, facing + std::numbers::pi / 2);
    cr->close_path();
    cr->set_source(around);
    cr->fill();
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
