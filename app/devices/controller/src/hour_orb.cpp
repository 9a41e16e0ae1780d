#include <diro/devices/hour_orb.h>

#include "clock_glow.h"

#include <diro/ui/painting.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::devices {
namespace {

constexpr ui::Argb kDreamBase = 0xFF2A1E13;
constexpr ui::Argb kAwakeBase = 0xFF2F150E;
constexpr ui::Argb kCurrentLit = 0xFFFFFFFF;
constexpr ui::Argb kDreamLit = 0xFFFFD99A;
constexpr ui::Argb kAwakeLit = 0xFFACEDDE;
constexpr ui::Argb kGlow = 0xFFFFB95C;

// The glow is a shadow of the disc grown by its spread and blurred by its blur radius.
double glowRadiusFor(double diameter, double intensity) { return diameter / 2 + 0.34 * intensity * diameter; }
double glowSigmaFor(double diameter, double intensity) {
  return clock::blurSigmaOfRadius((2.3 * intensity + 1.2) * diameter);
}

}  // namespace

DiroOrbLight DiroOrbLight::resolve(bool current, double hourPulse, double minutePulse, double glow) {
  const double intensity = 0.68 * minutePulse + 0.84 * hourPulse + 1.05 * glow + (current ? 1.0 : 0.045);
  return DiroOrbLight{std::min(intensity, kMaxIntensity)};
}

DiroHourOrb::DiroHourOrb() = default;

void DiroHourOrb::update(double diameter, bool current, DiroOrbLight light, bool awake) {
  if (diameter == diameter_ && current == current_ && light.intensity == light_.intensity && awake == awake_) return;
  if (diameter != diameter_ || light.intensity != light_.intensity) glow_.clear();
  diameter_ = diameter;
  current_ = current;
  light_ = light;
  awake_ = awake;
  queue_draw();
}

ui::Argb DiroHourOrb::fillColor() const {
  const ui::Argb lit = current_ ? kCurrentLit : awake_ ? kAwakeLit : kDreamLit;
  return ui::mix(awake_ ? kAwakeBase : kDreamBase, lit, std::min(light_.intensity, 1.0));
}

double DiroHourOrb::glowRadius() const { return glowRadiusFor(diameter_, light_.intensity); }
double DiroHourOrb::glowSigma() const { return glowSigmaFor(diameter_, light_.intensity); }
ui::Argb DiroHourOrb::glowColor() const {
  return ui::withOpacity(kGlow, std::min(0.48 * light_.intensity, 0.92));
}

double DiroHourOrb::reach() const {
  return glows() ? clock::blurredDiscReach(glowRadius(), glowSigma()) : diameter_ / 2;
}

void DiroHourOrb::on_size_allocate(Gtk::Allocation& allocation) {
  set_allocation(allocation);
  // The glow reaches past the disc's box: draw into a clip that holds it.
  const double cx = allocation.get_x() + allocation.get_width() / 2.0;
  const double cy = allocation.get_y() + allocation.get_height() / 2.0;
  // Sized for the brightest glow of a disc as large as the box, so a pulse never needs a new
  // allocation (the box grows when the disc does).
  const double brightest = DiroOrbLight::kMaxIntensity;
  const double disc = std::max(diameter_, static_cast<double>(std::max(allocation.get_width(), allocation.get_height())));
  const double r = std::ceil(clock::blurredDiscReach(glowRadiusFor(disc, brightest), glowSigmaFor(disc, brightest))) + 1;
  set_clip(Gtk::Allocation(static_cast<int>(std::floor(cx - r)), static_cast<int>(std::floor(cy - r)),
                           static_cast<int>(2 * r) + 1, static_cast<int>(2 * r) + 1));
}

bool DiroHourOrb::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double cx = get_allocated_width() / 2.0;
  const double cy = get_allocated_height() / 2.0;
  if (glows()) {
    if (!glow_ || cx != glowCentreX_ || cy != glowCentreY_) {
      glow_ = clock::blurredDiscPattern(cx, cy, glowRadius(), glowSigma(), glowColor());
      glowCentreX_ = cx;
      glowCentreY_ = cy;
    }
    cr->save();
    cr->arc(cx, cy, clock::blurredDiscReach(glowRadius(), glowSigma()), 0, 2 * std::numbers::pi);
    cr->set_source(glow_);
    cr->fill();
    cr->restore();
  }
  cr->arc(cx, cy, diameter_ / 2, 0, 2 * std::numbers::pi);
  ui::setSource(cr, fillColor());
  cr->fill();
  return true;
}

}  // namespace diro::devices
