#pragma once

// Text rules the Boost tools share: white space as Unicode defines it, lengths in UTF-16 code
// units, lower case as Unicode defines it.

#include <string>
#include <string_view>
#include <vector>

namespace diro::boost::detail {

std::string_view trimmed(std::string_view text);
inline bool isBlank(std::string_view text) { return trimmed(text).empty(); }
int utf16Units(std::string_view text);
std::string lowerCased(std::string_view text);
// The pieces between runs of white space, in order.
std::vector<std::string> splitAtWhiteSpace(std::string_view text);

}  // namespace diro::boost::detail
