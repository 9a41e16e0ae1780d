#pragma once

// How a Wordboard tile goes into a message: trimmed, finished as a sentence, put in place of
// the selection (and the spaces after it) with a space before it when it follows a word and
// one after it, the caret after that space.

#include <diro/platform/text_editing.h>

#include <string_view>

namespace diro::church {

struct DiroWordboardText {
  // The value to put back into the composer; `value` itself for a blank tile.
  static platform::TextEditingValue insert(const platform::TextEditingValue& value,
                                           std::string_view tile);
};

}  // namespace diro::church
