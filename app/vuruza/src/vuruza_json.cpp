/*
 * Looks up members of JSON objects and converts them, answering a missing or wrong value with
 * null, an empty optional or a FormatError.
 */
#include "vuruza_json.h"

#include "vuruza_text.h"

#include <diro/platform/errors.h>

#include <cmath>

namespace diro::vuruza::detail {

// The pointer leads into object itself, so it holds only while object lives unchanged. A value
// that is not an object gives null too, which lets callers look up members before checking the
// kind.
const OrderedJson* member(const OrderedJson& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

bool absentOrNull(const OrderedJson* value) { return value == nullptr || value->is_null(); }

std::string text(const OrderedJson& object, std::string_view key, bool empty) {
  const OrderedJson* value = member(object, key);
  if (value == nullptr || !value->is_string() ||
      (!empty && isBlank(value->get_ref<const std::string&>()))) {
    throw FormatError("Invalid Vuruza " + std::string(key) + ".");
  }
  return value->get<std::string>();
}

std::optional<double> money(const OrderedJson* value) {
  if (absentOrNull(value)) return std::nullopt;
  if (value->is_number()) {
    double number = value->get<double>();
    if (std::isfinite(number) && number >= 0) return number;
  }
  throw FormatError("Invalid Vuruza cost estimate.");
}

std::optional<std::int64_t> integer(const OrderedJson* value) {
  if (value == nullptr || !value->is_number_integer()) return std::nullopt;
  // Above INT64_MAX the conversion below would turn the number negative, so 9223372036854775808
  // gives none.
  if (value->is_number_unsigned() &&
      value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    return std::nullopt;
  }
  return value->get<std::int64_t>();
}

std::string compact(const OrderedJson& value) { return value.dump(); }

}  // namespace diro::vuruza::detail
