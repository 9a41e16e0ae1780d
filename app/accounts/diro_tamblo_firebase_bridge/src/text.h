#pragma once

// Small text steps shared by the bridge's sources.

#include <diro/platform/json.h>

#include <optional>
#include <string>
#include <string_view>

namespace diro::accounts::detail {

// Without leading and trailing white space: ASCII white space and the Unicode spaces a
// keyboard or a paste can put around a name (no-break, ideographic, line and paragraph
// separators, the byte order mark).
std::string trimmed(std::string_view text);
// The number of characters (code points) of UTF-8 text; of bytes when it is not UTF-8.
std::size_t characterCount(std::string_view text);
// ASCII letters lower-cased; every other byte kept.
std::string lowerAscii(std::string_view text);
// The body as JSON, or nothing when it is not JSON.
std::optional<platform::Json> parseJsonOrNothing(std::string_view body);
// The member when it is a non-empty string.
std::optional<std::string> nonEmptyString(const platform::Json& object, std::string_view key);

}  // namespace diro::accounts::detail
