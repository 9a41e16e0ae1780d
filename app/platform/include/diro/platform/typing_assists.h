#pragma once

// What a writing field does to a character as it is typed, on top of what the user's keyboard
// already does: a capital at the start of a sentence, curly quotes for straight ones, a dash
// for two hyphens. Only one character typed at the caret is changed; pasted text, a word an
// input method commits whole, a pre-edit and changes made by code stay as they are.
//
//   TypingAssists assists{.capitalizeSentences = true, .smartQuotes = true};
//   value = applyTypingAssists(assists, before, proposed);  // "said \"hi" -> "said “Hi"

#include <diro/platform/text_editing.h>

namespace diro::platform {

struct TypingAssists {
  // A lower-case letter typed where a sentence starts becomes a capital: at the start of the
  // text or of a line, or after a full stop, question or exclamation mark or ellipsis (and any
  // closing quotes or brackets after it) followed by a blank.
  bool capitalizeSentences = false;
  // A straight double or single quote becomes an opening curly one (“ ‘) at the start of the
  // text, after a blank, an opening bracket, quote or dash, and a closing one (” ’) elsewhere,
  // so that an apostrophe inside a word is ’.
  bool smartQuotes = false;
  // A hyphen typed right after a hyphen turns the two into an em dash (—).
  bool smartDashes = false;

  bool any() const { return capitalizeSentences || smartQuotes || smartDashes; }
  bool operator==(const TypingAssists&) const = default;
};

// The value a field takes when the user changed `oldValue` to `newValue`: `newValue` itself
// unless it is one character typed at a collapsed caret that an assist changes; then that
// character replaced, with the caret after it.
TextEditingValue applyTypingAssists(const TypingAssists& assists, const TextEditingValue& oldValue,
                                    TextEditingValue newValue);

// Whether a sentence starts after `before` (the text up to the caret), as the capitals above
// mean it.
bool sentenceStartsAfter(std::string_view before);

}  // namespace diro::platform
