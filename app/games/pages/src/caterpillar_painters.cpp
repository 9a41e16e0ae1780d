/*
 * Draws the garden, the caterpillar, its food and the butterflies with Cairo, from the rules and
 * an optional departure progress between 0 and 1. The two garden painters each lay out their own
 * area and describe it as cells, a function from grid cell to point plus a cell size, so that the
 * shared drawing code works for both. Without a departure the living body is painted; with one,
 * the body fades while a winged figure rises from the head. The butterflies are computed
 * separately, from the loop position and the same departure value. Nothing is remembered between
 * frames, so a picture depends on its inputs alone.
 */
#include <diro/games/pages/caterpillar_painters.h>

#include <diro/games/caterpillar_geometry.h>
#include <diro/ui/painting.h>
#include <diro/ui/route_transition.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::games {
namespace {

using std::numbers::pi;

double clamp01(double value) { return std::clamp(value, 0.0, 1.0); }
// Wraps into the range from 0 up to but not including 1: 1.3 gives 0.3, and -0.2 gives 0.8.
double fraction(double value) { return value - std::floor(value); }

// Adds to the current path without painting. The scale is undone before the caller strokes or
// fills, while the path keeps its shape. Both sides must differ in position, because a zero scale
// puts the Cairo context into an error state.
void ellipse(const Cairo::RefPtr<Cairo::Context>& cr, double left, double top, double right, double bottom) {
  cr->save();
  cr->translate((left + right) / 2, (top + bottom) / 2);
  cr->scale((right - left) / 2, (bottom - top) / 2);
  cr->begin_new_sub_path();
  cr->arc(0, 0, 1, 0, 2 * pi);
  cr->restore();
}

void circle(const Cairo::RefPtr<Cairo::Context>& cr, CaterpillarPoint centre, double radius) {
  // Without a new sub-path, arc would draw a line from the current point to the circle's start.
  cr->begin_new_sub_path();
  cr->arc(centre.x, centre.y, radius, 0, 2 * pi);
}

// Grid lines between the cells of a `columns` x `rows` garden in `area`.
void gridLines(const Cairo::RefPtr<Cairo::Context>& cr, const FieldRect& area, int columns, int rows, double width,
               ui::Argb colour) {
  const double cw = area.width / columns, ch = area.height / rows;
  // Starts at 1 and stops short of the count, so the outer edges get no line: 20 columns give 19
  // lines.
  for (int c = 1; c < columns; ++c) {
    cr->move_to(area.x + c * cw, area.y);
    cr->line_to(area.x + c * cw, area.y + area.height);
  }
  for (int r = 1; r < rows; ++r) {
    cr->move_to(area.x, area.y + r * ch);
    cr->line_to(area.x + area.width, area.y + r * ch);
  }
  cr->set_line_width(width);
  ui::setSource(cr, colour);
  // One stroke for the whole grid, so the translucent colour is not laid on twice where lines
  // cross.
  cr->stroke();
}

// The caterpillar (living or departing) and the food, in cells of `cells`, clipped by the caller.
void paintCaterpillarAndFood(const Cairo::RefPtr<Cairo::Context>& cr, const CaterpillarRules& rules,
                             std::optional<double> departure, const FieldRect& garden, const CaterpillarCells& cells,
                             double foodSize) {
  if (departure) {
    CaterpillarArt::paintDeparture(cr, rules, *departure, garden, cells);
  } else {
    CaterpillarArt::paintBody(cr, rules, cells);
  }
  if (rules.food()) CaterpillarArt::paintFood(cr, cells.centre(*rules.food()), foodSize);
}

}  // namespace

// Cairo's y axis points down, so a step with dy -1 gives -pi / 2, the angle paintDeparture uses
// for rising wings.
double CaterpillarArt::angleOf(CaterpillarDirection direction) {
  return std::atan2(caterpillarDy(direction), caterpillarDx(direction));
}

void CaterpillarArt::paintBody(const Cairo::RefPtr<Cairo::Context>& cr, const CaterpillarRules& rules,
                               const CaterpillarCells& cells) {
  const std::vector<CaterpillarCell>& body = rules.body();
  if (body.empty()) return;
  const double c = cells.side();
  const int stage = rules.growthStage();
  // The wings grow from the second segment, so a lone head has none. They are painted first, and
  // the body covers their roots.
  if (rules.wingProgress() > 0 && body.size() > 1) {
    paintWings(cr, cells.centre(body[1]), angleOf(rules.heading()), c, stage, rules.wingProgress());
  }
  // From tail to head, so that the head ends up on top where thick segments overlap.
  for (std::size_t i = body.size(); i-- > 0;) {
    // Each segment lies along the step to the one ahead of it; the head along the heading.
    const bool across = i == 0 ? caterpillarDx(rules.heading()) != 0 : body[i - 1].x != body[i].x;
    // In cells: a segment is a little shorter than its step and almost as thick as the stage. At
    // stage 3 with 20 wide square cells, one lying across is 18 wide and 58 high, so it reaches
    // into the neighbouring rows.
    const double along = 0.9, thick = stage - 0.1;
    const double width = (across ? along : thick) * cells.width;
    const double height = (across ? thick : along) * cells.height;
    const CaterpillarPoint centre = cells.centre(body[i]);
    ui::roundedRectangle(cr, centre.x - width / 2, centre.y - height / 2, width, height,
                         ui::CornerRadii::all(0.35 * c));
    ui::setSource(cr, i == 0 ? kHead : kSegment);
    cr->fill();
  }
  const CaterpillarPoint head = cells.centre(body.front());
  const double dx = caterpillarDx(rules.heading()), dy = caterpillarDy(rules.heading());
  for (double side : {-1.0, 1.0}) {
    // Ahead along the heading and to either side of it.
    const double x = head.x + 0.17 * c * dx - side * 0.18 * stage * c * dy;
    const double y = head.y + 0.17 * c * dy + side * 0.18 * stage * c * dx;
    // The lower limit keeps the eyes visible in very small cells.
    circle(cr, {x, y}, std::max(0.075 * c, 0.6));
  }
  ui::setSource(cr, kEye);
  cr->fill();
}

void CaterpillarArt::paintWings(const Cairo::RefPtr<Cairo::Context>& cr, CaterpillarPoint origin, double angle,
                                double size, double stage, double progress, double flap) {
  const double c = size;
  // Both measures grow with progress, but only the span depends on the stage. At stage 3, progress
  // 0.5 and c 10, the span is 35 and the length 20.
  const double span = (0.5 * stage + 4 * progress) * c;
  const double length = (3 * progress + 0.5) * c;
  const double root = 0.3 * c;
  cr->save();
  cr->translate(origin.x, origin.y);
  // From here on, x runs along the heading and y to the sides, so the curves below need no
  // direction of their own.
  cr->rotate(angle);
  // Flapping squeezes the wings towards the body. The lower limit avoids a zero scale, which Cairo
  // rejects.
  cr->scale(1, std::max(flap, 0.001));
  // The factor mirrors each y coordinate, giving the second wing from the same curves.
  for (double side : {-1.0, 1.0}) {
    cr->move_to(0.25 * c, side * root);
    cr->curve_to(1.3 * length, side * (root + 0.2 * span), 1.3 * length, side * 0.9 * span, 0.35 * length, side * span);
    cr->curve_to(-0.4 * length, side * 1.05 * span, -1.4 * length, side * 0.8 * span, -1.4 * length, side * 0.5 * span);
    cr->curve_to(-1.4 * length, side * 0.3 * span, -0.6 * length, side * root, -0.25 * c, side * root);
    cr->close_path();
    // Runs from the rear tip to the front in the turned coordinates, so the shading follows the
    // heading.
    auto glass = Cairo::LinearGradient::create(-1.4 * length, 0, 1.3 * length, 0);
    for (auto [offset, colour] : {std::pair{0.0, ui::Argb(0x186FDCDA)}, {0.5, ui::Argb(0x29AED5FF)},
                                  {1.0, ui::Argb(0x12D2B9FF)}}) {
      glass->add_color_stop_rgba(offset, ui::redOf(colour) / 255.0, ui::greenOf(colour) / 255.0,
                                 ui::blueOf(colour) / 255.0, ui::alphaOf(colour) / 255.0);
    }
    cr->set_source(glass);
    cr->fill_preserve();
    ui::setSource(cr, 0xAAA7E9EF);
    cr->set_line_width(std::max(0.1 * c, 1.0));
    cr->stroke();
    // Two veins from the root.
    cr->move_to(0, side * root);
    cr->curve_to(0.4 * length, side * 0.4 * span, 0.8 * length, side * 0.6 * span, 0.7 * length, side * 0.8 * span);
    cr->move_to(0, side * root);
    cr->curve_to(-0.4 * length, side * 0.4 * span, -0.9 * length, side * 0.55 * span, -1.0 * length, side * 0.7 * span);
    ui::setSource(cr, 0x779FE1E4);
    cr->set_line_width(std::max(0.06 * c, 0.7));
    cr->stroke();
  }
  cr->restore();
}

void CaterpillarArt::paintFood(const Cairo::RefPtr<Cairo::Context>& cr, CaterpillarPoint centre, double size) {
  // Below a size of 20 the food stops shrinking and outgrows its cell. At 20 the ring's radius is
  // 13, the halo ends at 17 and the rays reach from 18 to 23.
  const double radius = std::max(0.65 * size, 13.0);
  circle(cr, centre, radius + 4);
  ui::setSource(cr, 0x24FFB568);
  cr->fill();
  circle(cr, centre, radius);
  ui::setSource(cr, 0xFFFFCF83);
  cr->set_line_width(2);
  cr->stroke();

  const double l = std::max(0.48 * size, 8.0);
  cr->save();
  cr->translate(centre.x, centre.y);
  cr->move_to(-0.8 * l, 0.8 * l);
  cr->curve_to(-0.9 * l, -0.3 * l, 0.1 * l, -0.9 * l, 0.85 * l, -0.85 * l);
  cr->curve_to(0.9 * l, -0.1 * l, 0.3 * l, 0.9 * l, -0.8 * l, 0.8 * l);
  cr->close_path();
  ui::setSource(cr, 0xFF9ADC82);
  cr->fill_preserve();
  ui::setSource(cr, 0xFFD8EF9B);
  cr->set_line_width(1);
  cr->stroke();
  cr->move_to(-0.65 * l, 0.65 * l);
  cr->line_to(0.55 * l, -0.55 * l);
  ui::setSource(cr, 0xFF537F39);
  cr->set_line_width(1.2);
  cr->stroke();
  cr->restore();

  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    cr->move_to(centre.x + dx * (radius + 5), centre.y + dy * (radius + 5));
    cr->line_to(centre.x + dx * (radius + 10), centre.y + dy * (radius + 10));
  }
  ui::setSource(cr, 0xFFFFCF83);
  cr->set_line_width(1.5);
  cr->stroke();
}

void CaterpillarArt::paintDeparture(const Cairo::RefPtr<Cairo::Context>& cr, const CaterpillarRules& rules,
                                    double progress, const FieldRect& garden, const CaterpillarCells& cells) {
  // At the end of the flight there is nothing left to draw.
  if (rules.body().empty() || progress >= 1) return;
  const double c = cells.side();
  const int stage = rules.growthStage();
  // The body is gone by 0.15 of the flight, before the climb begins at 0.18. At 0.06 its opacity
  // is 0.6.
  const double fade = std::max(0.0, 1 - progress / 0.15);
  if (fade > 0) {
    // Fading the finished group as one picture keeps overlapping segments from showing through
    // each other.
    cr->push_group();
    paintBody(cr, rules, cells);
    cr->pop_group_to_source();
    cr->paint_with_alpha(fade);
  }

  const CaterpillarPoint head = cells.centre(rules.body().front());
  const double u = ui::easeInCubic(clamp01((progress - 0.18) / 0.82));
  // Drifts to the garden's middle while climbing. The garden's height alone lifts any head inside
  // it to the top edge or above; the 24 cells more carry the wings out as well.
  const CaterpillarPoint at{head.x + (garden.x + garden.width / 2 - head.x) * u,
                            head.y - (garden.height + 24 * c) * u};
  // Swings between 0.18 and 1. The absolute cosine repeats every 1/16 of the progress, which makes
  // 16 beats in a flight.
  const double flap = 0.18 + 0.82 * std::abs(std::cos(16 * pi * progress));
  // The lower limits give even a caterpillar that crashed early wings large enough to fly with.
  paintWings(cr, at, -pi / 2, c, std::max<double>(stage, 1.5), std::max(rules.wingProgress(), 0.3), flap);

  // The body stops widening at stage 3: 0.9 cells at stage 1, 1.5 from stage 3 on.
  const double width = (std::min(stage, 3) * 0.3 + 0.6) * c, height = 2.5 * c;
  ui::roundedRectangle(cr, at.x - width / 2, at.y - height / 2, width, height, ui::CornerRadii::all(width / 2));
  ui::setSource(cr, kHead);
  cr->fill();
  for (double side : {-1.0, 1.0}) circle(cr, {at.x + side * 0.22 * width, at.y - 0.7 * c}, std::max(0.09 * c, 0.7));
  ui::setSource(cr, kEye);
  cr->fill();
}

void CaterpillarGardenPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const {
  // Written with a negation so that NaN is turned away along with zero and negative sizes.
  if (!(width > 0) || !(height > 0)) return;
  const FieldRect area{0, 0, width, height};
  ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(14));
  ui::setSource(cr, 0xFF10254B);
  cr->fill();
  gridLines(cr, area, rules_.columns(), rules_.rows(), 1, ui::withOpacity(ui::kWhite, 0.045));

  // The cells stretch to fill the area and need not be square, so single measures such as eye size
  // use cells.side().
  const double cw = width / rules_.columns(), ch = height / rules_.rows();
  const CaterpillarCells cells{[cw, ch](const CaterpillarCell& cell) {
                                 return CaterpillarPoint{(cell.x + 0.5) * cw, (cell.y + 0.5) * ch};
                               },
                               cw, ch};
  // The clip holds thick segments, wings and the flight inside the rounded corners. It is lifted
  // before the border is drawn.
  cr->save();
  ui::roundedRectangle(cr, 0, 0, width, height, ui::CornerRadii::all(14));
  cr->clip();
  paintCaterpillarAndFood(cr, rules_, departure_, area, cells, cells.side());
  cr->restore();

  // Inset by half the line width, so the whole 1.5 wide border lies inside the widget; the radius
  // shrinks by the same amount.
  ui::roundedRectangle(cr, 0.75, 0.75, width - 1.5, height - 1.5, ui::CornerRadii::all(14 - 0.75));
  ui::setSource(cr, ui::withOpacity(0xFFF4C95D, 0.3));
  cr->set_line_width(1.5);
  cr->stroke();
}

void CaterpillarDominionPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double width, double height) const {
  ui::setSource(cr, 0xFF071A20);
  cr->rectangle(0, 0, width, height);
  cr->fill();
  const FieldRect garden = CaterpillarGridDimensions::gardenRect(width, height, rules_.columns(), rules_.rows());
  // With no room for a garden, the plain background stays.
  if (garden.empty()) return;
  // Serves for both axes, so it relies on gardenRect keeping the grid's proportions.
  const double cell = garden.width / rules_.columns();

  ui::roundedRectangle(cr, garden.x, garden.y, garden.width, garden.height, ui::CornerRadii::all(5));
  ui::setSource(cr, 0xFF0D2930);
  cr->fill();
  gridLines(cr, garden, rules_.columns(), rules_.rows(), 0.6, 0x146FC4A9);

  // Holds garden by reference, which is fine as long as cells is used within this call.
  const CaterpillarCells cells{[&garden, cell](const CaterpillarCell& at) {
                                 return CaterpillarPoint{garden.x + (at.x + 0.5) * cell, garden.y + (at.y + 0.5) * cell};
                               },
                               cell, cell};
  cr->save();
  ui::roundedRectangle(cr, garden.x, garden.y, garden.width, garden.height, ui::CornerRadii::all(5));
  cr->clip();
  paintCaterpillarAndFood(cr, rules_, departure_, garden, cells, cell);
  cr->restore();

  ui::roundedRectangle(cr, garden.x, garden.y, garden.width, garden.height, ui::CornerRadii::all(5));
  ui::setSource(cr, 0x888FC6A8);
  cr->set_line_width(1);
  cr->stroke();
}

CaterpillarPoint CaterpillarButterflyPainter::position(int i, double w, double h) const {
  // Leaves 24 free at each end of an edge, and does not go negative in a tiny area.
  const double W = std::max(w - 48, 0.0), H = std::max(h - 48, 0.0), v = loop_;
  // Each butterfly follows one edge, some forwards with v and others backwards with 1 - v. With w
  // 648, W is 600 and the first one moves from x 96 at loop 0 to x 396 at loop 0.5. Loop 1 gives
  // the same places as loop 0, so the repeat shows no jump.
  const CaterpillarPoint home[kButterflies] = {
      {24 + W * fraction(0.12 + v), 12},
      {24 + W * fraction(0.55 + (1 - v)), h - 12},
      {12, 24 + H * fraction(0.28 + v)},
      {w - 12, 24 + H * fraction(0.72 + (1 - v))},
      {24 + W * fraction(0.9 + (1 - v)), 12},
      {24 + W * fraction(0.42 + v), h - 12},
  };
  if (!departure_) return home[i];

  // Without a body they gather at the centre instead of the head.
  CaterpillarPoint head{w / 2, h / 2};
  if (!rules_.body().empty()) {
    const FieldRect garden = CaterpillarGridDimensions::gardenRect(w, h, rules_.columns(), rules_.rows());
    const double cell = rules_.columns() > 0 ? garden.width / rules_.columns() : 0;
    head = {garden.x + (rules_.body().front().x + 0.5) * cell, garden.y + (rules_.body().front().y + 0.5) * cell};
  }
  // Each starts 0.025 of the flight after the one before, yet all end together. Number 4 waits
  // until 0.1, and at 0.55 it is halfway: 0.45 / 0.9.
  const double p = clamp01((*departure_ - 0.025 * i) / (1 - 0.025 * i));
  const double toward = ui::easeOutCubic(clamp01(p / 0.35));
  // The sine makes the circle open from nothing and close again, so the flight leaves the home
  // position without a leap.
  const double radius = std::min(0.12 * std::min(W, H), 44.0) * std::sin(pi * p);
  // Two turns per flight, with neighbours 60 degrees apart.
  const double angle = 4 * pi * p + i * pi / 3;
  // The climb begins at p 0.3, while the gathering is still ending, and goes 160 beyond the height
  // to clear the top edge.
  const double rise = (h + 160) * ui::easeInCubic(clamp01((p - 0.3) / 0.7));
  return {home[i].x + (head.x - home[i].x) * toward + radius * std::cos(angle),
          home[i].y + (head.y - home[i].y) * toward + radius * std::sin(angle) - rise};
}

void CaterpillarButterflyPainter::paint(const Cairo::RefPtr<Cairo::Context>& cr, double w, double h) const {
  if (departure_ && *departure_ >= 1) return;
  static constexpr ui::Argb kColours[3] = {0xFF93BBF3, 0xFFE8BC7A, 0xFFBC9BDA};
  const double d = departure_.value_or(0);
  cr->save();
  cr->rectangle(0, 0, w, h);
  cr->clip();
  for (int i = 0; i < kButterflies; ++i) {
    const CaterpillarPoint at = position(i, w, h);
    double turn = i % 2 == 0 ? 0.25 : -0.35;
    if (departure_) turn += 0.45 * std::sin(4 * pi * d + i);
    // Nine whole sine periods fit one loop, so the wings also match where it repeats. In a
    // departure d keeps them beating even if the loop stands still.
    const double flap = std::abs(std::sin(1.3 * i + (loop_ + 0.5 * d) * 2 * pi * 9));
    const double e = 3.5 + 1.8 * flap;
    cr->save();
    cr->translate(at.x, at.y);
    cr->rotate(turn);
    ui::setSource(cr, ui::withOpacity(kColours[i % 3], departure_ ? 0.55 : 0.85));
    // The upper wings widen with the flap and overlap slightly in the middle: with e 4 the left
    // one runs from -6.1 to 0.5.
    ellipse(cr, -0.7 * e - 0.825 * e, -6.5, -0.7 * e + 0.825 * e, 2.5);
    ellipse(cr, 0.7 * e - 0.825 * e, -6.5, 0.7 * e + 0.825 * e, 2.5);
    ellipse(cr, -5, 1, -1, 6);
    ellipse(cr, 1, 1, 5, 6);
    // One fill for the four wings, so the translucent colour does not darken where they overlap.
    cr->fill();
    cr->move_to(0, -4);
    cr->line_to(0, 5);
    ui::setSource(cr, 0xFFEFDFB5);
    cr->set_line_width(1.3);
    cr->stroke();
    cr->restore();
  }
  cr->restore();
}

}  // namespace diro::games
