#pragma once

// Small text rules the fitness records share.

#include <string>
#include <string_view>

namespace diro::wellbeing::detail {

// Empty once white space (ASCII and the Unicode spaces) is trimmed from both ends.
bool isBlank(std::string_view text);

// Orders UTF-8 texts as their UTF-16 code units compare ("choice 10" before "choice 2"; a
// character beyond U+FFFF before U+E000..U+FFFF).
bool utf16Less(std::string_view a, std::string_view b);

struct Utf16Less {
  bool operator()(const std::string& a, const std::string& b) const { return utf16Less(a, b); }
};

}  // namespace diro::wellbeing::detail
