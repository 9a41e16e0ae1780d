#pragma once

// The strict checks every shop reader makes before a record's own rules: exact key sets and
// exact JSON types, each failing with a FormatError built from a label or key and a fixed tail.

#include <diro/platform/json.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace diro::shopping::detail {

using platform::OrderedJson;

// True when `object` is an object with exactly these keys (a null value counts as present).
bool hasExactKeys(const OrderedJson& object, std::initializer_list<std::string_view> keys);
// FormatError label + " has an invalid shape." unless hasExactKeys.
void requireExactKeys(const OrderedJson& object, std::string_view label,
                      std::initializer_list<std::string_view> keys);
const std::string& requiredString(const OrderedJson& object, std::string_view key);
std::optional<std::string> optionalString(const OrderedJson& object, std::string_view key);
// A JSON integer (never a number with a fraction or an exponent), saturated to 64 bits.
long long requiredInt(const OrderedJson& object, std::string_view key);
bool requiredBool(const OrderedJson& object, std::string_view key);
// FormatError label + " must be an object." unless `value` is one.
const OrderedJson& requiredObject(const OrderedJson& value, std::string_view label);

// The member whose name equals the string value: "Invalid <label>." when it is not a string,
// "Unsupported <label>." when no member has that name.
template <class Enum, std::size_t N>
Enum enumByName(const OrderedJson& object, std::string_view key, std::string_view label,
                const std::array<Enum, N>& members) {
  const OrderedJson& value = object.at(std::string(key));
  if (!value.is_string()) throw FormatError("Invalid " + std::string(label) + ".");
  const std::string& name = value.get_ref<const std::string&>();
  for (Enum member : members) {
    if (nameOf(member) == name) return member;
  }
  throw FormatError("Unsupported " + std::string(label) + ".");
}

// Compact UTF-8 JSON text.
std::string compact(const OrderedJson& value);

}  // namespace diro::shopping::detail
