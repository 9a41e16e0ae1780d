/*
 * Paints the light circle for one look at a time t, where a rise of 1 in t is a full turn: a
 * colour sweep, a white highlight, a ring and 96 ticks. The colour stops are prepared once and
 * reused, the highlight is kept until the size changes, and the ticks until the size or the time
 * changes. The layers are drawn into a group, which is then laid down at the opacity the mode
 * gives.
 */
#include <diro/dashboard/rgb_ultra_painter.h>

#include <diro/dashboard/dash_painters.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::dashboard {
namespace {

using wellbeing::DiroGlowMode;
constexpr double kPi = std::numbers::pi;

// Expects a hue of 0 or more. The sector of 60 degrees picks which channels get c and x, and m
// lifts all three to the value. Hue 30, saturation 0.88, value 1: c = 0.88, x = 0.44, m = 0.12, so
// the channels are 255, 143 and 31.
ui::Argb hsv(double hueDegrees, double saturation, double value) {
  const double c = value * saturation;
  const double h = std::fmod(hueDegrees, 360) / 60;
  const double x = c * (1 - std::abs(std::fmod(h, 2) - 1));
  double r = 0, g = 0, b = 0;
  if (h < 1) { r = c; g = x; }
  else if (h < 2) { r = x; g = c; }
  else if (h < 3) { g = c; b = x; }
  else if (h < 4) { g = x; b = c; }
  else if (h < 5) { r = x; b = c; }
  else { r = c; b = x; }
  const double m = value - c;
  auto channel = [m](double v) { return ui::Argb(std::lround((v + m) * 255)); };
  return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

void addStop(cairo_pattern_t* mesh, int corner, ui::Argb colour) {
  cairo_mesh_pattern_set_corner_color_rgba(mesh, corner, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                           ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

}  // namespace

const std::array<ui::Argb, 13>& DiroUltraPainter::colors() {
  if (!colors_) {
    std::array<ui::Argb, 13> stops{};
    if (look_.color) {
      // A fixed colour fills every stop and is made opaque, whatever its alpha was; fading is left
      // to opacity().
      stops.fill(0xFF000000u | (*look_.color & 0xFFFFFF));
    } else {
      const bool soft = look_.mode == DiroGlowMode::calm || look_.mode == DiroGlowMode::prayer;
      for (int i = 0; i < 12; ++i) stops[i] = hsv(30.0 * i, soft ? 0.55 : 0.88, 1);
      // Twelve hues 30 degrees apart need a thirteenth stop equal to the first, or the last patch
      // would have no colour to close the circle with.
      stops[12] = stops[0];
    }
    colors_ = stops;
  }
  return *colors_;
}

double DiroUltraPainter::opacity(double t) const {
  switch (look_.mode) {
    // Swings from 0.55 at t = 0 to 1 at t = 0.5 and back to 0.55 at t = 1, so cycles join without
    // a jump.
    case DiroGlowMode::breathing: return 0.55 + 0.45 * (1 - std::cos(2 * kPi * t)) / 2;
    case DiroGlowMode::sound:
    // A level of 0.5 gives 0.775; levels outside 0 to 1 are clamped.
    case DiroGlowMode::voice: return 0.55 + 0.45 * std::clamp(look_.level, 0.0, 1.0);
    default: return 1;
  }
}

// The floors keep thin lines visible on small circles: at radius 200 the ring is 3 wide, at radius
// 40 it is 1 instead of 0.6.
double DiroUltraPainter::ringWidth(double radius) { return std::max(1.0, 0.015 * radius); }
double DiroUltraPainter::tickWidth(double radius) { return std::max(0.7, 0.006 * radius); }

void DiroUltraPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height, double t) {
  // The tick ends depend on centre and radius, so a new size also clears ticksAt_; an empty value
  // differs from any t and forces them to be computed again.
  if (size_ != std::pair{width, height}) {
    size_ = {width, height};
    cx_ = width / 2;
    cy_ = height / 2;
    radius_ = std::min(width, height) / 2;
    highlight_ = Cairo::RadialGradient::create(cx_, cy_, 0, cx_, cy_, radius_);
    highlight_->add_color_stop_rgba(0, 1, 1, 1, 0.7);
    highlight_->add_color_stop_rgba(0.55, 1, 1, 1, 0.08);
    highlight_->add_color_stop_rgba(1, 1, 1, 1, 0);
    ticksAt_.reset();
  }
  if (ticksAt_ != t) {
    ticksAt_ = t;
    ++tickComputations_;
    ticks_.clear();
    for (int i = 0; i < 96; ++i) {
      // Ticks stand 3.75 degrees apart, and every eighth reaches further out. Time is subtracted
      // here but added to the sweep's angle, so the two turn in opposite directions.
      const double a = i * kPi / 48 - 2 * kPi * t;
      const double outer = (i % 8 == 0 ? 0.93 : 0.90) * radius_;
      ticks_.push_back({cx_ + 0.86 * radius_ * std::cos(a), cy_ + 0.86 * radius_ * std::sin(a),
                        cx_ + outer * std::cos(a), cy_ + outer * std::sin(a)});
    }
  }
  cr->save();
  cr->rectangle(cx_ - radius_, cy_ - radius_, 2 * radius_, 2 * radius_);
  cr->clip();
  // Grouped so that the overlapping layers fade as one picture, instead of showing through each
  // other.
  cr->push_group();

  // The sweep: one mesh patch per pair of neighbouring stops, turned by 2 pi t.
  const auto& stops = colors();
  cairo_pattern_t* mesh = cairo_pattern_create_mesh();
  const double turn = 2 * kPi * t, step = 2 * kPi / 12;
  // Handle length for a cubic curve that follows a circular arc: for 30 degrees and radius 100 it
  // is about 17.55.
  const double handle = 4.0 / 3.0 * std::tan(step / 4) * radius_;
  for (int i = 0; i < 12; ++i) {
    const double a0 = turn + i * step, a1 = a0 + step;
    cairo_mesh_pattern_begin_patch(mesh);
    // A patch is a wedge whose first and last corners both lie at the centre. Corners on the same
    // edge share a stop, so the colour changes around the circle and not along the radius.
    cairo_mesh_pattern_move_to(mesh, cx_, cy_);
    cairo_mesh_pattern_line_to(mesh, cx_ + radius_ * std::cos(a0), cy_ + radius_ * std::sin(a0));
    cairo_mesh_pattern_curve_to(mesh, cx_ + radius_ * std::cos(a0) - handle * std::sin(a0),
                                cy_ + radius_ * std::sin(a0) + handle * std::cos(a0),
                                cx_ + radius_ * std::cos(a1) + handle * std::sin(a1),
                                cy_ + radius_ * std::sin(a1) - handle * std::cos(a1),
                                cx_ + radius_ * std::cos(a1), cy_ + radius_ * std::sin(a1));
    cairo_mesh_pattern_line_to(mesh, cx_, cy_);
    addStop(mesh, 0, stops[i]);
    addStop(mesh, 1, stops[i]);
    addStop(mesh, 2, stops[i + 1]);
    addStop(mesh, 3, stops[i + 1]);
    cairo_mesh_pattern_end_patch(mesh);
  }
  cr->arc(cx_, cy_, radius_, 0, 2 * kPi);
  cairo_set_source(cr->cobj(), mesh);
  cr->fill();
  // The context holds its own reference to the mesh; this gives up the one from creation.
  cairo_pattern_destroy(mesh);

  cr->arc(cx_, cy_, 0.94 * radius_, 0, 2 * kPi);
  cr->set_source(highlight_);
  cr->fill();

  cr->arc(cx_, cy_, 0.97 * radius_, 0, 2 * kPi);
  setSource(cr, ringColor());
  cr->set_line_width(ringWidth(radius_));
  cr->stroke();

  cr->set_line_width(tickWidth(radius_));
  // Two passes, since a stroke has a single alpha: the longer ticks at 0.8, then the others at
  // 0.4.
  for (int major = 1; major >= 0; --major) {
    for (int i = 0; i < 96; ++i) {
      if ((i % 8 == 0) != bool(major)) continue;
      cr->move_to(ticks_[i].x0, ticks_[i].y0);
      cr->line_to(ticks_[i].x1, ticks_[i].y1);
    }
    cr->set_source_rgba(1, 1, 1, major ? 0.8 : 0.4);
    cr->stroke();
  }

  cr->pop_group_to_source();
  cr->paint_with_alpha(opacity(t));
  cr->restore();
}

}  // namespace diro::dashboard
