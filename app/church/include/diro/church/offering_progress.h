#pragma once

// The altar's state after an offering, as the backend confirms it.

#include <diro/platform/json.h>

#include <cstdint>

namespace diro::church {

struct DiroOfferingProgress {
  static constexpr std::int64_t kMaxAltarLevel = 10000;
  static constexpr std::int64_t kAltarRingsPerLevel = 1000000;

  std::int64_t altarLevel = 0;
  std::int64_t altarRings = 0;  // Rings toward the next level
  std::int64_t offeringValue = 0;

  // Each figure a finite whole number from 0 to 2^53 - 1; the level at most 10,000, the altar
  // Rings below 1,000,000 and none at the last level. FormatError "Offering progress was not
  // confirmed." otherwise.
  static DiroOfferingProgress fromMap(const platform::Json& map);

  bool operator==(const DiroOfferingProgress&) const = default;
};

}  // namespace diro::church
