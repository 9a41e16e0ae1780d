/*
 * Reads typed values out of JSON objects and throws a FormatError when the type is wrong. The
 * readers look keys up with at(), which throws the JSON library's own exception for a missing key,
 * so callers check the key set first.
 */
#include "shop_json.h"

#include <diro/platform/errors.h>

#include <limits>

namespace diro::shopping::detail {

bool hasExactKeys(const OrderedJson& object, std::initializer_list<std::string_view> keys) {
  // Equal sizes plus the presence of each listed key rule out extras, provided the list itself has
  // no duplicates.
  if (!object.is_object() || object.size() != keys.size()) return false;
  for (std::string_view key : keys) {
    if (!object.contains(key)) return false;
  }
  return true;
}

void requireExactKeys(const OrderedJson& object, std::string_view label,
                      std::initializer_list<std::string_view> keys) {
  if (!hasExactKeys(object, keys)) throw FormatError(std::string(label) + " has an invalid shape.");
}

// The reference points into the object and is valid only while that value lives unchanged.
const std::string& requiredString(const OrderedJson& object, std::string_view key) {
  const OrderedJson& value = object.at(std::string(key));
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    throw FormatError(std::string(key) + " must be a non-empty string.");
  }
  return value.get_ref<const std::string&>();
}

std::optional<std::string> optionalString(const OrderedJson& object, std::string_view key) {
  const OrderedJson& value = object.at(std::string(key));
  // Null is the one way to say "absent"; an empty string is an error.
  if (value.is_null()) return std::nullopt;
  if (!value.is_string() || value.get_ref<const std::string&>().empty()) {
    throw FormatError(std::string(key) + " must be null or a non-empty string.");
  }
  return value.get<std::string>();
}

long long requiredInt(const OrderedJson& object, std::string_view key) {
  const OrderedJson& value = object.at(std::string(key));
  // Unsigned values come first because they may exceed the signed range: 9223372036854775808
  // becomes 9223372036854775807. A value such as 3.0 is stored as floating point and is refused
  // below.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<long long>::max());
    return number > kMax ? std::numeric_limits<long long>::max() : static_cast<long long>(number);
  }
  if (!value.is_number_integer()) throw FormatError(std::string(key) + " must be an integer.");
  return value.get<long long>();
}

bool requiredBool(const OrderedJson& object, std::string_view key) {
  const OrderedJson& value = object.at(std::string(key));
  if (!value.is_boolean()) throw FormatError(std::string(key) + " must be a boolean.");
  return value.get<bool>();
}

// Returns its own argument, so a temporary must not be passed if the result is kept.
const OrderedJson& requiredObject(const OrderedJson& value, std::string_view label) {
  if (!value.is_object()) throw FormatError(std::string(label) + " must be an object.");
  return value;
}

std::string compact(const OrderedJson& value) {
  // Non-ASCII characters are written unescaped, and strict handling throws on invalid UTF-8
  // instead of replacing or dropping bytes.
  return value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
}

}  // namespace diro::shopping::detail
