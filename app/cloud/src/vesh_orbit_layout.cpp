/*
 * Computes the identity, size and place of orbs in a square view whose centre lies at (extent,
 * extent), and the view transforms that show it. Offsets are relative to that centre:
 * diroVeshExtent derives the half side from them, diroVeshPosition turns them into content
 * coordinates, and diroVeshKeepView makes up for a change of extent. The functions are pure and
 * keep nothing between calls.
 */
#include <diro/cloud/vesh_orbit_layout.h>

#include <diro/platform/utf16_text.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace diro::cloud {

DiroVeshOrbIdentity diroVeshOrbIdentity(const DiroVeshOrb& orb) {
  DiroVeshOrbIdentity identity;
  std::vector<std::string> ids;
  for (const DiroVeshShare& share : orb) {
    ids.push_back(share.shareId);
    identity.shareIds.insert(share.shareId);
  }
  // Sorting makes the key, and with it the hue, independent of the order of the shares in the orb.
  std::sort(ids.begin(), ids.end(), diroUtf16Before);
  for (const std::string& id : ids) {
    if (!identity.key.empty()) identity.key += "|";
    identity.key += id;
  }
  std::uint32_t h = 0;
  // The mask keeps 31 bits, so the hue seed is never negative. For the key "ab" this gives 97 * 31
  // + 98 = 3105, and 3105 % 360 = 225.
  for (char16_t unit : platform::toUtf16(identity.key)) h = (h * 31 + unit) & 0x7FFFFFFFu;
  identity.hueSeed = static_cast<int>(h % 360);
  const std::size_t n = orb.size();
  // The square root makes the area, not the diameter, grow with the number of files: four files
  // are twice as wide as one, up to the maximum.
  identity.diameter =
      std::clamp(kDiroVeshOrbDiameter * std::sqrt(static_cast<double>(n)), kDiroVeshOrbDiameter, kDiroVeshOrbMaxDiameter);
  identity.stacked = n > 1;
  identity.label = n == 1 ? orb.front().fileName : std::to_string(n) + " files together";
  return identity;
}

DiroOrbPoint diroVeshDefaultOffset(std::size_t index, std::size_t count) {
  // Index 0 starts at minus a quarter turn, so it lies at (0, -132). With a count of 4, index 1
  // has angle 0 and radius 244 and lies at (244, 0).
  const double angle = static_cast<double>(index) * 2 * std::numbers::pi / static_cast<double>(std::max<std::size_t>(1, count)) -
                       std::numbers::pi / 2;
  const double radius = 132 + 112 * static_cast<double>(index);
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

DiroOrbPoint diroVeshPosition(DiroOrbPoint offset, double angle, double extent) {
  const DiroOrbPoint turned = files::diroRotated(offset.x, offset.y, angle);
  return {extent + turned.x, extent + turned.y};
}

double diroVeshExtent(const std::vector<DiroVeshPlacedOrb>& orbs) {
  double extent = kDiroVeshMinExtent;
  for (const DiroVeshPlacedOrb& orb : orbs) {
    // The orb's far edge plus a margin has to fit: an orb of diameter 100 at (300, 400) needs 500
    // + 50 + 69 = 619.
    extent = std::max(extent, std::hypot(orb.offset.x, orb.offset.y) + orb.diameter / 2 + 69);
  }
  return extent;
}

DiroOrbViewTransform diroVeshKeepView(const DiroOrbViewTransform& view, double oldExtent, double newExtent) {
  // A translation of the content by (old - new), before the scale.
  const double shift = (oldExtent - newExtent) * view.scale;
  return {view.translateX + shift, view.translateY + shift, view.scale};
}

DiroOrbViewTransform diroVeshFitView(double width, double height, double extent) {
  // The whole square has to fit the shorter side, and it is never enlarged beyond 1. A view of 800
  // by 600 with extent 600 gives 600 / 1200 = 0.5, before the lower limit.
  const double scale = std::clamp(std::min(width, height) / (2 * extent), kDiroVeshMinScale, 1.0);
  return {width / 2 - extent * scale, height / 2 - extent * scale, scale};
}

std::optional<std::size_t> diroVeshCombineTarget(DiroOrbPoint point, std::size_t dragged,
                                                 const std::vector<DiroOrbPoint>& positions,
                                                 const std::vector<double>& diameters) {
  std::optional<std::size_t> best;
  if (dragged >= diameters.size()) return best;
  double bestDistance = 0;
  for (std::size_t j = 0; j < positions.size() && j < diameters.size(); ++j) {
    if (j == dragged) continue;
    const double distance = std::hypot(point.x - positions[j].x, point.y - positions[j].y);
    // The reach grows with both diameters. Among the orbs within reach the nearest wins, and on a
    // tie the lower index, because the test below is strict.
    if (distance >= kDiroVeshCombineReach * (diameters[dragged] + diameters[j])) continue;
    if (!best || distance < bestDistance) {
      best = j;
      bestDistance = distance;
    }
  }
  return best;
}

}  // namespace diro::cloud
