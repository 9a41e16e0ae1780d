/*
 * Plain values that check nothing themselves: a places request yields places, an arrival request
 * pairs one with a fix, and a reward request carries only ids.
 */
#pragma once

// The records of the missions program that the mission location functions receive and build.

#include <diro/maps/native_adapter.h>

#include <optional>
#include <string>

namespace diro::maps {

struct DiroNativeMissionPlace {
  std::string id;
  std::string name;
  std::string address;
  // Empty means unknown, which differs from 0, a real coordinate; test before reading.
  std::optional<double> latitude;
  std::optional<double> longitude;
  std::optional<double> rating;
  bool operator==(const DiroNativeMissionPlace&) const = default;
};

struct DiroNativeMissionPlacesRequest {
  DiroNativeGpsFix fix;
  std::string placeType;
  std::optional<std::string> searchQuery;
  int maxResults = 3;
  double radiusMeters = 25000;
};

struct DiroNativeArrivalRequest {
  DiroNativeGpsFix fix;
  DiroNativeMissionPlace place;
  // The fix's accuracy uses up part of this: at 30 m accuracy, the place must lie within 90 m.
  double radiusMeters = 120;
  std::string missionId;
};

struct DiroNativeRewardRequest {
  std::string missionId;
  std::string placeId;
};

}  // namespace diro::maps
