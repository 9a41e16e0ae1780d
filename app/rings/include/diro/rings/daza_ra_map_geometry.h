#pragma once

// The geometry of the world-giving map: an equirectangular projection of the world shapes
// into a box of aspect 2:1 (one degree as long across as down), and the hit test that turns a
// tap into a country. Markers of the directory's countries that have no shape are tried first
// (4 screen pixels around their centre, so 4 / scale pixels of the unzoomed box); then the
// shapes of directory countries in file order, each a path filled by the even-odd rule.
//
//   std::optional<DazaRaCountry> hit =
//       dazaRaCountryAt(directory.countries(), {x, y}, shapes, {width, height}, scale);

#include <diro/rings/daza_ra_directory.h>

#include <optional>
#include <vector>

namespace diro::rings {

struct DazaRaMapSize {
  double width = 0;
  double height = 0;
};

// A point of the unzoomed map box, in pixels from its top-left corner.
struct DazaRaMapPoint {
  double x = 0;
  double y = 0;
};

// The radius of a marker (and of its hit area) on screen, in pixels, at every zoom.
inline constexpr double kDazaRaMarkerRadius = 4;
inline constexpr double kDazaRaMarkerDotRadius = 3;

DazaRaMapPoint dazaRaProject(double longitude, double latitude, DazaRaMapSize size);
// Longitude (x) and latitude (y) of a point of the box.
DazaRaPoint dazaRaUnproject(DazaRaMapPoint point, DazaRaMapSize size);

// Whether the path holds the point (in degrees) under the even-odd rule: inner rings are holes.
bool dazaRaPathContains(const DazaRaPath& path, DazaRaPoint point);

// The country at `point` of the unzoomed box of `size` at zoom `scale`; nothing for a box
// without area or a scale that is not a positive finite number.
std::optional<DazaRaCountry> dazaRaCountryAt(const std::vector<DazaRaCountry>& countries, DazaRaMapPoint point,
                                             const std::vector<DazaRaShape>& shapes, DazaRaMapSize size,
                                             double scale);

}  // namespace diro::rings
