#pragma once

// JSON readers the fitness records share beyond the platform's strict ones.

#include <diro/platform/json.h>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace diro::wellbeing::detail {

// A JSON number truncated toward zero. Whole numbers beyond ±2^53 are refused (FormatError):
// such counts are not meaningful and would overflow the sums over a workout.
std::int64_t requireTruncated(const platform::OrderedJson& object, std::string_view key);
std::optional<std::int64_t> optionalTruncated(const platform::OrderedJson& object, std::string_view key);

// An array of strings, absent or null giving the empty set.
std::set<std::string> optionalStringSet(const platform::OrderedJson& object, std::string_view key);

// The set as a JSON array sorted by UTF-16 code units.
platform::OrderedJson sortedStringArray(const std::set<std::string>& values);

}  // namespace diro::wellbeing::detail
