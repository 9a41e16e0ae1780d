#pragma once

// Trimming as the messenger's texts need it: white space as Unicode defines it (ASCII spaces,
// no-break and ideographic spaces, line and paragraph separators) and the byte order mark.

#include <string_view>

namespace diro::messenger::detail {

std::string_view trimmedView(std::string_view text);
inline bool isBlank(std::string_view text) { return trimmedView(text).empty(); }

}  // namespace diro::messenger::detail
