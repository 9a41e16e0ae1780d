/*
 * Reads the altar level, its rings and the offering value from a JSON object, accepting them only
 * when each is a whole number in range and the level and rings agree. Every refusal raises the
 * same FormatError, so a caller gets complete progress or none.
 */
#include <diro/church/offering_progress.h>

#include <cmath>

namespace diro::church {
namespace {

// The largest integer up to which a double holds every whole number exactly.
constexpr double kMaxSafeInteger = 9007199254740991.0;

[[noreturn]] void unconfirmed() { throw FormatError("Offering progress was not confirmed."); }

std::int64_t whole(const platform::Json& map, const char* key) {
  auto found = map.find(key);
  if (found == map.end() || !found->is_number()) unconfirmed();
  if (found->is_number_integer()) {
    if (found->is_number_unsigned()) {
      // Compared while still unsigned, so a huge value cannot turn negative in the cast and slip
      // past.
      if (found->get<std::uint64_t>() > static_cast<std::uint64_t>(kMaxSafeInteger)) unconfirmed();
      return static_cast<std::int64_t>(found->get<std::uint64_t>());
    }
    const std::int64_t value = found->get<std::int64_t>();
    if (value < 0 || value > static_cast<std::int64_t>(kMaxSafeInteger)) unconfirmed();
    return value;
  }
  const double value = found->get<double>();
  // A decimal such as 3.0 is accepted as 3, while 3.5 is refused.
  if (!std::isfinite(value) || value < 0 || value != std::trunc(value) || value > kMaxSafeInteger) {
    unconfirmed();
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace

DiroOfferingProgress DiroOfferingProgress::fromMap(const platform::Json& map) {
  if (!map.is_object()) unconfirmed();
  DiroOfferingProgress progress;
  progress.altarLevel = whole(map, "altarLevel");
  progress.altarRings = whole(map, "altarRings");
  progress.offeringValue = whole(map, "offeringValue");
  // At the highest level the rings must be 0.
  if (progress.altarLevel > kMaxAltarLevel || progress.altarRings >= kAltarRingsPerLevel ||
      (progress.altarLevel == kMaxAltarLevel && progress.altarRings > 0)) {
    unconfirmed();
  }
  return progress;
}

}  // namespace diro::church
