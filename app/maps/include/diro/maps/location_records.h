#pragma once

// The one definition of a location outcome and a position fix, shared by every program that
// reads the phone's position.

#include <diro/platform/iso_time.h>

#include <optional>
#include <string>

namespace diro::maps {

enum class DiroLocationStatus { ready, permissionDenied, unavailable, stale };
enum class DiroLocationSource { gps, cellTower };
enum class DiroLocationPermission { whileInUse };

struct DiroLocationFix {
  double latitude = 0;
  double longitude = 0;
  double accuracyMeters = 0;
  platform::UtcTime timestamp{};
  DiroLocationSource source = DiroLocationSource::gps;

  // Finite coordinates within the globe (the poles and the date line included) and a
  // non-negative accuracy.
  bool isValid() const;
  bool operator==(const DiroLocationFix&) const = default;
};

struct DiroLocationResult {
  DiroLocationStatus status = DiroLocationStatus::unavailable;
  // One sentence for the user; absent for a ready result.
  std::optional<std::string> message;
  // Present only when ready.
  std::optional<DiroLocationFix> fix;

  static DiroLocationResult ready(DiroLocationFix fix);
  static DiroLocationResult failed(DiroLocationStatus status, std::string message);
  bool operator==(const DiroLocationResult&) const = default;
};

namespace location_messages {
inline constexpr const char* kPermissionDenied = "Location access is off for this app.";
inline constexpr const char* kHardwareFailed = "GPS is temporarily unavailable.";
inline constexpr const char* kInvalidFix = "GPS returned an invalid fix.";
inline constexpr const char* kStale = "GPS fix is stale.";
inline constexpr const char* kNoPosition =
    "Location unavailable. GPS has no fix and cell-tower positioning could not resolve this area.";
}  // namespace location_messages

}  // namespace diro::maps
