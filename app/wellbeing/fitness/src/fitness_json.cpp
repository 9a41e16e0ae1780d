/*
 * Reads JSON members as whole numbers or string sets and writes sets back in a fixed order; the
 * optional readers test for a value first, then rely on the strict ones.
 */
#include "fitness_json.h"

#include "fitness_text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace diro::wellbeing::detail {
namespace {

constexpr double kLargestCount = 9007199254740992.0;  // 2^53

}  // namespace

std::int64_t requireTruncated(const platform::OrderedJson& object, std::string_view key) {
  const double value = std::trunc(platform::requireNumber(object, key));
  // Checked before the cast below, because converting an out-of-range double to an integer is
  // undefined. 2^53 itself still passes.
  if (!std::isfinite(value) || std::fabs(value) > kLargestCount) {
    throw FormatError("The member \"" + std::string(key) + "\" is out of range.");
  }
  const platform::OrderedJson& member = *object.find(key);
  // Integers are taken exactly; only fractions go through the double.
  if (member.is_number_integer()) return member.get<std::int64_t>();
  // Already truncated, so -2.7 arrives here as -2.0 and gives -2.
  return static_cast<std::int64_t>(value);
}

std::optional<std::int64_t> optionalTruncated(const platform::OrderedJson& object, std::string_view key) {
  if (!platform::hasValue(object, key)) return std::nullopt;
  return requireTruncated(object, key);
}

std::set<std::string> optionalStringSet(const platform::OrderedJson& object, std::string_view key) {
  if (!platform::hasValue(object, key)) return {};
  std::vector<std::string> items = platform::requireStringList(object, key);
  return {items.begin(), items.end()};
}

platform::OrderedJson sortedStringArray(const std::set<std::string>& values) {
  std::vector<std::string> sorted(values.begin(), values.end());
  // The set's byte order differs from UTF-16 order above U+FFFF: U+1F600 sorts after U+FF5E by
  // bytes but before it here, as its first unit is D83D.
  std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) { return utf16Less(a, b); });
  return platform::OrderedJson(sorted);
}

}  // namespace diro::wellbeing::detail
