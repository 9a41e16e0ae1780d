#pragma once

// The arithmetic of the orbit canvas of shared files, free of the toolkit: who an orb is (its
// key, colour seed, size and label, the same for the same set of shares in any order), where it
// stands by default (every orb on an orbit of its own around the "Shared" sun, the first straight
// above it), how large the content square is, how the view is fitted and zoomed, and which orb a
// dragged one would be combined with.
//
// Offsets are relative to the centre of the content and unrotated; positions are in the content
// square, whose centre is (extent, extent), turned by the rotation angle.

#include <diro/cloud/vesh_library.h>
#include <diro/files/orb_canvas_geometry.h>

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace diro::cloud {

using files::DiroOrbPoint;
using files::DiroOrbViewTransform;

inline constexpr double kDiroVeshOrbDiameter = 112;
inline constexpr double kDiroVeshOrbMaxDiameter = 220;
// The label's room under the sphere of an orb's box.
inline constexpr double kDiroVeshOrbLabelRoom = 45;
inline constexpr double kDiroVeshSunDiameter = 110;
inline constexpr double kDiroVeshMinExtent = 160;
inline constexpr double kDiroVeshMinScale = 0.0001;
inline constexpr double kDiroVeshMaxScale = 3;
// A dragged orb is combined with one whose centre is nearer than this part of the two diameters.
inline constexpr double kDiroVeshCombineReach = 0.38;

struct DiroVeshOrbIdentity {
  // The share ids sorted by UTF-16 code units and joined with "|".
  std::string key;
  std::set<std::string> shareIds;
  // 0..359, from the key.
  int hueSeed = 0;
  // 112 x the square root of the number of shares, within 112..220.
  double diameter = kDiroVeshOrbDiameter;
  // The file name of a single share, else "<n> files together".
  std::string label;
  bool stacked = false;

  bool operator==(const DiroVeshOrbIdentity&) const = default;
};

DiroVeshOrbIdentity diroVeshOrbIdentity(const DiroVeshOrb& orb);

// Orb `index` of `count`: at index x 2pi / count - pi/2 on an orbit 132 + 112 x index out.
DiroOrbPoint diroVeshDefaultOffset(std::size_t index, std::size_t count);

// Where an orb of that offset stands in the content at `angle`.
DiroOrbPoint diroVeshPosition(DiroOrbPoint offset, double angle, double extent);

// Half the side of the content square: at least 160, and room for every orb with its label.
struct DiroVeshPlacedOrb {
  DiroOrbPoint offset;
  double diameter = kDiroVeshOrbDiameter;
};
double diroVeshExtent(const std::vector<DiroVeshPlacedOrb>& orbs);
// The view after the extent changed, showing every point where it was before.
DiroOrbViewTransform diroVeshKeepView(const DiroOrbViewTransform& view, double oldExtent, double newExtent);

// Zooming is files::DiroPanZoomViewport's, with kDiroVeshMaxScale as its largest scale.

// The whole content in a viewport of that size, centred, never shown larger than it is.
DiroOrbViewTransform diroVeshFitView(double width, double height, double extent);

// Among `positions` other than `dragged`, the nearest one to `point` closer than 0.38 x the sum
// of the two diameters; the earlier one on equal distances.
std::optional<std::size_t> diroVeshCombineTarget(DiroOrbPoint point, std::size_t dragged,
                                                 const std::vector<DiroOrbPoint>& positions,
                                                 const std::vector<double>& diameters);

}  // namespace diro::cloud
