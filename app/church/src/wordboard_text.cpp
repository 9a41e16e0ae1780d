/*
 * Inserts a tile's text into an edited text as a sentence, replacing the selection, and puts the
 * caret after the space that follows. Positions count UTF-16 units, so the text is converted
 * before it is cut and converted back at the end.
 */
#include <diro/church/wordboard_text.h>

#include <diro/platform/text_helpers.h>
#include <diro/platform/utf16_text.h>

#include <glib.h>

#include <algorithm>

namespace diro::church {
namespace {

// Closing quotes and brackets may follow the mark that ends a sentence.
bool closesAfterSentence(char16_t unit) {
  return unit == u'\u201D' || unit == u'"' || unit == u'\'' || unit == u')' || unit == u']';
}

bool endsSentence(char16_t unit) {
  return unit == u'.' || unit == u'!' || unit == u'?' || unit == u'\u2026';
}

// Steps back over closing marks first, so a full stop inside a final quotation mark still counts.
// Text made only of closing marks does not.
bool endsLikeSentence(const std::u16string& text) {
  std::size_t end = text.size();
  while (end > 0 && closesAfterSentence(text[end - 1])) --end;
  return end > 0 && endsSentence(text[end - 1]);
}

}  // namespace

platform::TextEditingValue DiroWordboardText::insert(const platform::TextEditingValue& value,
                                                     std::string_view tile) {
  std::u16string word = platform::toUtf16(platform::diroTrimmedText(tile));
  if (word.empty()) return value;
  if (!endsLikeSentence(word)) word += u'.';

  const std::u16string text = platform::toUtf16(value.text);
  const int length = static_cast<int>(text.size());
  // Without a valid selection the tile goes at the end; otherwise both ends are clamped so that
  // substr stays within the text.
  int start = length;
  int end = length;
  if (value.selection.isValid()) {
    start = std::clamp(value.selection.start(), 0, length);
    end = std::clamp(value.selection.end(), 0, length);
  }
  while (end < length && text[static_cast<std::size_t>(end)] == u' ') ++end;

  // The insertion brings its own trailing space, so the spaces skipped above are replaced by it.
  // With "Hi there", the caret at 2 and the tile "Amen", the result is "Hi Amen. there" with the
  // caret at 9.
  std::u16string inserted;
  if (start > 0 && !g_unichar_isspace(text[static_cast<std::size_t>(start - 1)])) inserted += u' ';
  inserted += word;
  inserted += u' ';

  std::u16string result = text.substr(0, static_cast<std::size_t>(start));
  result += inserted;
  result += text.substr(static_cast<std::size_t>(end));
  const int caret = start + static_cast<int>(inserted.size());
  return platform::TextEditingValue{.text = platform::fromUtf16(result),
                                    .selection = platform::TextSelection::collapsed(caret),
                                    .composing = platform::TextRange::none()};
}

}  // namespace diro::church
