#pragma once

// The small checks both report formats are written in: blank texts, lengths in UTF-16 units
// and objects that must have exactly a given set of members.

#include <diro/platform/json.h>

#include <initializer_list>
#include <string>
#include <string_view>

namespace diro::finance::detail {

// Empty once white space (as Unicode counts it, U+FEFF included) is trimmed from both ends.
bool isBlank(std::string_view text);
// A text of at most `limit` UTF-16 units that is not blank.
bool isFilledText(const platform::OrderedJson& value, int limit);
// A text of at most `limit` UTF-16 units, possibly empty.
bool isTextUpTo(const platform::OrderedJson& value, int limit);
// An object whose members are exactly `keys`.
bool hasExactly(const platform::OrderedJson& value, std::initializer_list<std::string_view> keys);

// A text the platform's ISO-8601 parser accepts.
bool parsesAsIsoDate(const platform::OrderedJson& value);
// The member `key` when it is a text, else the empty text.
std::string textOr(const platform::OrderedJson& object, std::string_view key);

}  // namespace diro::finance::detail
