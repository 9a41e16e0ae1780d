/*
 * Checks a fix's numbers and builds location results, so that a ready one carries a fix and no
 * message, and a failed one the reverse.
 */
#include <diro/maps/location_records.h>

#include <cmath>

namespace diro::maps {

// The limits themselves are valid, and so is an accuracy of zero.
bool DiroLocationFix::isValid() const {
  return std::isfinite(latitude) && std::isfinite(longitude) && std::isfinite(accuracyMeters) &&
         std::abs(latitude) <= 90 && std::abs(longitude) <= 180 && accuracyMeters >= 0;
}

DiroLocationResult DiroLocationResult::ready(DiroLocationFix fix) {
  return {DiroLocationStatus::ready, std::nullopt, fix};
}

DiroLocationResult DiroLocationResult::failed(DiroLocationStatus status, std::string message) {
  return {status, std::move(message), std::nullopt};
}

}  // namespace diro::maps
