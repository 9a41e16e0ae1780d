#pragma once

// The tools' answers and typed text are compared without surrounding white space.

#include <string>
#include <string_view>

namespace diro::devices::detail {

inline std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const std::size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kSpace) - first + 1));
}

}  // namespace diro::devices::detail
