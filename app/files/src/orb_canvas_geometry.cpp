/*
 * Does the arithmetic for a canvas of orbs placed around a centre: default placement, canvas size,
 * pan and zoom, culling, rotation, drop targets and the drawn orbit paths and artwork. Placements
 * are offsets from the canvas centre before the revolution; diroOrbCentre turns them by the angle
 * and shifts them into canvas coordinates. A view transform then maps canvas to viewport as point
 * * scale + translate, and the other functions rely on that order. Most of it is pure, while the
 * viewport, the path geometry and the shared artwork keep state between calls.
 */
#include <diro/files/orb_canvas_geometry.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace diro::files {

DiroOrbLayout diroDefaultOrbLayout(std::size_t index, std::size_t count) {
  // An empty count is treated as one, which avoids dividing by zero.
  const double n = static_cast<double>(std::max<std::size_t>(count, 1));
  // Orbs are spread evenly over a full turn, starting straight up because y grows downwards. Index
  // 1 of 4 has angle 0 and radius 244, so it lands at (244, 0).
  const double angle = static_cast<double>(index) * 2 * std::numbers::pi / n - std::numbers::pi / 2;
  const double radius = 132 + 112 * static_cast<double>(index);
  return DiroOrbLayout(radius * std::cos(angle), radius * std::sin(angle), kDiroOrbDefaultDiameter);
}

double diroOrbOrbitRadius(const DiroOrbLayout& placement) { return std::hypot(placement.dx(), placement.dy()); }

// The canvas is centred on the orbit centre, so the side is twice the farthest reach of an orb.
// Using the orbit radius instead of dx and dy keeps room for the orb at any angle of revolution.
double diroOrbCanvasSide(const std::vector<DiroOrbLayout>& placements) {
  double side = kDiroOrbCanvasMinimumSide;
  for (const DiroOrbLayout& placement : placements) {
    side = std::max(side, 2 * (diroOrbOrbitRadius(placement) + placement.diameter() / 2 + kDiroOrbCanvasMargin));
  }
  return side;
}

DiroOrbPoint diroOrbCanvasSize(double viewportWidth, double viewportHeight, double side) {
  return {std::max(viewportWidth, side), std::max(viewportHeight, side)};
}

// Shrinks to fit but never enlarges. A viewport of 800 by 600 with side 1200 has a canvas of 1200
// by 1200, scale 0.5 and translation (100, 0), which centres it.
DiroOrbViewTransform diroFitOrbCanvas(double viewportWidth, double viewportHeight, double side) {
  const DiroOrbPoint canvas = diroOrbCanvasSize(viewportWidth, viewportHeight, side);
  const double scale = std::min(1.0, std::min(viewportWidth, viewportHeight) / side);
  return {(viewportWidth - canvas.x * scale) / 2, (viewportHeight - canvas.y * scale) / 2, scale};
}

// Keeps the canvas centre at the same viewport point when the canvas is resized. Growing from 1000
// to 1200 wide at scale 0.5 shifts translateX by -50, which offsets the centre's move from 500 to
// 600.
DiroOrbViewTransform diroKeepOrbCanvasCentre(const DiroOrbViewTransform& transform, DiroOrbPoint oldCanvasSize,
                                             DiroOrbPoint newCanvasSize) {
  // A translation in canvas units, applied before the scale.
  const double shiftX = (oldCanvasSize.x - newCanvasSize.x) / 2;
  const double shiftY = (oldCanvasSize.y - newCanvasSize.y) / 2;
  return {transform.translateX + shiftX * transform.scale, transform.translateY + shiftY * transform.scale,
          transform.scale};
}

DiroOrbViewTransform diroZoomOrbView(const DiroOrbViewTransform& transform, double factor, DiroOrbPoint focal,
                                     double maxScale) {
  const double scale = std::clamp(transform.scale * factor, kDiroOrbMinScale, maxScale);
  if (scale == transform.scale) return transform;
  // The ratio really reached after clamping, not the requested factor; otherwise the view would
  // slide at the scale limits. With scale 1, translation 0, focal 100 and factor 2, the
  // translation becomes -100 and canvas point 100 stays under the focal point.
  const double applied = scale / transform.scale;
  return {focal.x - (focal.x - transform.translateX) * applied, focal.y - (focal.y - transform.translateY) * applied,
          scale};
}

void DiroPanZoomViewport::pan(double dx, double dy) {
  transform_.translateX += dx;
  transform_.translateY += dy;
}

void DiroPanZoomViewport::zoom(double factor, DiroOrbPoint focal) {
  transform_ = diroZoomOrbView(transform_, factor, focal, maxScale_);
}

// The inverse of toViewport, so the translation comes off before dividing. The scale must not be
// zero.
DiroOrbPoint DiroPanZoomViewport::toCanvas(DiroOrbPoint point) const {
  return {(point.x - transform_.translateX) / transform_.scale, (point.y - transform_.translateY) / transform_.scale};
}

DiroOrbPoint DiroPanZoomViewport::toViewport(DiroOrbPoint point) const {
  return {point.x * transform_.scale + transform_.translateX, point.y * transform_.scale + transform_.translateY};
}

// The left and top edges belong to the region, the right and bottom ones don't.
bool DiroOrbRegion::contains(DiroOrbPoint point) const {
  return left <= point.x && point.x < right && top <= point.y && point.y < bottom;
}

// Maps the viewport's corners back to the canvas and widens the result. The margin is in canvas
// units, so it covers more of the screen when zoomed in.
DiroOrbRegion diroOrbVisibleRegion(const DiroOrbViewTransform& transform, double viewportWidth,
                                   double viewportHeight) {
  const double left = -transform.translateX / transform.scale;
  const double top = -transform.translateY / transform.scale;
  return {left - kDiroOrbCullMargin, top - kDiroOrbCullMargin,
          left + viewportWidth / transform.scale + kDiroOrbCullMargin,
          top + viewportHeight / transform.scale + kDiroOrbCullMargin};
}

DiroOrbPoint diroRotated(double dx, double dy, double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  return {dx * c - dy * s, dx * s + dy * c};
}

DiroOrbPoint diroOrbCentre(const DiroOrbLayout& placement, double angle, DiroOrbPoint canvasSize) {
  DiroOrbPoint turned = diroRotated(placement.dx(), placement.dy(), angle);
  return {turned.x + canvasSize.x / 2, turned.y + canvasSize.y / 2};
}

// Returns an index into others, so empty entries are skipped but still hold their place. The
// nearest orb in reach wins and a tie goes to the earlier one. A target of diameter 100 is hit
// when the centres are less than 66 apart.
std::optional<std::size_t> diroOrbDropTarget(const DiroOrbLayout& moved,
                                             const std::vector<std::optional<DiroOrbLayout>>& others, double angle) {
  const DiroOrbPoint from = diroRotated(moved.dx(), moved.dy(), angle);
  std::optional<std::size_t> best;
  double bestDistance = 0;
  for (std::size_t i = 0; i < others.size(); ++i) {
    if (!others[i]) continue;
    const DiroOrbPoint to = diroRotated(others[i]->dx(), others[i]->dy(), angle);
    const double distance = std::hypot(from.x - to.x, from.y - to.y);
    if (distance >= others[i]->diameter() / 2 + 16) continue;
    if (!best || distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

// Remembers only the latest size. The reference points into that cache, so a call with another
// size changes what it refers to.
const DiroOrbitPathLayout& DiroOrbitPathGeometry::resolve(double width, double height) {
  if (layout_ && layout_->width == width && layout_->height == height) return *layout_;
  DiroOrbitPathLayout made{width, height, {width / 2, height / 2}, {}};
  made.squares.reserve(radii_.size());
  // The square enclosing an orbit circle, given by its top left corner and its side.
  for (double radius : radii_) made.squares.push_back({made.centre.x - radius, made.centre.y - radius, 2 * radius});
  layout_ = std::move(made);
  ++layoutsMade_;
  return *layout_;
}

double diroOrbitArcStart(std::size_t index, double angle) { return static_cast<double>(index + 1) * 0.7 + angle; }

bool diroOrbitPathsDiffer(const std::vector<double>& radii, double angle, const std::vector<double>& nextRadii,
                          double nextAngle) {
  if (radii.size() != nextRadii.size()) return true;
  for (std::size_t i = 0; i < radii.size(); ++i) {
    // NaN never equals itself, so a NaN radius always counts as changed.
    if (!(radii[i] == nextRadii[i])) return true;
  }
  return !(angle == nextAngle);
}

// Everything scales with the radius except the eyes' lift of one unit. At 100 by 80 the radius is
// 36.8 and the left eye sits at (38.96, 39).
DiroVezovArtwork DiroVezovArtwork::forSize(double width, double height) {
  DiroVezovArtwork art;
  art.width = width;
  art.height = height;
  art.centre = {width / 2, height / 2};
  art.radius = 0.46 * std::min(width, height);
  const DiroOrbPoint c = art.centre;
  const double r = art.radius;
  art.leftEye = {c.x - 0.3 * r, c.y - 1};
  art.rightEye = {c.x + 0.3 * r, c.y - 1};
  art.smileStart = {c.x - 0.3 * r, c.y + 0.2 * r};
  art.smileControl = {c.x, c.y + 0.5 * r};
  art.smileEnd = {c.x + 0.3 * r, c.y + 0.2 * r};
  art.shineCentre = {c.x - 0.36 * r, c.y - 0.42 * r};
  art.shineRadius = 0.13 * r;
  return art;
}

// One instance serves all callers: asking for a different size overwrites it, so an earlier
// reference then shows the new size.
const DiroVezovArtwork& DiroVezovArtwork::shared(double width, double height) {
  static DiroVezovArtwork art = forSize(width, height);
  if (art.width != width || art.height != height) art = forSize(width, height);
  return art;
}

// Both factors k are whole, so at value 0 and 1 the first number is at rest (up to rounding) and
// the second is 1. Halfway the second peaks at 1.08, or 1.18 when giggling.
DiroVezovWiggle diroVezovWiggle(double value, bool giggling) {
  const double k = giggling ? 8 : 5;
  const double a = giggling ? 0.16 : 0.08;
  const double s = giggling ? 0.18 : 0.08;
  return {std::sin(value * std::numbers::pi * k) * a, 1 + std::sin(value * std::numbers::pi) * s};
}

}  // namespace diro::files
