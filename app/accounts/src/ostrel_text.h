#pragma once

// How the assistant's clients measure the texts they check: lengths in UTF-16 code units, as
// text fields count them, and "visible characters" as a text that is not only white space.

#include "text.h"

#include <diro/platform/utf16_text.h>

#include <string_view>

namespace diro::accounts::detail {

inline bool hasVisibleCharacters(std::string_view text) { return !trimmed(text).empty(); }

inline int textLength(std::string_view text) { return platform::utf16Length(text); }

// A text of 1 to `limit` characters.
inline bool isBoundedText(std::string_view text, int limit) {
  const int length = textLength(text);
  return length >= 1 && length <= limit;
}

}  // namespace diro::accounts::detail
