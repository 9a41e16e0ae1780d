/*
 * Paints the zezozor arena, the AIM dial and the vault backdrop with Cairo. The arena painter
 * reads one const snapshot and works from back to front: sky, stars and flakes in screen units,
 * then orbits, fire, reserve, droplets, aim line and Zezozor in a space 340 units wide centred on
 * the origin, then the frost rim in screen units again. Its helpers expect that centred space to
 * be set up already and share the one context, so transforms sit between save and restore. The
 * arena and the dial can also compare themselves with a previous painter to tell whether a repaint
 * would show anything new.
 */
#include <diro/games/zezozor/pages/zezozor_painters.h>

#include <diro/games/zezozor/pages/zezozor_colors.h>
#include <diro/games/zezozor/zezozor_aim.h>
#include <diro/ui/painting.h>

#include <pangomm/layout.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace diro::games {
namespace {

using Cairo::RefPtr;
using ui::Argb;
using ui::withOpacity;
namespace C = zezozor_colors;

// Snapshot numbers go through this filter before they become geometry, and the repaint tests use
// it too, so both see the same values.
double f(double value) { return zezozorFiniteOr(value); }

// `value` mod `divisor` in [0, divisor).
double positiveMod(double value, double divisor) {
  // fmod keeps the sign of `value`, hence the correction: -13 mod 353 stays -13 and becomes 340,
  // which lets a flake leave on the left and return on the right.
  const double result = std::fmod(value, divisor);
  return result < 0 ? result + divisor : result;
}

// Cairo cannot blur: a soft disc fades from `colour` to nothing over `sigma` on each side of
// `radius`, which reads as the blurred disc it stands for.
void softDisc(const RefPtr<Cairo::Context>& cr, double x, double y, double radius, double sigma, Argb colour) {
  // A flake of radius 1.2 and sigma 0.7 is solid up to 0.5 and gone at 2.6. When sigma exceeds the
  // radius, the solid core shrinks to a point instead of getting a negative radius.
  auto gradient = Cairo::RadialGradient::create(x, y, std::max(0.0, radius - sigma), x, y, radius + 2 * sigma);
  addColorStop(gradient, 0, colour);
  addColorStop(gradient, 1, withOpacity(colour, 0));
  cr->set_source(gradient);
  cr->arc(x, y, radius + 2 * sigma, 0, kZezozorTau);
  cr->fill();
}

// A blurred ring: the stroke, then wider and fainter ones around it.
void softRing(const RefPtr<Cairo::Context>& cr, double radius, double width, double sigma, Argb colour) {
  // The widest stroke goes first, so the sharp one ends on top. Width 8 with sigma 5 gives strokes
  // 29, 22, 15 and 8 wide, with the colour's own alpha divided by 5.5, 4, 2.5 and 1. The ring is
  // centred on the origin, so the caller translates first.
  for (int pass = 3; pass >= 0; --pass) {
    const double spread = pass * sigma * 0.7;
    ui::setSource(cr, withOpacity(colour, ui::alphaOf(colour) / 255.0 / (1 + pass * 1.5)));
    cr->set_line_width(width + 2 * spread);
    cr->arc(0, 0, radius, 0, kZezozorTau);
    cr->stroke();
  }
}

// The three stops of the flame body from its centre outwards; `outer` also colours the glow around
// it.
struct TierColors {
  Argb inner, middle, outer;
};

TierColors tierColors(ZezozorFlameTier tier) {
  switch (tier) {
    case ZezozorFlameTier::orange: return {0xFFFFF176, 0xFFFF7A21, 0xFFE62E00};
    case ZezozorFlameTier::red: return {0xFFFFD18A, 0xFFFF334F, 0xFF8F0019};
    case ZezozorFlameTier::blue: return {ui::kWhite, 0xFF38D9FF, 0xFF193EFF};
    case ZezozorFlameTier::violet: return {ui::kWhite, 0xFFCF63FF, 0xFF5D00B8};
    case ZezozorFlameTier::whiteHot: return {ui::kWhite, 0xFFA8F4FF, 0xFFFFD9FF};
  }
  // Reached only by a value outside the listed tiers, which gets a plain white flame.
  return {ui::kWhite, ui::kWhite, ui::kWhite};
}

// Compares the values as they would be painted: two different inputs that the filter turns into
// one number count as equal. A raw comparison would find NaN unequal to itself and ask for a
// repaint each time.
bool sameVisual(double a, double b) { return f(a) == f(b); }

// Compares by position in the list, so the same droplets in another order count as a change.
// Velocity matters as well as place, because it sets the direction of the ice shards.
bool sameDroplets(const ZezozorSnapshot& a, const ZezozorSnapshot& b) {
  // Two painters sharing one snapshot need no walk through the list.
  if (&a.droplets == &b.droplets) return true;
  if (a.droplets.size() != b.droplets.size()) return false;
  for (std::size_t i = 0; i < a.droplets.size(); ++i) {
    const ZezozorDroplet& p = a.droplets[i];
    const ZezozorDroplet& q = b.droplets[i];
    if (!sameVisual(p.x, q.x) || !sameVisual(p.y, q.y) || !sameVisual(p.vx, q.vx) || !sameVisual(p.vy, q.vy)) {
      return false;
    }
  }
  return true;
}

// Draws `image` into the square (x, y, side, side): as it is at `opacity`, or, with `tint`,
// its shape in that one colour (the picture as a mask).
void drawPicture(const RefPtr<Cairo::Context>& cr, const ZezozorPicture& image, double x, double y, double side,
                 double opacity, std::optional<Argb> tint = std::nullopt) {
  const int width = image->get_width();
  const int height = image->get_height();
  // A zero width or height would make the scale below divide by zero. The image itself must not be
  // null; callers test that first.
  if (width <= 0 || height <= 0) return;
  cr->save();
  cr->translate(x, y);
  // The scale has to be set before the image becomes the source or mask, since Cairo fixes a
  // pattern to the transform in force at that moment.
  cr->scale(side / width, side / height);
  if (tint) {
    ui::setSource(cr, *tint);
    // With a tint, `opacity` plays no part; the strength comes from the tint's own alpha times the
    // picture's.
    cr->mask(image, 0, 0);
  } else {
    cr->set_source(image, 0, 0);
    cr->rectangle(0, 0, width, height);
    cr->clip();
    cr->paint_with_alpha(opacity);
  }
  cr->restore();
}

}  // namespace

// Cairo takes channels from 0 to 1, so each 0 to 255 channel is divided by 255.
void addColorStop(const RefPtr<Cairo::Gradient>& gradient, double offset, Argb colour) {
  gradient->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
}

// ---- Arena -----------------------------------------------------------------------------------

ZezozorArenaPainter::ZezozorArenaPainter(std::shared_ptr<const ZezozorSnapshot> snapshot, ZezozorLevelRules rules,
                                         ZezozorPicture spriteSheet, ZezozorPicture reserveImage, bool reduceMotion)
    : snapshot_(snapshot ? std::move(snapshot) : std::make_shared<const ZezozorSnapshot>()),
      rules_(rules),
      spriteSheet_(std::move(spriteSheet)),
      reserveImage_(std::move(reserveImage)),
      reduceMotion_(reduceMotion) {}

// Goes from cheap comparisons to the droplet list. Anything new that paint reads and that can
// change between frames needs a matching test here, or the screen may keep an old picture.
bool ZezozorArenaPainter::shouldRepaint(const ZezozorArenaPainter& previous) const {
  const ZezozorSnapshot& a = *snapshot_;
  const ZezozorSnapshot& b = *previous.snapshot_;
  if (rules_.tier != previous.rules_.tier || spriteSheet_ != previous.spriteSheet_ ||
      reserveImage_ != previous.reserveImage_ || reduceMotion_ != previous.reduceMotion_) {
    return true;
  }
  if (!sameVisual(a.flameRadius, b.flameRadius) || !sameVisual(a.reserveAngle, b.reserveAngle) ||
      !sameVisual(a.orbitAngle, b.orbitAngle) || !sameVisual(a.aimAngle, b.aimAngle) ||
      !sameVisual(a.spitFlash, b.spitFlash)) {
    return true;
  }
  if (a.firing != b.firing || a.snowMode() != b.snowMode()) return true;
  // Time only shows through animation. With reduced motion paint uses t = 0, so a snapshot that
  // differs in nothing but its elapsed time needs no repaint.
  if (!reduceMotion_ && !sameVisual(a.elapsed, b.elapsed)) return true;
  return !sameDroplets(a, b);
}

// The flash outranks firing: 0.7 gives frame 3 and 0.5 gives frame 2 whether or not it is firing.
// From 0.08 down, firing chooses between frames 1 and 0.
int ZezozorArenaPainter::spriteFrame() const {
  const double flash = f(snapshot_->spitFlash);
  if (flash > 0.68) return 3;
  if (flash > 0.08) return 2;
  return snapshot_->firing ? 1 : 0;
}

void ZezozorArenaPainter::paint(const RefPtr<Cairo::Context>& cr, ZezozorSize size) const {
  if (!zezozorUsableSize(size)) return;
  const double w = size.width;
  const double h = size.height;
  const double side = std::min(w, h);
  // A fixed zero freezes the flame's outline, the ice spikes and the pulse of the firing body
  // together.
  const double t = reduceMotion_ ? 0 : f(snapshot_->elapsed);
  const bool snow = f(snapshot_->snowSeconds) > 0;
  cr->save();

  // Sky.
  auto sky = Cairo::RadialGradient::create(w / 2, h / 2, 0, w / 2, h / 2, std::max(w, h) * 0.6);
  addColorStop(sky, 0, snow ? C::kSnowSkyInner : C::kSkyInner);
  addColorStop(sky, 1, snow ? C::kSnowSkyOuter : C::kSkyOuter);
  cr->set_source(sky);
  cr->rectangle(0, 0, w, h);
  cr->fill();

  // Stars that never move.
  for (int i = 0; i < 32; ++i) {
    // Multiplying by the index and taking the remainder scatters the stars without random numbers,
    // so each frame puts them in the same places. Star 5 lands at 68/347 of the width and 235/313
    // of the height.
    const double x = ((83 * i) % 347) / 347.0 * w;
    const double y = ((47 * i) % 313) / 313.0 * h;
    ui::setSource(cr, withOpacity(ui::kWhite, 0.18 + 0.08 * (i % 3)));
    cr->arc(x, y, i % 4 == 0 ? 1.4 : 0.7, 0, kZezozorTau);
    cr->fill();
  }

  // Falling flakes.
  if (snow && !reduceMotion_) {
    for (int j = 0; j < 52; ++j) {
      // The index gives each flake one of seven speeds, 13 to 19 units a second, and odd ones
      // drift left. Flake 1 at t = 2 has m = 28, so x is 43/353 of the width and y is 104.6/337 of
      // the height.
      const double m = (13 + (j % 7)) * t;
      const double sign = j % 2 == 1 ? -1 : 1;
      const double x = positiveMod(71 * j + sign * m, 353) / 353 * w;
      const double y = positiveMod(43 * j + 2.2 * m, 337) / 337 * h;
      softDisc(cr, x, y, 1.2 + 0.55 * (j % 4), 0.7, withOpacity(ui::kWhite, 0.42 + 0.16 * (j % 3)));
    }
  }

  // Arena units from here on.
  cr->save();
  cr->translate(w / 2, h / 2);
  // Fits 340 units to the shorter side: an area of 680 by 800 gives a scale of 2 around (340,
  // 400). Line widths set after this scale with it, so 1.6 becomes 3.2 pixels.
  cr->scale(side / 340, side / 340);
  cr->set_line_width(1.6);
  ui::setSource(cr, snow ? C::kIceOrbit : C::kZezozorOrbit);
  cr->arc(0, 0, ZezozorEngine::kOrbitRadius, 0, kZezozorTau);
  cr->stroke();
  ui::setSource(cr, snow ? C::kIceOrbit : C::kReserveOrbit);
  cr->arc(0, 0, ZezozorEngine::kReserveOrbitRadius, 0, kZezozorTau);
  cr->stroke();

  paintFire(cr, t, snow);

  const double reserveAngle = f(snapshot_->reserveAngle);
  cr->save();
  cr->translate(std::cos(reserveAngle) * ZezozorEngine::kReserveOrbitRadius,
                std::sin(reserveAngle) * ZezozorEngine::kReserveOrbitRadius);
  // The quarter turn points the reserve's top away from the centre: at angle 0 it sits on the
  // right and its top faces right.
  cr->rotate(reserveAngle + M_PI / 2);
  paintReserve(cr, snow);
  cr->restore();

  // The order decides what covers what: droplets pass over the fire and the reserve, and Zezozor
  // hides the near end of the aim line.
  paintDroplets(cr, snow);
  paintAim(cr, snow);
  paintZezozor(cr, t, snow);
  cr->restore();

  // The frost rim, in screen space.
  if (snow) {
    cr->save();
    cr->translate(w / 2, h / 2);
    // The arena scale is already undone, so the rim keeps its thickness at any size. With a side
    // of 680 the sharp stroke runs from 331 to 339, just inside the edge at 340.
    softRing(cr, side / 2 - 5, 8, 5, C::kFrostRim);
    cr->restore();
  }
  cr->restore();
}

void ZezozorArenaPainter::paintFire(const RefPtr<Cairo::Context>& cr, double t, bool snow) const {
  const double radius = f(snapshot_->flameRadius);
  const TierColors colors = tierColors(rules_.tier);
  // The glow is solid up to radius - 1 and fades out at radius + 47, so it shows all round the
  // flame body.
  softDisc(cr, 0, 0, radius + 15, 16, withOpacity(colors.outer, 0.18));

  for (int k = 0; k <= 28; ++k) {
    const double theta = kZezozorTau * k / 28;
    // Two waves running in opposite directions make the edge flicker, by at most 7 units either
    // way. Their whole-number multiples of theta make point 28 meet point 0 without a step. At t =
    // 0 and radius 40, point 1 lies at about 45.9.
    const double distance = radius + 4 * std::sin(7 * theta + 7 * t) + 3 * std::sin(3 * theta - 5 * t);
    const double x = std::cos(theta) * distance;
    const double y = std::sin(theta) * distance;
    if (k == 0) {
      cr->move_to(x, y);
    } else {
      cr->line_to(x, y);
    }
  }
  cr->close_path();
  // One unit beyond the farthest reach of the outline, so the longest tongues come close to the
  // outer colour.
  auto body = Cairo::RadialGradient::create(0, 0, 0, 0, 0, radius + 8);
  addColorStop(body, 0, colors.inner);
  addColorStop(body, 0.55, colors.middle);
  addColorStop(body, 1, colors.outer);
  cr->set_source(body);
  cr->fill();

  if (snow) {
    cr->set_line_width(2.2);
    ui::setSource(cr, C::kIceWhite);
    for (int i = 0; i < 12; ++i) {
      // Twelve spikes turn slowly around the flame, starting 3 units outside its radius and ending
      // 13, 16 or 19 outside. Each move_to opens a separate piece of path, so one stroke draws
      // them all.
      const double angle = kZezozorTau * i / 12 + 0.18 * t;
      const double outer = radius + 13 + 3 * (i % 3);
      cr->move_to(std::cos(angle) * (radius + 3), std::sin(angle) * (radius + 3));
      cr->line_to(std::cos(angle) * outer, std::sin(angle) * outer);
    }
    cr->stroke();
  }
}

void ZezozorArenaPainter::paintReserve(const RefPtr<Cairo::Context>& cr, bool snow) const {
  if (reserveImage_) {
    // A glow of the picture's own shape, then a small stack of three notes.
    const Argb glow = withOpacity(snow ? C::kIceWhite : C::kGold, 0.1);
    // Sixteen faint copies, eight shifted by 4 units and eight by 8, overlap into a halo that is
    // dense near the picture and thin at its edge.
    for (int ring = 1; ring <= 2; ++ring) {
      for (int i = 0; i < 8; ++i) {
        const double angle = kZezozorTau * i / 8;
        drawPicture(cr, reserveImage_, -30 + std::cos(angle) * 4 * ring, -30 + std::sin(angle) * 4 * ring, 60, 1,
                    glow);
      }
    }
    // The notes go from back to front along a diagonal; the front one alone is opaque.
    drawPicture(cr, reserveImage_, 2.5 - 27, -2.5 - 27, 54, 0.7);
    drawPicture(cr, reserveImage_, -27, -27, 54, 0.7);
    drawPicture(cr, reserveImage_, -2.5 - 27, 2.5 - 27, 54, 1);
    return;
  }
  // Without a picture, three notes are drawn with centres at (0, 5), (2, 0) and (4, -5), each over
  // the one before.
  for (int i = 0; i < 3; ++i) {
    const double cx = 2 * i;
    const double cy = 5 - 5 * i;
    ui::roundedRectangle(cr, cx - 15.5, cy - 7.5, 31, 15, ui::CornerRadii::all(3));
    ui::setSource(cr, C::kMoneyGreen);
    // Keeps the path so that the outline below strokes the same rectangle.
    cr->fill_preserve();
    ui::setSource(cr, C::kBundleOutline);
    cr->set_line_width(1.5);
    cr->stroke();
    ui::setSource(cr, C::kGold);
    cr->arc(cx, cy, 3, 0, kZezozorTau);
    cr->fill();
  }
}

void ZezozorArenaPainter::paintDroplets(const RefPtr<Cairo::Context>& cr, bool snow) const {
  for (const ZezozorDroplet& droplet : snapshot_->droplets) {
    const double x = f(droplet.x);
    const double y = f(droplet.y);
    if (!snow) {
      auto shade = Cairo::RadialGradient::create(x, y, 0, x, y, 7);
      addColorStop(shade, 0, ui::kWhite);
      addColorStop(shade, 0.5, 0xFF25CFFF);
      addColorStop(shade, 1, 0xFF1766FF);
      cr->set_source(shade);
      cr->arc(x, y, 6, 0, kZezozorTau);
      cr->fill();
      continue;
    }
    cr->save();
    cr->translate(x, y);
    // The shard is modelled with its tip on the positive x axis and turned to its direction of
    // travel: velocity (0, 5) makes it point down. A droplet at rest gives atan2(0, 0) = 0 and
    // points right.
    cr->rotate(std::atan2(f(droplet.vy), f(droplet.vx)));
    cr->move_to(10, 0);
    cr->line_to(-5, -5);
    cr->line_to(-2, 0);
    cr->line_to(-5, 5);
    cr->close_path();
    // Created in the turned space, so the white end stays at the tail whichever way the shard
    // flies.
    auto shard = Cairo::LinearGradient::create(-5, 0, 10, 0);
    addColorStop(shard, 0, ui::kWhite);
    addColorStop(shard, 1, 0xFF64E8FF);
    cr->set_source(shard);
    cr->fill();
    cr->restore();
  }
}

void ZezozorArenaPainter::paintAim(const RefPtr<Cairo::Context>& cr, bool snow) const {
  const double orbit = f(snapshot_->orbitAngle);
  const double aim = f(snapshot_->aimAngle);
  const double sx = std::cos(orbit) * ZezozorEngine::kOrbitRadius;
  const double sy = std::sin(orbit) * ZezozorEngine::kOrbitRadius;
  const double ux = std::cos(aim);
  const double uy = std::sin(aim);
  ui::setSource(cr, snow ? C::kIceAimLine : C::kAimLine);
  cr->set_line_width(2);
  cr->move_to(sx, sy);
  cr->line_to(sx + 48 * ux, sy + 48 * uy);
  cr->stroke();
  ui::setSource(cr, C::kAimArrow);
  cr->move_to(sx + 57 * ux, sy + 57 * uy);
  // (-uy, ux) is the aim direction turned by a quarter, which gives the head its two back corners.
  // For aim 0 the tip is 57 to the right of the orbit point and the corners are at 47, 5 above and
  // below. The line ends at 48, inside the head, so no gap shows.
  cr->line_to(sx + 47 * ux - 5 * uy, sy + 47 * uy + 5 * ux);
  cr->line_to(sx + 47 * ux + 5 * uy, sy + 47 * uy - 5 * ux);
  cr->close_path();
  cr->fill();
}

void ZezozorArenaPainter::paintZezozor(const RefPtr<Cairo::Context>& cr, double t, bool snow) const {
  const double orbit = f(snapshot_->orbitAngle);
  cr->save();
  cr->translate(std::cos(orbit) * ZezozorEngine::kOrbitRadius, std::sin(orbit) * ZezozorEngine::kOrbitRadius);
  // Rotating after the translation turns Zezozor about its own centre. Both drawings below
  // therefore face the positive x axis.
  cr->rotate(f(snapshot_->aimAngle));
  if (spriteSheet_) {
    paintSprite(cr, snow);
  } else {
    paintVectorZezozor(cr, t);
  }
  cr->restore();
}

void ZezozorArenaPainter::paintSprite(const RefPtr<Cairo::Context>& cr, bool snow) const {
  const int frame = spriteFrame();
  const ZezozorRect source = zezozorFrameSourceRect(
      {static_cast<double>(spriteSheet_->get_width()), static_cast<double>(spriteSheet_->get_height())}, frame);
  const ZezozorSize drawn = zezozorFrameRenderSize({source.width(), source.height()}, frame == 3 ? 66 : 64);
  // Has to precede the drawing, which divides by the source width and height.
  if (source.empty() || !zezozorUsableSize(drawn)) return;
  // Frame 3 starts behind the centre, so the wide open mouth reaches forward.
  const double left = frame == 3 ? -32 : -drawn.width / 2;
  const double top = -drawn.height / 2;

  // Shifts the sheet so that the wanted frame starts at the origin, and clips to that frame so its
  // neighbours stay hidden. The operator is set inside save and restore and does not leak into
  // later drawing.
  auto drawFrame = [&](Cairo::Operator op) {
    cr->save();
    cr->translate(left, top);
    cr->scale(drawn.width / source.width(), drawn.height / source.height());
    cr->rectangle(0, 0, source.width(), source.height());
    cr->clip();
    cr->set_operator(op);
    cr->set_source(spriteSheet_, -source.left, -source.top);
    cr->paint();
    cr->restore();
  };
  if (!snow) {
    drawFrame(Cairo::OPERATOR_OVER);
    return;
  }
  // Multiplied by a pale blue, keeping the sprite's own shape.
  cr->push_group();
  drawFrame(Cairo::OPERATOR_OVER);
  cr->save();
  cr->rectangle(left, top, drawn.width, drawn.height);
  cr->clip();
  cr->set_operator(static_cast<Cairo::Operator>(CAIRO_OPERATOR_MULTIPLY));
  ui::setSource(cr, C::kSnowTint);
  cr->paint();
  cr->restore();
  drawFrame(Cairo::OPERATOR_DEST_IN);
  cr->pop_group_to_source();
  cr->paint();
  softRing(cr, 33, 3, 3, C::kIceRing);
}

void ZezozorArenaPainter::paintVectorZezozor(const RefPtr<Cairo::Context>& cr, double t) const {
  // The mouth's geometry below relies on a flash from 0 to 1.
  const double flash = std::clamp(f(snapshot_->spitFlash), 0.0, 1.0);
  Argb highlight = C::kBodyHighlight;
  // The mix swings between 0 and 1 while firing; with time frozen at 0 it rests at 0.5.
  if (snapshot_->firing) highlight = ui::mix(highlight, C::kBodyFiring, 0.5 + 0.5 * std::sin(12 * t));
  // The light sits off centre at (-8.75, -10). The far side of the body is about 38 from it, past
  // the gradient's radius of 34, so that rim is fully dark.
  auto body = Cairo::RadialGradient::create(-0.35 * 25, -0.4 * 25, 0, -0.35 * 25, -0.4 * 25, 34);
  addColorStop(body, 0, highlight);
  addColorStop(body, 1, C::kBodyDark);
  cr->set_source(body);
  cr->arc(0, 0, 25, 0, kZezozorTau);
  cr->fill_preserve();
  ui::setSource(cr, C::kBodyOutline);
  cr->set_line_width(2.5);
  cr->stroke();

  // Only adds the path; the caller fills it. Cairo's restore drops the scale but keeps the path.
  auto oval = [&](double left, double top, double right, double bottom) {
    cr->save();
    cr->translate((left + right) / 2, (top + bottom) / 2);
    cr->scale((right - left) / 2, (bottom - top) / 2);
    cr->arc(0, 0, 1, 0, kZezozorTau);
    cr->restore();
  };
  ui::setSource(cr, ui::kWhite);
  oval(0, -14, 11, -5);
  cr->fill();
  oval(0, 5, 11, 14);
  cr->fill();
  ui::setSource(cr, C::kFeatureDark);
  cr->arc(7, -9, 2.5, 0, kZezozorTau);
  cr->fill();
  cr->arc(7, 10, 2.5, 0, kZezozorTau);
  cr->fill();

  // The mouth opens backwards from a fixed front edge at x = 28.5 as the flash rises.
  const double mouthWidth = 19 + 8 * flash;
  const double centre = 19 - 4 * flash;
  ui::roundedRectangle(cr, centre - mouthWidth / 2, -5.5, mouthWidth, 11, ui::CornerRadii::all(7));
  cr->fill();
  cr->save();
  cr->translate((-8 + 15) / 2.0, 0);
  cr->scale((15 + 8) / 2.0, 19);
  // Just the front part of an ellipse, about 60 degrees to each side of the x axis, from (9.2,
  // -16.5) through (15, 0) to (9.2, 16.5). The scale is undone before the stroke, so the line is
  // equally thick all along.
  cr->arc(0, 0, 1, -1.05, -1.05 + 2.1);
  cr->restore();
  cr->set_line_width(4);
  cr->stroke();
}

// ---- AIM dial --------------------------------------------------------------------------------

bool ZezozorTrackpadPainter::shouldRepaint(const ZezozorTrackpadPainter& previous) const {
  return !sameVisual(aimAngle_, previous.aimAngle_) || refilling_ != previous.refilling_ ||
         snowMode_ != previous.snowMode_;
}

void ZezozorTrackpadPainter::paint(const RefPtr<Cairo::Context>& cr, ZezozorSize size) const {
  if (!zezozorUsableSize(size)) return;
  const double cx = size.width / 2;
  const double cy = size.height / 2;
  const double r = std::min(size.width, size.height) / 2 - 7;
  // The margin of 7 leaves no dial when the shorter side is 14 or less. Returning before the save
  // keeps the context balanced.
  if (r <= 0) return;
  cr->save();
  auto disc = Cairo::RadialGradient::create(cx, cy, 0, cx, cy, r);
  addColorStop(disc, 0, snowMode_ ? C::kDialSnowCentre : C::kDialCentre);
  addColorStop(disc, 1, refilling_ ? withOpacity(C::kDialOuter, 0.45) : C::kDialOuter);
  cr->set_source(disc);
  cr->arc(cx, cy, r, 0, kZezozorTau);
  cr->fill();

  // Refilling takes precedence over snow here and in the needle and knob, so a refilling dial
  // looks dimmed in either mode.
  ui::setSource(cr, refilling_ ? withOpacity(ui::kWhite, 0.12) : snowMode_ ? C::kIceWhite : C::kCyan);
  cr->set_line_width(3);
  cr->arc(cx, cy, r, 0, kZezozorTau);
  cr->stroke();
  ui::setSource(cr, withOpacity(ui::kWhite, 0.12));
  cr->set_line_width(1);
  cr->arc(cx, cy, 0.58 * r, 0, kZezozorTau);
  cr->stroke();

  const double aim = f(aimAngle_);
  // The tip stays at 72 percent of the radius whatever the aim, so the dial shows direction only.
  const double tipX = cx + 0.72 * r * std::cos(aim);
  const double tipY = cy + 0.72 * r * std::sin(aim);
  const Argb needle = refilling_ ? withOpacity(ui::kWhite, 0.24) : snowMode_ ? C::kIceNeedle : C::kGold;
  const Argb knob = refilling_ ? withOpacity(ui::kWhite, 0.24) : snowMode_ ? ui::kWhite : C::kPaleGold;
  ui::setSource(cr, needle);
  cr->set_line_width(5);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  cr->move_to(cx, cy);
  cr->line_to(tipX, tipY);
  cr->stroke();
  ui::setSource(cr, knob);
  cr->arc(tipX, tipY, 9, 0, kZezozorTau);
  cr->fill();

  auto layout = Pango::Layout::create(cr);
  Pango::FontDescription font("Sans Heavy 10");
  layout->set_font_description(font);
  Pango::AttrList attributes;
  // Letter spacing is given in Pango units, hence the factor.
  auto spacing = Pango::Attribute::create_attr_letter_spacing(2 * PANGO_SCALE);
  attributes.insert(spacing);
  layout->set_attributes(attributes);
  layout->set_text("AIM");
  int textWidth = 0;
  int textHeight = 0;
  // Measured after font, spacing and text are set, so that the label is centred by its real size.
  layout->get_pixel_size(textWidth, textHeight);
  ui::setSource(cr, withOpacity(ui::kWhite, 0.54));
  cr->move_to(cx - textWidth / 2.0, cy - textHeight / 2.0);
  layout->show_in_cairo_context(cr);
  cr->restore();
}

// ---- Vault backdrop --------------------------------------------------------------------------

void ZezozorVaultPainter::paint(const RefPtr<Cairo::Context>& cr, ZezozorSize size) const {
  if (!zezozorUsableSize(size)) return;
  const double w = size.width;
  const double h = size.height;
  cr->save();
  auto wall = Cairo::LinearGradient::create(0, 0, w, h);
  addColorStop(wall, 0, snowMode_ ? C::kSnowVaultLight : C::kVaultLight);
  addColorStop(wall, 1, snowMode_ ? C::kSnowVaultDark : C::kVaultDark);
  cr->set_source(wall);
  cr->rectangle(0, 0, w, h);
  cr->fill();

  ui::setSource(cr, C::kVaultGrid);
  cr->set_line_width(1);
  for (double x = 0; x < w; x += 160) {
    // The half-pixel offset lets a line of width 1 fill one pixel column instead of blurring over
    // two. A width of 400 gets lines at 0.5, 160.5 and 320.5.
    cr->move_to(x + 0.5, 0);
    cr->line_to(x + 0.5, h);
  }
  for (double y = 0; y < h; y += 160) {
    cr->move_to(0, y + 0.5);
    cr->line_to(w, y + 0.5);
  }
  cr->stroke();

  const double base = 0.47 * std::min(w, h);
  ui::setSource(cr, C::kVaultRing);
  cr->set_line_width(2);
  // The smallest ring already has a radius of 0.5076 of the shorter side, so the rings run off
  // that side and show along the longer one and in the corners.
  for (double factor : {1.08, 1.16, 1.21}) {
    cr->arc(w / 2, h / 2, factor * base, 0, kZezozorTau);
    cr->stroke();
  }
  ui::setSource(cr, C::kVaultRivet);
  for (int i = 0; i < 16; ++i) {
    const double angle = i * M_PI / 8;
    // At 1.14 the rivets sit between the first two rings, 22.5 degrees apart.
    cr->arc(w / 2 + std::cos(angle) * 1.14 * base, h / 2 + std::sin(angle) * 1.14 * base, 4, 0, kZezozorTau);
    cr->fill();
  }
  cr->restore();
}

}  // namespace diro::games
