#pragma once

// The full-colour light circle of the light show: a disc of colours turning with the motion,
// a soft highlight, a ring and 96 ticks. Values that depend only on the size, on the size and
// turn, or on the colour settings are kept and computed again only when those change.

#include <diro/ui/color.h>
#include <diro/wellbeing/glow_controller.h>

#include <cairomm/context.h>

#include <array>
#include <optional>
#include <vector>

namespace diro::dashboard {

struct DiroUltraLook {
  std::optional<std::uint32_t> color;  // 0xRRGGBB; the colour wheel when absent
  bool awake = false;
  wellbeing::DiroGlowMode mode = wellbeing::DiroGlowMode::night;
  double level = 0;
  bool operator==(const DiroUltraLook&) const = default;
};

class DiroUltraPainter {
 public:
  explicit DiroUltraPainter(DiroUltraLook look) : look_(look) {}

  const DiroUltraLook& look() const { return look_; }
  // The 13 colour stops (computed on first use).
  const std::array<ui::Argb, 13>& colors();
  // The layer opacity at turn value t.
  double opacity(double t) const;
  // Stroke widths for a circle of radius r.
  static double ringWidth(double radius);
  static double tickWidth(double radius);
  ui::Argb ringColor() const { return look_.awake ? 0xFFE7FFF6 : 0xFFFFF4DF; }

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, double t);
  // How often the tick end points were computed (they are kept for the same size and turn).
  int tickComputations() const { return tickComputations_; }

 private:
  struct Tick {
    double x0, y0, x1, y1;
  };
  DiroUltraLook look_;
  std::optional<std::array<ui::Argb, 13>> colors_;
  std::optional<std::pair<double, double>> size_;
  double cx_ = 0, cy_ = 0, radius_ = 0;
  Cairo::RefPtr<Cairo::RadialGradient> highlight_;
  std::optional<double> ticksAt_;
  std::vector<Tick> ticks_;
  int tickComputations_ = 0;
};

}  // namespace diro::dashboard
