#pragma once

// What counts as a word in the study workspace, and the text measures its limits use.
//
// The study word is the ASCII pattern [A-Za-z]+(?:[’'-][A-Za-z]+)*: runs of ASCII letters,
// optionally joined by a right single quotation mark (U+2019), an apostrophe or a hyphen. The
// concordance, the resource search, the lexicon gloss match and verse segmentation use it.
// The personal study client's keywords and Codex windows use the Unicode form instead:
// [\p{L}\p{N}_]+(?:[’'-][\p{L}\p{N}_]+)*.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace diro::study {

// A word's place in a UTF-8 text, in bytes.
struct WordSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string_view in(std::string_view text) const { return text.substr(start, end - start); }
};

// The ASCII study words of `text`, in order.
std::vector<WordSpan> studyWords(std::string_view text);
// The distinct ASCII study words of `text`, in order of first appearance.
std::vector<std::string> distinctStudyWords(std::string_view text);
bool hasStudyWord(std::string_view text);

// The Unicode study words of `text` (runs of letters, numbers and "_" joined by single ’ ' or -),
// in order, as byte spans.
std::vector<WordSpan> unicodeStudyWords(std::string_view text);

// Unicode white space (and the byte-order mark) removed from both ends.
std::string_view trimmed(std::string_view text);
// The root-locale Unicode lower-case mapping.
std::string lowered(std::string_view text);
// The end of the run of white space (what trimmed() removes) that begins at byte `at`; `at`
// itself when none begins there.
std::size_t whiteSpaceEnd(std::string_view text, std::size_t at);
// The trimmed text as a string of its own.
inline std::string trimmedText(std::string_view text) { return std::string(trimmed(text)); }
// Empty once trimmed.
inline bool isBlank(std::string_view text) { return trimmed(text).empty(); }
// Trimmed, then lower-cased.
std::string normalizedQuery(std::string_view text);
// Length in UTF-16 code units.
int utf16Units(std::string_view text);
// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isStrictUtf8(std::string_view bytes);

}  // namespace diro::study
