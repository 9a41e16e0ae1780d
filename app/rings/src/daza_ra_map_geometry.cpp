/*
 * Converts between longitude and latitude in degrees and positions on a flat map, and finds the
 * country at a map point. The lookup first tries the markers of countries that have no shape,
 * measuring in map units. Only when no marker is within reach does it turn the point back into
 * degrees and test it against the shapes.
 */
#include <diro/rings/daza_ra_map_geometry.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

namespace diro::rings {

// On a 360 by 180 map, longitude 0 and latitude 0 land at (180, 90); y grows as latitude falls.
DazaRaMapPoint dazaRaProject(double longitude, double latitude, DazaRaMapSize size) {
  return {(longitude + 180) / 360 * size.width, (90 - latitude) / 180 * size.height};
}

DazaRaPoint dazaRaUnproject(DazaRaMapPoint point, DazaRaMapSize size) {
  return {point.x / size.width * 360 - 180, 90 - point.y / size.height * 180};
}

bool dazaRaPathContains(const DazaRaPath& path, DazaRaPoint point) {
  // Even-odd rule over all rings together: a point inside both an outer ring and a ring within it
  // flips twice and counts as outside, which is how holes work.
  bool inside = false;
  for (const std::vector<DazaRaPoint>& ring : path.rings) {
    const std::size_t n = ring.size();
    if (n < 3) continue;
    // Every ring is closed: the last point joins the first one.
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
      const DazaRaPoint& a = ring[i];
      const DazaRaPoint& b = ring[j];
      // The two strict comparisons differ only when the edge spans the point's y, so horizontal
      // edges are skipped and the division never has a zero divisor.
      if ((a.y > point.y) != (b.y > point.y) &&
          point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
        inside = !inside;
      }
    }
  }
  return inside;
}

std::optional<DazaRaCountry> dazaRaCountryAt(const std::vector<DazaRaCountry>& countries, DazaRaMapPoint point,
                                             const std::vector<DazaRaShape>& shapes, DazaRaMapSize size,
                                             double scale) {
  // The negated comparisons also turn away NaN.
  if (!(size.width > 0) || !(size.height > 0) || !std::isfinite(scale) || !(scale > 0)) return std::nullopt;
  std::map<std::string, const DazaRaCountry*> byCode;
  // With duplicate codes, emplace keeps the first country.
  for (const DazaRaCountry& country : countries) byCode.emplace(country.code, &country);
  std::set<std::string> shaped;
  for (const DazaRaShape& shape : shapes) shaped.insert(shape.code);

  // At scale 2 a marker reaches half as far in map units.
  const double reach = kDazaRaMarkerRadius / scale;
  const DazaRaCountry* nearest = nullptr;
  double nearestDistance = 0;
  for (const DazaRaCountry& country : countries) {
    if (shaped.count(country.code) > 0) continue;
    const DazaRaMapPoint centre = dazaRaProject(country.longitude, country.latitude, size);
    const double distance = std::hypot(point.x - centre.x, point.y - centre.y);
    // Strictly nearer only: on a tie the earlier country stays.
    if (distance < reach && (!nearest || distance < nearestDistance)) {
      nearest = &country;
      nearestDistance = distance;
    }
  }
  if (nearest) return *nearest;

  const DazaRaPoint place = dazaRaUnproject(point, size);
  for (const DazaRaShape& shape : shapes) {
    auto country = byCode.find(shape.code);
    if (country == byCode.end()) continue;
    if (dazaRaPathContains(shape.path, place)) return *country->second;
  }
  return std::nullopt;
}

}  // namespace diro::rings
