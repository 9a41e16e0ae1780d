#pragma once

// The arithmetic of the orb canvas, free of the toolkit: where an orb stands by default (a
// spiral of widening orbits), how large the canvas is, how it is first fitted into its
// viewport, what part of it can be seen, where an orb is once the revolution turned it, which
// orb a dragged one lands on, the orbit paths with their moving arcs, and the centre
// artwork's geometry and wiggle.

#include <diro/files/file_orbs_store.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace diro::files {

struct DiroOrbPoint {
  double x = 0;
  double y = 0;
};

inline constexpr double kDiroOrbDefaultDiameter = 88;
inline constexpr double kDiroOrbCanvasMinimumSide = 404;
// The room kept around every orb's orbit, and beyond the viewport where orbs are still built.
inline constexpr double kDiroOrbCanvasMargin = 48;
inline constexpr double kDiroOrbCullMargin = 140;
inline constexpr double kDiroOrbMinScale = 0.0001;
inline constexpr double kDiroOrbMaxScale = 2.5;

// Orb `index` of `count` (at least 1) without a saved placement: on an orbit 132 + 112·index
// out, at index·2π/count above the right-hand side, 88 wide.
DiroOrbLayout diroDefaultOrbLayout(std::size_t index, std::size_t count);

// The distance of an orb's centre from the canvas centre.
double diroOrbOrbitRadius(const DiroOrbLayout& placement);

// The side of the square that holds every orb's orbit with its margin; at least 404.
double diroOrbCanvasSide(const std::vector<DiroOrbLayout>& placements);

// The viewport's transform: a point p of the canvas shows at p·scale + translation.
struct DiroOrbViewTransform {
  double translateX = 0;
  double translateY = 0;
  double scale = 1;
  bool operator==(const DiroOrbViewTransform&) const = default;
};

// The canvas is max(viewport, side) on each axis.
DiroOrbPoint diroOrbCanvasSize(double viewportWidth, double viewportHeight, double side);

// The first fit: the whole orbit system in view (never enlarged), the canvas centred.
DiroOrbViewTransform diroFitOrbCanvas(double viewportWidth, double viewportHeight, double side);

// The same content where it was on screen after the canvas changed size.
DiroOrbViewTransform diroKeepOrbCanvasCentre(const DiroOrbViewTransform& transform, DiroOrbPoint oldCanvasSize,
                                             DiroOrbPoint newCanvasSize);

// `transform` zoomed by `factor` about a point of the viewport, within 0.0001..maxScale.
DiroOrbViewTransform diroZoomOrbView(const DiroOrbViewTransform& transform, double factor, DiroOrbPoint focal,
                                     double maxScale = kDiroOrbMaxScale);

// Moves and zooms a canvas larger than its viewport (under fingers, the wheel, buttons): a point
// p of the canvas shows at p x scale + translation. Positions are in the viewport's pixels.
// The Dara canvases and the orbit canvas of shared files use it.
class DiroPanZoomViewport {
 public:
  explicit DiroPanZoomViewport(double maxScale = kDiroOrbMaxScale) : maxScale_(maxScale) {}

  const DiroOrbViewTransform& transform() const { return transform_; }
  void setTransform(const DiroOrbViewTransform& transform) { transform_ = transform; }
  double maxScale() const { return maxScale_; }

  void pan(double dx, double dy);
  // Zoomed by `factor` about `focal`, within 0.0001..maxScale; a factor that the limits cancel
  // changes nothing.
  void zoom(double factor, DiroOrbPoint focal);
  DiroOrbPoint toCanvas(DiroOrbPoint viewportPoint) const;
  DiroOrbPoint toViewport(DiroOrbPoint canvasPoint) const;

 private:
  DiroOrbViewTransform transform_;
  double maxScale_;
};

// The part of the canvas in view, grown by 140 on every side; a point inside satisfies
// left <= x < right and top <= y < bottom.
struct DiroOrbRegion {
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;
  bool contains(DiroOrbPoint point) const;
};
DiroOrbRegion diroOrbVisibleRegion(const DiroOrbViewTransform& transform, double viewportWidth,
                                   double viewportHeight);

// (dx, dy) turned by `angle` radians.
DiroOrbPoint diroRotated(double dx, double dy, double angle);
// The orb's centre on a canvas of the given size at revolution angle `angle`.
DiroOrbPoint diroOrbCentre(const DiroOrbLayout& placement, double angle, DiroOrbPoint canvasSize);

// The orb a dragged orb at `moved` lands on: among `others` (nullopt entries take no part),
// those whose centre lies closer than their diameter/2 + 16 to the moved one, the nearest, the
// earlier one on a tie. Positions are compared after turning both by `angle`.
std::optional<std::size_t> diroOrbDropTarget(const DiroOrbLayout& moved,
                                             const std::vector<std::optional<DiroOrbLayout>>& others, double angle);

// The orbit paths: a faint circle per orbit and a short arc that turns with the revolution.
inline constexpr double kDiroOrbitArcSweep = 0.28 * 3.14159265358979323846;

struct DiroOrbitPathLayout {
  double width = 0;
  double height = 0;
  DiroOrbPoint centre;
  struct Square {
    double left, top, side;
  };
  std::vector<Square> squares;
};

class DiroOrbitPathGeometry {
 public:
  explicit DiroOrbitPathGeometry(std::vector<double> radii) : radii_(std::move(radii)) {}
  const std::vector<double>& radii() const { return radii_; }
  // The squares around each orbit for this size, computed again only for another size.
  const DiroOrbitPathLayout& resolve(double width, double height);
  // How many layouts were computed: a canvas that only turns computes one.
  int layoutsMade() const { return layoutsMade_; }

 private:
  std::vector<double> radii_;
  std::optional<DiroOrbitPathLayout> layout_;
  int layoutsMade_ = 0;
};

// Where the arc of orbit `index` starts at revolution angle `angle`.
double diroOrbitArcStart(std::size_t index, double angle);
// Whether paths drawn for (radii, angle) must be drawn again for (nextRadii, nextAngle); a NaN
// radius always differs.
bool diroOrbitPathsDiffer(const std::vector<double>& radii, double angle, const std::vector<double>& nextRadii,
                          double nextAngle);

// The centre artwork drawn in a box of the given size.
struct DiroVezovArtwork {
  double width = 0;
  double height = 0;
  DiroOrbPoint centre;
  double radius = 0;
  DiroOrbPoint leftEye;
  DiroOrbPoint rightEye;
  // The smile: a quadratic curve from `smileStart` over `smileControl` to `smileEnd`.
  DiroOrbPoint smileStart;
  DiroOrbPoint smileControl;
  DiroOrbPoint smileEnd;
  DiroOrbPoint shineCentre;
  double shineRadius = 0;

  static DiroVezovArtwork forSize(double width, double height);
  // One artwork for the whole program, made again only for another size.
  static const DiroVezovArtwork& shared(double width, double height);
};

// The wiggle at value v (0..1) of its motion: a turn in radians and a scale, upright and at
// natural size at 0 and 1; a giggle wiggles faster and wider.
struct DiroVezovWiggle {
  double rotation = 0;
  double scale = 1;
};
DiroVezovWiggle diroVezovWiggle(double value, bool giggling);

}  // namespace diro::files
