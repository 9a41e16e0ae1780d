#pragma once

// The JSON forms the finance app keeps values in. A copy is a deep copy that refuses what JSON
// cannot hold (a number that is not finite); the canonical text orders the members of every
// object by their keys in UTF-16 code units, so two values that differ only in member order
// have the same canonical text.

#include <diro/platform/json.h>

#include <string>
#include <string_view>

namespace diro::finance {

using platform::OrderedJson;

// The member `key` of `object`, or null when `object` is no object or has no such member:
// feed and report values are read without failing, and the rules test what they get.
const OrderedJson& zuVaderezuzMember(const OrderedJson& object, std::string_view key);

// FormatError "The value cannot be stored as JSON." for a value JSON cannot hold.
OrderedJson zuVaderezuzCopy(const OrderedJson& value);
// Compact JSON with the members of every object in ascending UTF-16 order of their keys.
std::string zuVaderezuzCanonical(const OrderedJson& value);
// True when both values have the same canonical text.
bool zuVaderezuzSame(const OrderedJson& a, const OrderedJson& b);
// True when `a` sorts before `b` by UTF-16 code units (UTF-8 byte order differs once a
// character outside the basic plane meets one from U+E000 to U+FFFF).
bool zuVaderezuzUtf16Less(const std::string& a, const std::string& b);

}  // namespace diro::finance
