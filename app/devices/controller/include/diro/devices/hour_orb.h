#pragma once

// The twelve hour orbs of the sleep clock. DiroOrbLight is how brightly one orb shines, from the
// two pulses and the face's glow; DiroHourOrb draws one orb: a disc from a dark base towards its
// lit colour, and above an intensity of 0.12 a warm glow around it (drawn outside the orb's own
// box, which is just the disc's).

#include <diro/ui/color.h>
#include <diro/ui/placed_widget.h>

#include <cairomm/pattern.h>

namespace diro::devices {

struct DiroOrbLight {
  static constexpr double kMaxIntensity = 1.7;
  double intensity = 0;

  // 0.68 × minute pulse + 0.84 × hour pulse + 1.05 × glow, plus 1.0 for the orb of the current
  // hour and 0.045 for the others; at most 1.7.
  static DiroOrbLight resolve(bool current, double hourPulse, double minutePulse, double glow);
};

// The clock places the orbs itself.
class DiroHourOrb : public ui::PlacedWidget {
 public:
  static constexpr double kGlowThreshold = 0.12;

  DiroHourOrb();

  // Redraws when anything changed.
  void update(double diameter, bool current, DiroOrbLight light, bool awake);

  double diameter() const { return diameter_; }
  bool current() const { return current_; }
  double intensity() const { return light_.intensity; }
  // The disc's colour and whether it casts its glow now.
  ui::Argb fillColor() const;
  bool glows() const { return light_.intensity > kGlowThreshold; }
  // How far from the orb's centre its glow reaches (the disc's radius without one).
  double reach() const;

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double glowRadius() const;
  double glowSigma() const;
  ui::Argb glowColor() const;

  double diameter_ = 0;
  bool current_ = false;
  bool awake_ = false;
  DiroOrbLight light_;
  // The glow as last drawn, kept while the orb's look stays the same.
  Cairo::RefPtr<Cairo::RadialGradient> glow_;
  double glowCentreX_ = 0, glowCentreY_ = 0;
};

}  // namespace diro::devices
