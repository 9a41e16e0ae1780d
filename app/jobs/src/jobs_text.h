#pragma once

// Text measures shared by the Jobs records: lengths in UTF-16 code units (what the limits
// count) and code points, both refusing malformed UTF-8. Surrounding white space is trimmed
// with platform::diroTrimmedText.

#include <diro/platform/json.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace diro::jobs::detail {

// UTF-16 code units of UTF-8 `text`; nothing when it is not valid UTF-8.
std::optional<std::size_t> utf16Length(std::string_view text);
// Code points of UTF-8 `text`; nothing when it is not valid UTF-8.
std::optional<std::size_t> codePoints(std::string_view text);

// The text under `key`: absent or null reads as "", a value that is not text or longer than
// `limit` UTF-16 units gives nothing.
std::optional<std::string> limitedText(const platform::Json& map, const char* key, std::size_t limit);

}  // namespace diro::jobs::detail
