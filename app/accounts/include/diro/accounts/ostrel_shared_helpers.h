#pragma once

// Small helpers shared across the application: an exact-members test for decoded JSON objects,
// a mapped join and a first-segment cut.

#include <diro/platform/json.h>

#include <set>
#include <string>
#include <string_view>

namespace diro::accounts {

// True when `map` is an object whose members are exactly `keys` (no more, no fewer, no other
// names).
bool ostrelHasExactKeys(const platform::Json& map, const std::set<std::string, std::less<>>& keys);

// The mapped texts in order with `delimiter` between consecutive items; an empty mapped text
// adds nothing, its delimiters are still written.
template <class Items, class Mapping>
std::string ostrelJoinMapped(const Items& items, Mapping mapping, std::string_view delimiter) {
  std::string joined;
  bool first = true;
  for (const auto& item : items) {
    if (!first) joined += delimiter;
    first = false;
    joined += mapping(item);
  }
  return joined;
}

// The text before the first `delimiter`, or all of it; ArgumentError naming "delimiter" when
// the delimiter is empty.
std::string ostrelFirstSegment(std::string_view text, std::string_view delimiter);

}  // namespace diro::accounts
