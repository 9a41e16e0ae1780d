/*
 * Draws the chamber animation with cairo from a single motion value. on_draw() picks the colour,
 * clips to the widget and calls paintDorod3oChamber(), which paints rings, then particles, then
 * the virus outline, so that the outline lies on top. Nothing is remembered between drawings: the
 * picture depends only on the motion value, the colour and the size, and whoever owns the motion
 * must queue each redraw.
 */
#include "dorod3o_chamber.h"

#include <diro/ui/theme_host.h>

#include <cmath>
#include <numbers>

namespace diro::university {
namespace {

void setColour(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour, double opacity) {
  cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                      ui::alphaOf(colour) / 255.0 * opacity);
}

// A virus outline 64 across: a round body with eight spikes, each ending in a knob.
void paintVirus(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy) {
  constexpr double kBody = 17;
  constexpr double kSpike = 27;
  constexpr double kKnob = 4;
  cr->set_line_width(2.5);
  cr->arc(cx, cy, kBody, 0, 2 * std::numbers::pi);
  cr->stroke();
  // Spikes stand 45 degrees apart. Each knob's centre lies 27 + 4 = 31 from the middle, so its
  // circle just meets the spike's tip at 27. Every stroke() clears the path, so no line joins one
  // shape to the next.
  for (int i = 0; i < 8; ++i) {
    const double angle = 2 * std::numbers::pi * i / 8;
    const double dx = std::cos(angle), dy = std::sin(angle);
    cr->move_to(cx + kBody * dx, cy + kBody * dy);
    cr->line_to(cx + kSpike * dx, cy + kSpike * dy);
    cr->stroke();
    cr->arc(cx + (kSpike + kKnob) * dx, cy + (kSpike + kKnob) * dy, kKnob, 0, 2 * std::numbers::pi);
    cr->stroke();
  }
  cr->arc(cx - 5, cy - 4, 3, 0, 2 * std::numbers::pi);
  cr->stroke();
  cr->arc(cx + 6, cy + 5, 2.5, 0, 2 * std::numbers::pi);
  cr->stroke();
}

}  // namespace

void paintDorod3oChamber(const Cairo::RefPtr<Cairo::Context>& cr, double cx, double cy, double t, ui::Argb colour) {
  cr->save();
  cr->set_line_width(1.5);
  for (int i = 0; i < 4; ++i) {
    double whole = 0;
    // Only the fraction is kept, so a ring that has reached full size starts again at radius 42.
    // With i = 3 and t = 0.5 the sum 1.25 gives p = 0.25, hence radius 65.75 and opacity 0.4125.
    const double p = std::modf(i / 4.0 + t, &whole);
    setColour(cr, colour, 0.55 * (1 - p));
    cr->begin_new_sub_path();
    cr->arc(cx, cy, 42 + 95 * p, 0, 2 * std::numbers::pi);
    cr->stroke();
  }
  setColour(cr, colour, 0.6);
  for (int i = 0; i < 22; ++i) {
    // Adding t turns the whole swarm, and t = 1 gives the same picture as t = 0, so the motion
    // repeats without a jump. The orbits cycle through 72, 92, 112 and 132.
    const double angle = 2 * std::numbers::pi * (i / 22.0 + t);
    const double orbit = 72 + 20 * (i % 4);
    cr->begin_new_sub_path();
    cr->arc(cx + orbit * std::cos(angle), cy + orbit * std::sin(angle), 2 + (i % 3), 0, 2 * std::numbers::pi);
    cr->fill();
  }
  setColour(cr, colour, 1);
  paintVirus(cr, cx, cy);
  cr->restore();
}

Dorod3oChamberDrawing::Dorod3oChamberDrawing(std::function<double()> value,
                                             std::function<void(const Dorod3oChamberDrawing*)> gone)
    : value_(std::move(value)), gone_(std::move(gone)) {
  set_size_request(-1, kHeight);
  set_hexpand(true);
}

Dorod3oChamberDrawing::~Dorod3oChamberDrawing() {
  if (gone_) gone_(this);
}

bool Dorod3oChamberDrawing::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // The theme's primary colour, read at each drawing so a new theme shows at once (outside a
  // theme, the text colour of the style sheet).
  ui::Argb colour;
  if (ui::ThemeHost::maybeOf(*this)) {
    colour = ui::Theme::of(*this).colorScheme.primary;
  } else {
    const Gdk::RGBA ink = get_style_context()->get_color(get_state_flags());
    auto channel = [](double value) { return static_cast<ui::Argb>(value * 255 + 0.5); };
    colour = channel(ink.get_alpha()) << 24 | channel(ink.get_red()) << 16 | channel(ink.get_green()) << 8 |
             channel(ink.get_blue());
  }
  // Rings grow to a radius of 137, while half the requested height is 115, so the largest are cut
  // off at the top and bottom edges.
  cr->rectangle(0, 0, get_allocated_width(), get_allocated_height());
  cr->clip();
  paintDorod3oChamber(cr, get_allocated_width() / 2.0, get_allocated_height() / 2.0, value_(), colour);
  return true;
}

}  // namespace diro::university
