#include <diro/platform/typing_assists.h>

#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>
#include <optional>
#include <string_view>

namespace diro::platform {
namespace {

// The code point that ends `text`, and where it starts; none for an empty or broken end.
std::optional<std::pair<gunichar, std::size_t>> lastCharacter(std::string_view text) {
  if (text.empty()) return std::nullopt;
  const char* start = text.data();
  const char* at = g_utf8_find_prev_char(start, start + text.size());
  if (!at) return std::nullopt;
  const gunichar c = g_utf8_get_char_validated(at, static_cast<gssize>(start + text.size() - at));
  if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) return std::nullopt;
  return std::pair{c, static_cast<std::size_t>(at - start)};
}

std::string utf8Of(gunichar c) {
  char bytes[6];
  return std::string(bytes, static_cast<std::size_t>(g_unichar_to_utf8(c, bytes)));
}

bool isLineBreak(gunichar c) { return c == '\n' || c == '\r' || c == 0x2028 || c == 0x2029; }

bool isClosingMark(gunichar c) {
  switch (c) {
    case '"': case '\'': case ')': case ']': case 0x201D: case 0x2019: case 0x00BB:
      return true;
    default:
      return false;
  }
}

bool endsSentence(gunichar c) { return c == '.' || c == '!' || c == '?' || c == 0x2026; }

// After these a quote opens.
bool opensQuote(std::string_view before) {
  const auto last = lastCharacter(before);
  if (!last) return true;
  const gunichar c = last->first;
  if (g_unichar_isspace(c)) return true;
  switch (c) {
    case '(': case '[': case '{': case 0x201C: case 0x2018: case 0x00AB: case 0x2014: case 0x2013:
      return true;
    default:
      return false;
  }
}

// The change from `oldValue` to `newValue` as one character typed before the caret: where it
// starts in `newValue`'s text (bytes) and the character; none for any other change.
std::optional<std::pair<std::size_t, gunichar>> typedCharacter(const TextEditingValue& oldValue,
                                                               const TextEditingValue& newValue) {
  if (newValue.isComposing() || !newValue.selection.isValid() || !newValue.selection.isCollapsed()) {
    return std::nullopt;
  }
  const std::string& text = newValue.text;
  const std::size_t caret = byteOffsetOfUtf16(text, newValue.selection.extentOffset);
  // What follows the caret is what followed the change in the old text.
  const std::string_view after = std::string_view(text).substr(caret);
  const std::string_view old = oldValue.text;
  if (old.size() < after.size() || old.substr(old.size() - after.size()) != after) return std::nullopt;
  const std::string_view oldHead = old.substr(0, old.size() - after.size());
  const std::string_view newHead = std::string_view(text).substr(0, caret);
  // The new head is the old one's start and one character more: typed at the old caret, or
  // over the old selection (which then ran from there to the end of the old head). A deletion
  // can look the same, but the old selection tells them apart.
  const auto last = lastCharacter(newHead);
  if (!last) return std::nullopt;
  const std::string_view kept = newHead.substr(0, last->second);
  if (oldHead.substr(0, std::min(oldHead.size(), kept.size())) != kept) return std::nullopt;
  const TextSelection& was = oldValue.selection;
  if (was.isValid()) {
    if (was.start() != utf16Length(kept) || was.end() != utf16Length(oldHead)) return std::nullopt;
  } else if (oldHead.size() != kept.size()) {
    return std::nullopt;
  }
  return std::pair{last->second, last->first};
}

}  // namespace

bool sentenceStartsAfter(std::string_view before) {
  bool blank = false;
  while (auto last = lastCharacter(before)) {
    if (isLineBreak(last->first)) return true;
    if (!g_unichar_isspace(last->first)) break;
    blank = true;
    before = before.substr(0, last->second);
  }
  if (before.empty()) return true;
  if (!blank) return false;
  while (auto last = lastCharacter(before)) {
    if (!isClosingMark(last->first)) return endsSentence(last->first);
    before = before.substr(0, last->second);
  }
  return false;
}

TextEditingValue applyTypingAssists(const TypingAssists& assists, const TextEditingValue& oldValue,
                                    TextEditingValue newValue) {
  if (!assists.any()) return newValue;
  const auto typed = typedCharacter(oldValue, newValue);
  if (!typed) return newValue;
  auto [start, c] = *typed;
  const std::string_view text = newValue.text;
  const std::string_view before = text.substr(0, start);
  const std::size_t end = byteOffsetOfUtf16(text, newValue.selection.extentOffset);
  std::string replacement;
  if (assists.smartDashes && c == '-' && !before.empty() && before.back() == '-') {
    start -= 1;
    replacement = "\u2014";
  } else if (assists.smartQuotes && c == '"') {
    replacement = opensQuote(before) ? "\u201C" : "\u201D";
  } else if (assists.smartQuotes && c == '\'') {
    replacement = opensQuote(before) ? "\u2018" : "\u2019";
  } else if (assists.capitalizeSentences && g_unichar_islower(c) && sentenceStartsAfter(before)) {
    const gunichar capital = g_unichar_totitle(c);
    if (capital == c) return newValue;
    replacement = utf8Of(capital);
  } else {
    return newValue;
  }
  std::string next = std::string(text.substr(0, start)) + replacement;
  const int caret = utf16Length(next);
  next += text.substr(end);
  newValue.text = std::move(next);
  newValue.selection = TextSelection::collapsed(caret);
  return newValue;
}

}  // namespace diro::platform
