/*
 * Draws the game with Cairo: one painter for the still background, one for the moving world. The
 * background works in widget units. The world painter clips to the rounded area, then shifts and
 * scales by VezovViewport, so its code can use fixed world units; toWorld converts a point the
 * other way. Within the world, twinkles, boundary, spheres, Vezov and feedback follow in that
 * order, and later parts cover earlier ones. The helpers share one Cairo context, whose line width
 * and cap carry over from one call to the next.
 */
#include <diro/games/pages/vezov_painters.h>

#include <diro/ui/color.h>
#include <diro/ui/painting.h>

#include <pango/pangocairo.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace diro::games {
namespace {

using Context = Cairo::RefPtr<Cairo::Context>;
using ui::Argb;

constexpr Argb kGold = 0xFFF4C95D;
constexpr Argb kCyan = 0xFF73DBFF;
constexpr Argb kInk = 0xFF06334A;
constexpr Argb kRed = 0xFFFF766E;
constexpr Argb kWhite = 0xFFFFFFFF;
// Both painters clip to this radius, so the world ends at the same rounded corners as the
// background.
constexpr double kAreaRadius = 22;

void addStop(const Cairo::RefPtr<Cairo::Gradient>& gradient, double offset, Argb colour) {
  // Cairo takes channels from 0 to 1: an alpha byte of 0x99 is 153 and becomes 0.6.
  gradient->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

void disc(const Context& cr, VezovPoint at, double radius) {
  // arc() draws a line from the current point, if there is one, to its start. A new sub-path drops
  // that point.
  cr->begin_new_sub_path();
  cr->arc(at.x, at.y, radius, 0, 2 * M_PI);
}

void strokeCircle(const Context& cr, VezovPoint at, double radius, Argb colour, double width) {
  // save() and restore() do not cover the path, so leftovers from earlier drawing would be stroked
  // too if it were not emptied here.
  cr->begin_new_path();
  disc(cr, at, radius);
  ui::setSource(cr, colour);
  cr->set_line_width(width);
  cr->stroke();
}

void fillCircle(const Context& cr, VezovPoint at, double radius, Argb colour) {
  cr->begin_new_path();
  disc(cr, at, radius);
  ui::setSource(cr, colour);
  cr->fill();
}

// Angles are radians that grow clockwise on screen, because y points down; -M_PI / 2 is the top.
// The round cap set here stays on the context after the call.
void strokeArc(const Context& cr, VezovPoint at, double radius, double start, double sweep, Argb colour,
               double width) {
  cr->begin_new_path();
  cr->arc(at.x, at.y, radius, start, start + sweep);
  ui::setSource(cr, colour);
  cr->set_line_width(width);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->stroke();
}

// A disc as a Gaussian blur of `sigma` spreads it: a radial gradient whose edge falls off as
// the blurred edge of a disc does. Cairo has no blur of its own, and this costs one fill.
void softDisc(const Context& cr, VezovPoint at, double radius, Argb colour, double sigma) {
  // Three sigma beyond the edge hold nearly all of the blur. sigma must be above zero, since it
  // divides below.
  const double outer = radius + 3 * sigma;
  auto gradient = Cairo::RadialGradient::create(at.x, at.y, 0, at.x, at.y, outer);
  const double alpha = ui::alphaOf(colour) / 255.0;
  constexpr int kStops = 8;
  for (int stop = 0; stop <= kStops; ++stop) {
    // The nine stops cover the soft edge alone. With radius 31 and sigma 8 they run from 7 to 55
    // in steps of 6.
    const double distance = std::max(0.0, radius - 3 * sigma) + (outer - std::max(0.0, radius - 3 * sigma)) * stop / kStops;
    // Share of the colour left at this distance: near 1 well inside, near 0 outside, and 0.5 on
    // the edge, as erfc(0) is 1. In the example above, stop 4 lies at 31, right on the edge.
    const double share = 0.5 * std::erfc((distance - radius) / (sigma * std::sqrt(2.0)));
    // The colour is made opaque first, so its own alpha counts once, through the opacity. The last
    // stop is forced to 0 because the curve still leaves about 0.1 percent there, which would end
    // in a faint rim.
    const Argb shade = ui::withOpacity(colour | 0xFF000000, alpha * (stop == kStops ? 0 : share));
    addStop(gradient, distance / outer, shade);
  }
  // Keeps the core at full strength. It can be added last, because Cairo sorts stops by offset.
  // When the soft edge reaches the centre, the first stop already sits at 0.
  if (radius - 3 * sigma > 0) addStop(gradient, 0, ui::withOpacity(colour | 0xFF000000, alpha));
  cr->begin_new_path();
  disc(cr, at, outer);
  cr->set_source(gradient);
  cr->fill();
}

// A plus of two gold lines of half-length k.
void spark(const Context& cr, VezovPoint at, double k, double opacity = 1) {
  cr->begin_new_path();
  cr->move_to(at.x - k, at.y);
  cr->line_to(at.x + k, at.y);
  cr->move_to(at.x, at.y - k);
  cr->line_to(at.x, at.y + k);
  ui::setSource(cr, ui::withOpacity(kGold, opacity));
  cr->set_line_width(2);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->stroke();
}

void polyline(const Context& cr, std::initializer_list<VezovPoint> points) {
  // Only adds to the path: the caller clears it before and strokes it after.
  bool first = true;
  for (VezovPoint p : points) {
    if (first) {
      cr->move_to(p.x, p.y);
    } else {
      cr->line_to(p.x, p.y);
    }
    first = false;
  }
}

// An arc on the oval inscribed in a box of `width` x `height` centred at `at`.
void ovalArc(const Context& cr, VezovPoint at, double width, double height, double start, double sweep) {
  // Points are transformed as they enter the path, and restore() leaves the path alone, so the
  // caller's stroke has an even width. Stroking under the scale would thicken the line one way and
  // thin it the other.
  cr->save();
  cr->translate(at.x, at.y);
  cr->scale(width / 2, height / 2);
  cr->arc(0, 0, 1, start, start + sweep);
  cr->restore();
}

}  // namespace

VezovViewport VezovViewport::of(double areaWidth, double areaHeight, bool fillViewport) {
  // Without fillViewport the world stretches over the whole area, and circles turn oval if that is
  // not square. With it the world is the largest centred square: 600 x 400 gives side 400, left
  // 100, top 0.
  if (!fillViewport) return {0, 0, areaWidth, areaHeight};
  const double side = std::min(areaWidth, areaHeight);
  return {(areaWidth - side) / 2, (areaHeight - side) / 2, side, side};
}

VezovPoint VezovViewport::toWorld(double x, double y) const {
  // Undoes the translate and scale of VezovActionPainter::paint, given a viewport made from the
  // same area and flag. The floor avoids a division by zero for an empty area. Nothing is clamped,
  // so points outside the viewport land outside the world.
  return {(x - left) * kVezovWorldSize / std::max(width, 1e-9), (y - top) * kVezovWorldSize / std::max(height, 1e-9)};
}

// ---- The still background ----

void VezovArenaPainter::paint(const Context& cr, double width, double height) const {
  const double shorter = std::min(width, height);
  cr->save();
  ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(kAreaRadius));
  cr->clip();

  auto sky = Cairo::RadialGradient::create(width / 2, height / 2 - 0.06 * height, 0, width / 2,
                                           height / 2 - 0.06 * height, 0.95 * shorter);
  addStop(sky, 0, chapter_->shade);
  addStop(sky, 0.62, 0xFF071B38);
  addStop(sky, 1, 0xFF020713);
  cr->set_source(sky);
  cr->paint();

  constexpr std::array<double, 3> kStarOpacity = {0.32, 0.5, 0.68};
  for (int i = 0; i < 24; ++i) {
    // A fixed scatter, so the stars stay put between paints. For i = 5 it gives 415 % 376 + 12 =
    // 51 across and 235 + 12 = 247 down; both values stay between 12 and 387.
    const double x = ((83 * i % 376) + 12) / kVezovWorldSize * width;
    const double y = ((47 * i % 376) + 12) / kVezovWorldSize * height;
    const double radius = (i % 2 ? 1.7 : 1.05) * width / kVezovWorldSize;
    fillCircle(cr, {x, y}, radius, ui::withOpacity(kWhite, kStarOpacity[static_cast<std::size_t>(i % 3)]));
  }

  auto vignette = Cairo::RadialGradient::create(width / 2, height / 2, 0, width / 2, height / 2, 0.5 * shorter);
  // Clear for the first 56 percent of the way to the nearest side, then darkening to 0.6 black,
  // which Cairo extends into the corners.
  addStop(vignette, 0.56, 0x00000000);
  addStop(vignette, 1, 0x99000000);
  cr->set_source(vignette);
  cr->paint();
  // Lifts the clip before the borders are stroked, so that it cannot cut into their outer edge.
  cr->restore();

  // Half the line width, so the stroke ends exactly at the area's edge: inset 1 with width 2
  // covers 0 to 2, inset 2 with width 4 covers 0 to 4. The inner line, centred at 4 or 6, then
  // leaves a gap of 1.5 either way.
  const double outerInset = highContrast_ ? 2 : 1;
  cr->begin_new_path();
  ui::roundedRectangle(cr, outerInset, outerInset, width - 2 * outerInset, height - 2 * outerInset,
                       ui::CornerRadii::all(kAreaRadius));
  ui::setSource(cr, highContrast_ ? kWhite : kCyan);
  cr->set_line_width(highContrast_ ? 4 : 2);
  cr->stroke();
  const double innerInset = highContrast_ ? 6 : 4;
  cr->begin_new_path();
  ui::roundedRectangle(cr, innerInset, innerInset, width - 2 * innerInset, height - 2 * innerInset,
                       ui::CornerRadii::all(kAreaRadius));
  ui::setSource(cr, 0x88F4C95D);
  cr->set_line_width(1);
  cr->stroke();
}

// ---- The world ----

bool VezovActionPainter::shouldRepaint(const VezovActionPainter& previous) const {
  const Inputs& p = previous.in_;
  return p.rules != in_.rules || p.field != in_.field || p.controller != in_.controller ||
         p.endEffectProgress != in_.endEffectProgress || p.chapter != in_.chapter ||
         p.reduceMotion != in_.reduceMotion || p.highContrast != in_.highContrast;
}

void VezovActionPainter::paint(const Context& cr, double width, double height) const {
  cr->save();
  // The clip is set before the viewport transform, so its corners stay round when the world is
  // stretched.
  ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(kAreaRadius));
  cr->clip();
  const VezovViewport viewport = VezovViewport::of(width, height, in_.fillViewport);
  cr->translate(viewport.left, viewport.top);
  cr->scale(viewport.width / kVezovWorldSize, viewport.height / kVezovWorldSize);
  if (!in_.reduceMotion) paintTwinkles(cr);
  paintBoundary(cr);
  if (in_.field) {
    const VezovSphere* nearest = in_.field->nearestActiveSphere();
    // The nearest sphere is matched by address, so the loop must take references; a copy would
    // never match.
    for (const VezovSphere& sphere : in_.field->spheres()) paintSphere(cr, sphere, &sphere == nearest);
  }
  paintVezov(cr);
  paintFeedback(cr);
  cr->restore();
}

void VezovActionPainter::paintTwinkles(const Context& cr) const {
  const int revision = in_.controller ? in_.controller->state().revision : 0;
  // Opacity swings between 0.28 and 0.5 as the revision advances: 0.28 at revision 0, almost 0.5
  // at revision 7. Without a controller it rests at 0.28.
  const Argb colour = ui::withOpacity(kWhite, 0.28 + 0.22 * std::abs(std::sin(0.22 * revision)));
  for (VezovPoint at : {VezovPoint{42, 52}, VezovPoint{348, 72}, VezovPoint{64, 330}, VezovPoint{334, 344}}) {
    fillCircle(cr, at, 2.3, colour);
    cr->begin_new_path();
    cr->move_to(at.x - 4, at.y);
    cr->line_to(at.x + 4, at.y);
    cr->move_to(at.x, at.y - 4);
    cr->line_to(at.x, at.y + 4);
    cr->set_line_width(0.8);
    cr->stroke();
  }
}

void VezovActionPainter::paintBoundary(const Context& cr) const {
  strokeCircle(cr, kVezovCenter, kVezovBubbleRadius + 13, in_.highContrast ? kWhite : 0x5573DBFF,
               in_.highContrast ? 3 : 1.5);
}

void VezovActionPainter::paintSphere(const Context& cr, const VezovSphere& sphere, bool nearest) const {
  const bool strong = in_.highContrast;
  const Argb accent = in_.chapter->accent;
  if (!sphere.active()) {
    // The ring fills like a clock until the sphere can be tapped; spawn points lie outside the
    // world, so the ring is drawn just inside it.
    const double p = std::clamp(sphere.warning > 0 ? sphere.age / sphere.warning : 1.0, 0.0, 1.0);
    const VezovPoint place{std::clamp(sphere.position.x, 20.0, 380.0), std::clamp(sphere.position.y, 20.0, 380.0)};
    strokeCircle(cr, place, 18 + 8 * p, kWhite, strong ? 5 : 3);
    // Halfway through the warning the white ring has radius 22 and this arc, at radius 18, covers
    // half a turn from the top. It is skipped at 0, where round caps could leave a dot.
    if (p > 0) strokeArc(cr, place, 14 + 8 * p, -M_PI / 2, 2 * M_PI * p, accent, strong ? 3 : 2);
    return;
  }
  const double r = sphere.radius;
  const VezovPoint at = sphere.position;
  const Argb colour = sphere.deflected ? kGold : accent;
  // The floor keeps the divisions below valid for a sphere at rest.
  const double speed = std::max(sphere.velocity.length(), 0.0001);
  if (sphere.deflected && !in_.reduceMotion) {
    // Always 22 units long, against the direction of travel: velocity (3, 4) has speed 5, so the
    // offset is 4.4 times that, (13.2, 17.6).
    const VezovPoint tail = at - sphere.velocity * (22 / speed);
    cr->begin_new_path();
    cr->move_to(at.x, at.y);
    cr->line_to(tail.x, tail.y);
    ui::setSource(cr, ui::withOpacity(colour, 0.55));
    cr->set_line_width(6);
    cr->set_line_cap(Cairo::LINE_CAP_ROUND);
    cr->stroke();
  }
  if (in_.reduceMotion) {
    fillCircle(cr, at, r + 7, ui::withOpacity(accent, 0.12));
  } else {
    softDisc(cr, at, r + 7, ui::withOpacity(accent, 0.25), 8);
  }

  const VezovPoint light{at.x - 0.35 * r, at.y - 0.4 * r};
  auto body = Cairo::RadialGradient::create(light.x, light.y, 0, light.x, light.y, r);
  addStop(body, 0.05, kWhite);
  addStop(body, 0.78, colour);
  cr->begin_new_path();
  disc(cr, at, r);
  cr->set_source(body);
  cr->fill();
  strokeCircle(cr, at, r, strong ? kWhite : 0xCCFFFFFF, strong ? 3 : 1.5);

  paintSymbol(cr, at, r);

  if (sphere.deflected) {
    // The highlight of a deflected sphere leans 0.56 of the radius towards its direction of
    // travel; one at rest has it in the centre.
    const VezovPoint shine = speed > 0.0001 ? at + sphere.velocity * (0.56 * r / speed) : at;
    fillCircle(cr, shine, std::max(2.0, 0.22 * r), 0xDDFFFFFF);
  } else {
    fillCircle(cr, {at.x - 0.3 * r, at.y - 0.32 * r}, std::max(2.0, 0.16 * r), 0xDDFFFFFF);
  }

  if (nearest) {
    // Four arcs of 36 degrees, one from the start of each quarter turn, with gaps of 54 degrees
    // between them.
    for (double start : {0.0, M_PI / 2, M_PI, 3 * M_PI / 2}) {
      strokeArc(cr, at, r + 7, start, 0.2 * M_PI, kGold, strong ? 3 : 2);
    }
  }
}

void VezovActionPainter::paintSymbol(const Context& cr, VezovPoint at, double r) const {
  const double x = at.x;
  const double y = at.y;
  // The cases below only build a path; the one stroke at the end draws whichever was built.
  cr->begin_new_path();
  switch (in_.chapter->pattern) {
    case VezovThreatPattern::spikes:
      for (int k = 0; k < 6; ++k) {
        const double angle = k * M_PI / 3;
        cr->move_to(x + 4 * std::cos(angle), y + 4 * std::sin(angle));
        cr->line_to(x + 0.58 * r * std::cos(angle), y + 0.58 * r * std::sin(angle));
      }
      break;
    case VezovThreatPattern::brackets:
      // The left bracket is centred on the angle pi, the right one on 0. The new sub-path between
      // them prevents a line joining the two.
      cr->arc(x, y, 0.48 * r, 0.58 * M_PI, 0.58 * M_PI + 0.84 * M_PI);
      cr->begin_new_sub_path();
      cr->arc(x, y, 0.48 * r, -0.42 * M_PI, -0.42 * M_PI + 0.84 * M_PI);
      break;
    case VezovThreatPattern::crossedFrame: {
      const double left = x - 0.45 * r;
      const double top = y - 0.36 * r;
      cr->rectangle(left, top, 0.9 * r, 0.72 * r);
      cr->move_to(left, top);
      cr->line_to(left + 0.9 * r, top + 0.72 * r);
      break;
    }
    case VezovThreatPattern::soundWave:
      polyline(cr, {{x - 0.5 * r, y}, {x - 0.22 * r, y - 0.3 * r}, {x, y + 0.3 * r}, {x + 0.24 * r, y - 0.28 * r},
                    {x + 0.5 * r, y}});
      break;
    case VezovThreatPattern::fracture:
      polyline(cr, {{x - 0.32 * r, y - 0.48 * r}, {x + 0.02 * r, y - 0.08 * r}, {x - 0.12 * r, y + 0.1 * r},
                    {x + 0.34 * r, y + 0.46 * r}});
      break;
  }
  ui::setSource(cr, 0xDD08233E);
  cr->set_line_width(in_.highContrast ? 2.4 : 1.7);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->stroke();
}

void VezovActionPainter::paintVezov(const Context& cr) const {
  constexpr double R = kVezovBubbleRadius;
  const VezovPresentationState empty;
  const VezovPresentationState& state = in_.controller ? in_.controller->state() : empty;
  const bool motion = !in_.reduceMotion;

  VezovPoint gaze;
  if (const VezovSphere* threat = in_.field ? in_.field->nearestActiveSphere() : nullptr) {
    const VezovPoint d = threat->position - kVezovCenter;
    // Moves the eye glints up to 2.8 units towards the threat: at distance 28 the factor is 0.1.
    // The floor of 1 avoids a division by zero at the centre itself.
    gaze = d * (2.8 / std::max(d.length(), 1.0));
  }
  // Shakes sideways only. The eyes below use fixed heights, so a vertical shake would pull them
  // apart from the body.
  const double shake = state.mood == VezovMood::worried && motion ? 2.4 * std::sin(0.9 * state.revision) : 0;
  const VezovPoint c{200 + shake, 200};

  if (motion) {
    // The scale flattens the soft disc into a ground shadow 1.45 R wide and 0.34 R high, blur
    // aside.
    cr->save();
    cr->translate(c.x, c.y + 0.9 * R);
    cr->scale(1, 0.34 / 1.45);
    softDisc(cr, {0, 0}, 0.725 * R, 0x77000000, 10);
    cr->restore();
    softDisc(cr, c, R + 25, 0x2235E8FF, 22);
  }

  if (state.mood == VezovMood::resting) {
    // The ring widens and fades with the end effect: at 0.5 its radius is R + 24 and its opacity
    // 0.29. With reduced motion it stands still at R + 22.2.
    const double v = motion ? in_.endEffectProgress : 0.35;
    const double opacity = motion ? std::clamp((1 - v) * 0.58, 0.0, 0.58) : 0.5;
    strokeCircle(cr, c, R + 18 + 12 * v, ui::withOpacity(kCyan, opacity), 4);
  }

  const VezovPoint light{c.x - 0.34 * R, c.y - 0.4 * R};
  // The gradient's radius is 1.84 R, while the farthest rim point is about 1.53 R from the light,
  // so the darkest stop is never quite reached.
  auto body = Cairo::RadialGradient::create(light.x, light.y, 0, light.x, light.y, 0.92 * 2 * R);
  addStop(body, 0, 0xFFF5FEFF);
  addStop(body, 0.48, 0xFF7AEFFF);
  addStop(body, 1, 0xFF168DCB);
  cr->begin_new_path();
  disc(cr, c, R);
  cr->set_source(body);
  cr->fill();
  strokeCircle(cr, c, R, kWhite, in_.highContrast ? 4 : 2);

  strokeArc(cr, c, R - 6, 1.08 * M_PI, 0.68 * M_PI, 0xAAFFFFFF, 5);

  // Once the opening has run 17 frames, the eyes are shut for 5 of every 14 revisions: open at 22
  // (remainder 8), shut at 23 (remainder 9).
  const bool blinking = state.openingFrames >= 17 && state.revision % 14 > 8;
  for (double x : {c.x - 16, c.x + 16}) {
    cr->begin_new_path();
    if (blinking) {
      cr->move_to(x - 5, 192);
      cr->line_to(x + 5, 192);
      ui::setSource(cr, kInk);
      // No cap is set here: the lids get the round one left by the strokeArc call above.
      cr->set_line_width(3);
      cr->stroke();
    } else {
      cr->save();
      cr->translate(x, 191);
      cr->scale(5.5, 8);
      cr->arc(0, 0, 1, 0, 2 * M_PI);
      cr->restore();
      ui::setSource(cr, kInk);
      cr->fill();
      fillCircle(cr, {x + gaze.x, 190 + gaze.y}, 2.2, kWhite);
    }
  }

  const bool frown = state.mood == VezovMood::worried || state.mood == VezovMood::resting;
  cr->begin_new_path();
  if (frown) {
    // The frown is the top of an oval moved 13 units down, the smile the bottom of one that is
    // not, so both mouths sit at about the same height.
    ovalArc(cr, {c.x, c.y + 8 + 13}, 34, 25, 1.15 * M_PI, 0.7 * M_PI);
  } else {
    ovalArc(cr, {c.x, c.y + 8}, 34, 25, 0.25, M_PI - 0.5);
  }
  ui::setSource(cr, kInk);
  cr->set_line_width(3.5);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->stroke();

  if (state.mood == VezovMood::delighted && motion) spark(cr, c + VezovPoint{0.68 * R, -0.55 * R}, 8);
}

void VezovActionPainter::paintFeedback(const Context& cr) const {
  if (!in_.controller) return;
  const VezovPresentationState& state = in_.controller->state();
  // This gates everything below, the victory heart included.
  if (state.feedbackFrames <= 0) return;
  // f falls from 1 to 0 as the frames run out, and q rises to match. At f = 0.25 the gold ring has
  // radius 31.5 and the red one 17, both at opacity 0.25. The cast avoids an integer division.
  const double f = state.feedbackFrames / static_cast<double>(kVezovFeedbackFrames);
  const double q = 1 - f;
  const bool strong = in_.highContrast;

  if (state.deflectionPoint) {
    const VezovPoint at = *state.deflectionPoint;
    strokeCircle(cr, at, 18 + 18 * q, ui::withOpacity(kGold, f), 3);
    if (!in_.reduceMotion) {
      for (int k = 0; k < 6; ++k) {
        const double angle = k * M_PI / 3;
        const double distance = 13 + 18 * q;
        spark(cr, at + VezovPoint{distance * std::cos(angle), distance * std::sin(angle)}, 3.5, f);
      }
    }
    if (state.pointsLabel) {
      // Pango's own calls: the painter also paints where no toolkit wrappers were set up.
      PangoLayout* layout = pango_cairo_create_layout(cr->cobj());
      PangoFontDescription* font = pango_font_description_from_string("Sans");
      // An absolute size is in the context's own units, so the text scales with the world and
      // ignores the screen's font resolution.
      pango_font_description_set_absolute_size(font, 15 * PANGO_SCALE);
      pango_font_description_set_weight(font, PANGO_WEIGHT_HEAVY);
      pango_layout_set_font_description(layout, font);
      // The layout keeps its own copy of the description, so this one can be freed at once.
      pango_font_description_free(font);
      pango_layout_set_auto_dir(layout, false);
      pango_layout_set_text(layout, state.pointsLabel->c_str(), -1);
      cr->begin_new_path();
      cr->move_to(at.x + 16, at.y - 24 - 12 * q);
      ui::setSource(cr, kGold);
      pango_cairo_show_layout(cr->cobj(), layout);
      g_object_unref(layout);
    }
  }

  if (state.hitPoint) {
    strokeCircle(cr, *state.hitPoint, 32 - 20 * q, ui::withOpacity(kRed, f), strong ? 5 : 3);
    cr->begin_new_path();
    ui::roundedRectangle(cr, 3, 3, 394, 394, ui::CornerRadii::all(20));
    ui::setSource(cr, ui::withOpacity(kRed, 0.9 * f));
    cr->set_line_width(strong ? 7 : 5);
    cr->stroke();
  }

  if (state.mood == VezovMood::victorious) {
    // The heart swells from 18 to 27 halfway through the end effect and returns to 18.
    const double k = in_.reduceMotion ? 18 : 18 + 9 * std::abs(std::sin(M_PI * in_.endEffectProgress));
    cr->begin_new_path();
    // Starts at the lower tip, rises by the left lobe to the notch at 200 - 0.25 * k, and comes
    // back by a right lobe that mirrors it.
    cr->move_to(200, 200 + 0.72 * k);
    cr->curve_to(200 - 1.3 * k, 200, 200 - 0.72 * k, 200 - k, 200, 200 - 0.25 * k);
    cr->curve_to(200 + 0.72 * k, 200 - k, 200 + 1.3 * k, 200, 200, 200 + 0.72 * k);
    cr->close_path();
    ui::setSource(cr, kGold);
    cr->fill();
  }
}

}  // namespace diro::games
