/*
 * Paints orbs with Cairo: a shaded sphere with shadow, glow and ring, and a whole body with label
 * and icon rendered once into an image surface. The body painter draws the sphere through the same
 * routine that can paint one directly, then adds the label above it and the icon in its middle.
 * Placing a body copies the finished surface so that its sphere's centre falls on the wanted
 * point. The painter and the placer must agree on the bleed margin and on the 20 units kept for
 * the label.
 */
#include <diro/files/orbs/orb_sphere_painting.h>

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::files::orbs {
namespace {

struct Rgb {
  double r, g, b;
};

// Drops the alpha byte, which callers apply themselves where they need it. For example 0xFF8EE7FF
// gives 142/255, 231/255 and 1, about 0.56, 0.91 and 1.0.
Rgb rgbOf(std::uint32_t argb) {
  return {((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0};
}

// An amount of 0 gives `from` and 1 gives `to`. The amount is not limited here, so callers keep it
// within that range.
Rgb blend(Rgb from, Rgb to, double amount) {
  return {from.r + (to.r - from.r) * amount, from.g + (to.g - from.g) * amount, from.b + (to.b - from.b) * amount};
}

void glow(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double radius, Rgb colour, double opacity,
          double blur) {
  // Inside the inner circle the gradient keeps its first colour, and it fades to nothing at radius
  // + blur. With radius 50 and blur 10 the fade runs from 40 to 60, so it starts under the
  // sphere's edge and leaves no gap there.
  auto halo = Cairo::RadialGradient::create(x, y, radius * 0.8, x, y, radius + blur);
  halo->add_color_stop_rgba(0, colour.r, colour.g, colour.b, opacity);
  halo->add_color_stop_rgba(1, colour.r, colour.g, colour.b, 0);
  cr->set_source(halo);
  cr->arc(x, y, radius + blur, 0, 2 * std::numbers::pi);
  cr->fill();
}

}  // namespace

void applyDiroOrbView(const Cairo::RefPtr<Cairo::Context>& cr, const DiroOrbViewTransform& transform) {
  // The order matters: a point is scaled first and then shifted, so the shift is in unscaled
  // units. With scale 2 and a shift of 10, x = 5 lands at 20; the other way round it would land at
  // 30.
  cr->translate(transform.translateX, transform.translateY);
  cr->scale(transform.scale, transform.scale);
}

void paintDiroOrbSphere(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double diameter,
                        const DiroOrbSphereLook& look) {
  const double radius = diameter / 2;
  const Rgb colour = rgbOf(look.colour);
  cr->save();
  // Limited because it drives widths, opacities and colours alike; a value outside 0 to 1 would
  // carry them past their two end looks.
  const double lit = std::clamp(look.target, 0.0, 1.0);
  const auto between = [lit](double rest, double target) { return rest + (target - rest) * lit; };
  // The soft drop shadow, then the glow: the orb's colour at rest, a wider cyan one as a target.
  glow(cr, x, y + radius * 0.12, radius, {0, 0, 0}, 0.28, 10);
  // For a diameter of 100 the glow ends 65 units from the centre at rest (50 + 15) and 85 as a
  // full target (55 + 30).
  glow(cr, x, y, radius + between(0, 5), blend(colour, rgbOf(0xFF8EE7FF), lit), between(0.22, 0.7), between(15, 30));
  // The highlight sits up and to the left of the centre. The sphere's farthest edge is about 1.54
  // radii from it while the gradient runs to 1.9, so the shade stops at roughly 0.81 of the way to
  // the darkest colour.
  auto ball = Cairo::RadialGradient::create(x - 0.36 * radius, y - 0.4 * radius, 0, x - 0.36 * radius,
                                            y - 0.4 * radius, 0.95 * diameter);
  const Rgb light = blend(colour, {1, 1, 1}, 0.78);
  const Rgb dark = blend(colour, {0, 0, 0}, 0.55);
  ball->add_color_stop_rgba(0, light.r, light.g, light.b, 1);
  ball->add_color_stop_rgba(0.38, colour.r, colour.g, colour.b, 0.8);
  ball->add_color_stop_rgba(1, dark.r, dark.g, dark.b, 1);
  cr->set_source(ball);
  cr->arc(x, y, radius, 0, 2 * std::numbers::pi);
  // Keeps the circle as the current path, which the ring's stroke below uses.
  cr->fill_preserve();
  // The ring: 1 unit of 45 % white at rest, 3 units of pale cyan as a target.
  const Rgb ring = blend({1, 1, 1}, rgbOf(0xFFB7F2FF), lit);
  cr->set_source_rgba(ring.r, ring.g, ring.b, between(0.45, 1));
  cr->set_line_width(between(1, 3));
  cr->stroke();
  cr->restore();
}

// Undoes the offsets of paintDiroOrbBody(): there the sphere's centre lies half a diameter plus
// the bleed from the left, and 20 units more from the top.
void placeDiroOrbBody(const Cairo::RefPtr<Cairo::Context>& cr, const DiroOrbBody& body, DiroOrbPoint centre) {
  cr->set_source(body.surface, centre.x - body.diameter / 2 - kDiroOrbBodyBleed,
                 centre.y - body.diameter / 2 - 20 - kDiroOrbBodyBleed);
  cr->paint();
}

DiroOrbBody paintDiroOrbBody(const Glib::RefPtr<Pango::Layout>& label, std::uint32_t labelColour,
                             const std::string& icon, double diameter, const DiroOrbSphereLook& look) {
  constexpr int kBleed = kDiroOrbBodyBleed;
  const int width = static_cast<int>(std::ceil(diameter)) + 2 * kBleed;
  // The 40 units are 20 for the label above the sphere and 20 of room below it. Rounding up keeps
  // a fractional diameter whole: 99.5 takes 100 pixels.
  const int height = static_cast<int>(std::ceil(diameter)) + 40 + 2 * kBleed;
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  // From here on, coordinates start inside the margin, which leaves room for the glow and ring
  // that reach past the sphere.
  cr->translate(kBleed, kBleed);
  paintDiroOrbSphere(cr, diameter / 2, 20 + diameter / 2, diameter, look);
  // The label, centred in the top 20 units and cut with an ellipsis.
  label->set_width(static_cast<int>(diameter * PANGO_SCALE));
  // Cutting and centring both work against the width set above, which Pango counts in PANGO_SCALE
  // units. These settings stay on the caller's layout.
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_alignment(Pango::ALIGN_CENTER);
  int textWidth = 0;
  int textHeight = 0;
  label->get_pixel_size(textWidth, textHeight);
  const Rgb ink = rgbOf(labelColour);
  cr->set_source_rgba(ink.r, ink.g, ink.b, ((labelColour >> 24) & 0xFF) / 255.0);
  // A text 14 units high starts at 3; one of 26 would start at -3, so it is held at 0 and runs
  // down over the sphere instead of into the margin.
  cr->move_to(0, std::max(0.0, (20.0 - textHeight) / 2));
  label->show_in_cairo_context(cr);
  // The icon in the middle of the sphere.
  const int iconSize = static_cast<int>(std::min(0.26 * diameter, 32.0));
  try {
    Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon(icon, iconSize, Gtk::ICON_LOOKUP_FORCE_SIZE);
    if (info) {
      bool symbolic = false;
      Gdk::RGBA white;
      white.set_rgba(1, 1, 1, 0.86);
      Glib::RefPtr<Gdk::Pixbuf> picture = info.load_symbolic(white, white, white, white, symbolic);
      if (picture) {
        // Centred by the size of the picture really loaded, which need not be square.
        Gdk::Cairo::set_source_pixbuf(cr, picture, (diameter - picture->get_width()) / 2,
                                      20 + (diameter - picture->get_height()) / 2);
        cr->paint();
      }
    }
  } catch (const Glib::Error&) {
    // A theme without the icon: the sphere stands without it.
  }
  surface->flush();
  // The exact diameter goes along, not the rounded one, since placeDiroOrbBody() derives the
  // sphere's centre from it.
  return {surface, diameter};
}

}  // namespace diro::files::orbs
