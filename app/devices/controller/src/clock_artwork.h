#pragma once

// How the sleep clock's face is painted. ClockArtwork keeps the face's geometry and its eight
// paints for the last size, hand angle and glow it was prepared for, and works out again only
// what a change of one of them touches; DiroClockPainter paints one moment of the face with it.
// (Private to the sleep clock; the benchmark reaches it too.)

#include "clock_glow.h"

#include <diro/devices/clock_moment.h>
#include <diro/ui/color.h>

#include <cairomm/context.h>
#include <cairomm/pattern.h>

#include <optional>

namespace diro::devices::clock {

struct ClockPoint {
  double x = 0, y = 0;
  bool operator==(const ClockPoint&) const = default;
};

class ClockArtwork {
 public:
  // Makes the geometry and paints fit a face of `width` x `height`, the minute hand at `angle`
  // (radians, 0 up, clockwise) and the glow `glow` (0..1).
  void prepare(double width, double height, double angle, double glow);
  // The face as prepared: disc, rings, the hand's glow, the hand, the bar and the hub.
  void paint(const Cairo::RefPtr<Cairo::Context>& cr) const;

  ClockPoint center() const { return center_; }
  double radius() const { return radius_; }
  ClockPoint handEnd() const { return handEnd_; }

  // How often each group of the cache was worked out.
  struct Rebuilds {
    int size = 0;   // centre, radius, the ring, the line widths
    int hand = 0;   // the hand's end and gradient
    int glow = 0;   // the hand's glow and the bar's colour
  };
  const Rebuilds& rebuilds() const { return rebuilds_; }

 private:
  void prepareSize(double width, double height);
  void prepareHand(double angle);
  void prepareGlow(double glow);

  ClockPoint center_;
  double radius_ = 0;
  ClockPoint handEnd_;
  // The paints: ring, hand glow, hand and bar carry what changes; the fills and the inner
  // ring are constant.
  double ringWidth_ = 1;
  Cairo::RefPtr<Cairo::Pattern> ringGradient_;
  double handGlowWidth_ = 0, handWidth_ = 0, barWidth_ = 0;
  ui::Argb handGlowColor_ = 0;
  BlurredStroke handGlowBlur_;
  Cairo::RefPtr<Cairo::Pattern> handGradient_;
  ui::Argb barColor_ = 0;

  std::optional<std::pair<double, double>> size_;
  std::optional<double> angle_;
  std::optional<double> glow_;
  Rebuilds rebuilds_;
};

// One moment of the face with its pulses and glow, painted with the artwork it carries.
struct DiroClockPainter {
  ClockArtwork* artwork = nullptr;
  DiroClockMoment moment;
  double minutePulse = 0;
  double hourPulse = 0;
  double glow = 0;

  void paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const;
  // True when the time, either pulse or the glow differs from `previous`.
  bool shouldRepaint(const DiroClockPainter& previous) const;
};

}  // namespace diro::devices::clock
