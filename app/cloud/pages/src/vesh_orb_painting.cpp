/*
 * Draws the parts of an orb with Cairo: the shaded ball with its turning rings, the face with icon
 * and label, and the glow shown around orbs about to be combined. The ball is drawn as vectors on
 * every call with a gradient cached per size, while the face is rendered once into an image at a
 * given zoom and then placed by a separate call. That image must be placed with the same scale it
 * was painted with. Sizes are in the canvas's own units unless a scale is applied to them.
 */
#include <diro/cloud/pages/vesh_orb_painting.h>

#include <diro/ui/color.h>

#include <gdkmm/general.h>
#include <gtkmm/icontheme.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::cloud::pages {
namespace {

// The opacity multiplies the colour's own alpha: an alpha of 255 with 0.27 gives 0.27, and a half
// transparent colour ends up at half of that.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, ui::Argb colour, double opacity = 1) {
  cr->set_source_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                      ui::alphaOf(colour) / 255.0 * opacity);
}

void addStop(const Cairo::RefPtr<Cairo::Gradient>& gradient, double offset, ui::Argb colour, double opacity = 1) {
  gradient->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0 * opacity);
}

// An ellipse `width` by `height` centred at the origin.
void ellipse(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) {
  // The scale applies to the path alone and is undone before the caller strokes, so the line keeps
  // an even width instead of being stretched with the ellipse.
  cr->save();
  cr->scale(width / 2, height / 2);
  // Starts a separate sub-path, otherwise Cairo would draw a line from the current point to the
  // start of the arc.
  cr->begin_new_sub_path();
  cr->arc(0, 0, 1, 0, 2 * std::numbers::pi);
  cr->restore();
}

// A white symbolic icon of the theme, `size` device pixels square, centred at (x, y).
void paintIcon(const Cairo::RefPtr<Cairo::Context>& cr, const char* name, int size, double x, double y,
               ui::Argb colour) {
  try {
    Gtk::IconInfo info = Gtk::IconTheme::get_default()->lookup_icon(name, size, Gtk::ICON_LOOKUP_FORCE_SIZE);
    if (!info) return;
    Gdk::RGBA tint;
    tint.set_rgba(ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0, ui::blueOf(colour) / 255.0,
                  ui::alphaOf(colour) / 255.0);
    bool symbolic = false;
    // The same tint stands in for all four symbolic colours, so no part of the icon takes a
    // success, warning or error colour from the theme.
    Glib::RefPtr<Gdk::Pixbuf> picture = info.load_symbolic(tint, tint, tint, tint, symbolic);
    if (!picture) return;
    Gdk::Cairo::set_source_pixbuf(cr, picture, x - picture->get_width() / 2.0, y - picture->get_height() / 2.0);
    cr->paint();
  } catch (const Glib::Error&) {
    // A theme without the icon: the face goes without it.
  }
}

}  // namespace

// Turns a seed, read as degrees of hue, into an opaque ARGB colour by the usual HSV conversion
// with fixed saturation and value. Seed 0 gives hue 175, sector 2.92, chroma 0.351 and a second
// component of 0.322; with 0.429 added to each channel the result is 0xFF6DC7BF.
std::uint32_t diroVeshSphereColour(int hueSeed) {
  const double hue = std::fmod(hueSeed + 175.0, 360.0);
  const double saturation = 0.45;
  const double value = 0.78;
  const double chroma = value * saturation;
  const double sector = hue / 60.0;
  const double second = chroma * (1 - std::fabs(std::fmod(sector, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  switch (static_cast<int>(sector) % 6) {
    case 0: r = chroma, g = second; break;
    case 1: r = second, g = chroma; break;
    case 2: g = chroma, b = second; break;
    case 3: g = second, b = chroma; break;
    case 4: r = second, b = chroma; break;
    default: r = chroma, b = second; break;
  }
  // Lifts all three channels by the same amount so that the largest one equals the value, here
  // 0.78 or 199 of 255.
  const double m = value - chroma;
  auto channel = [m](double c) { return static_cast<std::uint32_t>(std::lround((c + m) * 255)); };
  return 0xFF000000u | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// Returns the geometry and gradient for a size, making them anew only when the size differs from
// the last one. The reference points into the cache, so it holds until a call with another size.
// For size 100 the radius is 43, the light sits at (32.8, 28.5) and the rings measure about 30 by
// 83.
const DiroVeshSpherePainter::Shapes& DiroVeshSpherePainter::shapesFor(double size) {
  if (shapes_ && shapes_->size == size) return *shapes_;
  Shapes made;
  made.size = size;
  made.radius = 0.43 * size;
  const double centre = size / 2;
  // The light falls from the upper left: the gradient's centre at (-0.4, -0.5) of the square
  // around the ball, reaching half its side.
  const double lightX = centre - 0.4 * made.radius;
  const double lightY = centre - 0.5 * made.radius;
  made.fill = Cairo::RadialGradient::create(lightX, lightY, 0, lightX, lightY, made.radius);
  const ui::Argb base = diroVeshSphereColour(hueSeed_);
  addStop(made.fill, 0.0, ui::mix(base, ui::kWhite, 0.48));
  addStop(made.fill, 0.45, base);
  addStop(made.fill, 1.0, 0xFF142833);
  made.ringWidth = 0.7 * made.radius;
  made.ringHeight = 1.93 * made.radius;
  shapes_ = std::move(made);
  // Counts real constructions, so it stays still while the same size is painted again.
  ++shapesMade_;
  return *shapes_;
}

// Paints the ball into the square from the origin to (size, size); the caller translates to the
// orb's corner first. The rotation is in whole turns, so 0.25 turns the rings by 90 degrees.
void DiroVeshSpherePainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double size, double rotation) {
  if (size <= 0) return;
  const Shapes& shapes = shapesFor(size);
  const double centre = size / 2;
  cr->save();
  cr->set_source(shapes.fill);
  cr->arc(centre, centre, shapes.radius, 0, 2 * std::numbers::pi);
  cr->fill();

  cr->save();
  cr->translate(centre, centre);
  // The seed is added as an angle in degrees, so orbs with different seeds do not show their rings
  // at the same tilt.
  cr->rotate(rotation * 2 * std::numbers::pi + hueSeed_ * std::numbers::pi / 180);
  setSource(cr, ui::kWhite, highlighted_ ? 0.8 : 0.27);
  cr->set_line_width(highlighted_ ? 1.8 : 0.8);
  ellipse(cr, shapes.ringWidth, shapes.ringHeight);
  cr->stroke();
  // The same ellipse with its sides swapped gives the second ring, at a right angle to the first.
  ellipse(cr, shapes.ringHeight, shapes.ringWidth);
  cr->stroke();
  cr->restore();

  setSource(cr, ui::kWhite, highlighted_ ? 0.9 : 0.28);
  cr->set_line_width(highlighted_ ? 2.0 : 0.7);
  cr->begin_new_sub_path();
  cr->arc(centre, centre, shapes.radius, 0, 2 * std::numbers::pi);
  cr->stroke();
  cr->restore();
}

// Renders icon, check mark and label into a transparent image whose pixels match the screen at the
// given zoom. The image is as wide as the orb and taller by the label's room. Sizes are rounded up
// and kept at 1 or more, so a tiny scale still yields a usable surface.
Cairo::RefPtr<Cairo::ImageSurface> paintDiroVeshOrbFace(const DiroVeshOrbFace& face, double scale,
                                                        const Pango::FontDescription& font) {
  const double d = face.diameter;
  const int width = std::max(1, static_cast<int>(std::ceil(d * scale)));
  const int height = std::max(1, static_cast<int>(std::ceil((d + kDiroVeshOrbLabelRoom) * scale)));
  auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
  auto cr = Cairo::Context::create(surface);
  // The icons are drawn at device size, so they stay sharp at every zoom.
  paintIcon(cr, face.stacked ? "edit-copy-symbolic" : "text-x-generic-symbolic",
            std::max(1, static_cast<int>(std::lround(30 * scale))), d / 2 * scale, d / 2 * scale, ui::kWhite);
  if (face.selected) {
    // The mark is placed by its centre so that it ends 2 units inside the right edge and starts 2
    // units below the top. With diameter 100 and scale 2 it is 48 pixels wide, centred at (172,
    // 28), and spans 148 to 196.
    const int check = std::max(1, static_cast<int>(std::lround(24 * scale)));
    paintIcon(cr, "emblem-ok-symbolic", check, (d - 2) * scale - check / 2.0, 2 * scale + check / 2.0, 0xFFD2FFF1);
  }
  // From here on drawing is in orb units. The icons above had to come first, because they were
  // positioned in pixels.
  cr->scale(scale, scale);
  Glib::RefPtr<Pango::Layout> label = Pango::Layout::create(cr);
  Pango::FontDescription labelFont = font;
  labelFont.set_absolute_size(13 * PANGO_SCALE);
  label->set_font_description(labelFont);
  label->set_text(face.label);
  label->set_width(static_cast<int>(d * PANGO_SCALE));
  // A negative height is a number of lines to Pango: the label gets at most two, and the rest is
  // ellipsized.
  label->set_height(-2);
  label->set_ellipsize(Pango::ELLIPSIZE_END);
  label->set_wrap(Pango::WRAP_WORD_CHAR);
  label->set_alignment(Pango::ALIGN_CENTER);
  setSource(cr, face.ink);
  cr->move_to(0, d + 4);
  label->show_in_cairo_context(cr);
  surface->flush();
  return surface;
}

// Puts a face image with its corner at (x, y) in a context already scaled by the same factor. The
// inverse scale cancels that factor, so one image pixel falls on one screen pixel: at scale 2 an
// image 200 pixels wide covers 100 units.
void placeDiroVeshOrbFace(const Cairo::RefPtr<Cairo::Context>& cr, const Cairo::RefPtr<Cairo::ImageSurface>& face,
                          double scale, double x, double y) {
  // A missing image is skipped, and a scale of zero must not reach the division below.
  if (!face || scale <= 0) return;
  cr->save();
  cr->translate(x, y);
  cr->scale(1 / scale, 1 / scale);
  cr->set_source(face, 0, 0);
  cr->paint();
  cr->restore();
}

void paintDiroVeshCombineGlow(const Cairo::RefPtr<Cairo::Context>& cr, double diameter) {
  // A round shadow of 0xFFC4FFF0 at 80 %, spread 8 beyond the area and blurred over 32.
  const double centre = diameter / 2;
  const double edge = centre + 8;
  // The gradient runs from 16 inside the edge to 32 beyond it, 48 in all, so the middle stop at
  // 16/48 lies right on the edge. For diameter 100 the edge is at 58 and the fade runs from 42 to
  // 90; inside 42 the first stop's colour continues. The clamp keeps the inner radius from going
  // negative for diameters below 16.
  auto glow = Cairo::RadialGradient::create(centre, centre, std::max(0.0, edge - 16), centre, centre, edge + 32);
  addStop(glow, 0, 0xFFC4FFF0, 0.8);
  addStop(glow, 16.0 / 48, 0xFFC4FFF0, 0.4);
  addStop(glow, 1, 0xFFC4FFF0, 0);
  cr->save();
  cr->set_source(glow);
  cr->arc(centre, centre, edge + 32, 0, 2 * std::numbers::pi);
  cr->fill();
  cr->restore();
}

}  // namespace diro::cloud::pages
