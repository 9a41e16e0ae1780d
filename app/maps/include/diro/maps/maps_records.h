#pragma once

// Saved places and saved directions of the maps program, and the coordinate the tile map's
// route line is made of. Every record is a value: texts are held trimmed, numbers as doubles.
// fromJson() reads what the maps store keeps on disk and throws FormatError with one of the
// "Invalid ..." texts; toJson() writes the same objects back with their keys in file order.

#include <diro/platform/json.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace diro::maps {

struct DiroMapCoordinate {
  double latitude = 0;
  double longitude = 0;

  // The map projection reaches latitude 85.0511, not the poles.
  static constexpr double kMaxLatitude = 85.0511;

  // Finite, |latitude| <= 85.0511, |longitude| <= 180.
  bool isValid() const;
  // "lat,lon" with blanks allowed around either number; none unless exactly two decimal
  // numbers form a valid coordinate.
  static std::optional<DiroMapCoordinate> tryParse(std::string_view text);

  bool operator==(const DiroMapCoordinate& other) const {
    return latitude == other.latitude && longitude == other.longitude;
  }
};

struct DiroMapPlace {
  std::string name;     // 1 to 100 UTF-16 units
  std::string address;  // 0 to 200 units; empty: no address
  DiroMapCoordinate coordinate;

  static constexpr int kMaxName = 100;
  static constexpr int kMaxAddress = 200;

  static DiroMapPlace fromJson(const platform::Json& object);
  // "address" only when there is one.
  platform::OrderedJson toJson() const;

  bool operator==(const DiroMapPlace&) const = default;
};

struct DiroVuduvavionStep {
  std::string instruction;  // 1 to 500 units
  double distanceMeters = 0;

  bool operator==(const DiroVuduvavionStep&) const = default;
};

struct DiroVuduvavionRoute {
  double distanceMeters = 0;
  double durationSeconds = 0;
  std::vector<DiroMapCoordinate> path;    // 2 to 10,000 valid points
  std::vector<DiroVuduvavionStep> steps;  // at most 1,000

  static constexpr std::size_t kMinPath = 2;
  static constexpr std::size_t kMaxPath = 10000;
  static constexpr std::size_t kMaxSteps = 1000;

  bool operator==(const DiroVuduvavionRoute&) const = default;
};

struct DiroSavedDirections {
  std::string id;  // 1 to 128 units; the page uses the save time in microseconds
  std::string name;
  DiroMapPlace origin;
  DiroMapPlace destination;
  DiroVuduvavionRoute route;

  static constexpr int kMaxId = 128;

  static DiroSavedDirections fromJson(const platform::Json& object);
  platform::OrderedJson toJson() const;

  bool operator==(const DiroSavedDirections&) const = default;
};

// The outcome of a store operation: a user sentence only when not ok, the lists only when ok.
struct DiroMapsStoreResult {
  bool ok = false;
  std::optional<std::string> message;
  std::vector<DiroMapPlace> places;

  static DiroMapsStoreResult success(std::vector<DiroMapPlace> places);
  static DiroMapsStoreResult failure(std::string message);
};

struct DiroSavedDirectionsResult {
  bool ok = false;
  std::optional<std::string> message;
  std::vector<DiroSavedDirections> directions;

  static DiroSavedDirectionsResult success(std::vector<DiroSavedDirections> directions);
  static DiroSavedDirectionsResult failure(std::string message);
};

// The text as the records hold it: without white space or byte-order marks at either end.
std::string diroMapsTrimmed(std::string_view text);

}  // namespace diro::maps

