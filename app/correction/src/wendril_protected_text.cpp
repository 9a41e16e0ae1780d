/*
 * Finds the stretches of UTF-16 text that corrections should treat as protected. One scan picks
 * out quoted and backticked literals, stepping from each closing delimiter to the next opening
 * one. A second entry point adds pattern matches for links, paths, identifiers and similar tokens,
 * then sorts everything by start and folds overlapping or touching spans together. Spans are
 * half-open offsets, with two flags telling whether each edge belongs to the span.
 */
#include <diro/correction/wendril_protected_text.h>

#include "wendril_pattern.h"

#include <algorithm>

namespace diro::correction {
namespace {

constexpr char16_t kQuote = u'"';
constexpr char16_t kBacktick = u'`';

// An odd number of backslashes stands right before `index`.
bool escaped(std::u16string_view text, std::size_t index) {
  // Counts back from `index`; pairs of backslashes cancel out, so a quote after two of them is not
  // escaped, while one after three is.
  std::size_t backslashes = 0;
  while (index > backslashes && text[index - backslashes - 1] == u'\\') ++backslashes;
  return backslashes % 2 == 1;
}

std::size_t runLength(std::u16string_view text, std::size_t at, char16_t unit) {
  std::size_t length = 0;
  while (at + length < text.size() && text[at + length] == unit) ++length;
  return length;
}

// Where the literal opened at `open` (with `openLength` delimiters) ends, after its closing
// run; npos when it is never closed.
std::size_t closingEnd(std::u16string_view text, std::size_t open, std::size_t openLength) {
  const char16_t delimiter = text[open];
  std::size_t at = open + openLength;
  while (at < text.size()) {
    if (text[at] != delimiter) {
      ++at;
      continue;
    }
    if (escaped(text, at)) {
      ++at;
      continue;
    }
    if (delimiter == kQuote) return at + 1;
    const std::size_t closeLength = runLength(text, at, kBacktick);
    // One or two opening backticks need a closing run of exactly that length, so a double run
    // inside a single-backtick literal is skipped whole. From three up, a longer run closes too:
    // three opened, four found, and the end lies after the fourth.
    if (closeLength == openLength || (openLength >= 3 && closeLength >= openLength)) return at + closeLength;
    at += closeLength;
  }
  return std::u16string_view::npos;
}

}  // namespace

std::vector<DiroWendrilProtectedSpan> DiroWendrilProtectedText::literals(std::u16string_view text) {
  std::vector<DiroWendrilProtectedSpan> spans;
  std::size_t at = 0;
  while (at < text.size()) {
    const char16_t unit = text[at];
    if ((unit != kQuote && unit != kBacktick) || escaped(text, at)) {
      ++at;
      continue;
    }
    const std::size_t openLength = unit == kQuote ? 1 : runLength(text, at, kBacktick);
    const std::size_t end = closingEnd(text, at, openLength);
    // An unclosed literal protects the rest of the text and ends the scan, as nothing after it can
    // be outside.
    if (end == std::u16string_view::npos) {
      spans.push_back({static_cast<int>(at), static_cast<int>(text.size()), false, true});
      break;
    }
    // In `say "hi" ok` the quote at 4 closes at 7, giving the span 4 to 8.
    spans.push_back({static_cast<int>(at), static_cast<int>(end), false, false});
    at = end;
  }
  return spans;
}

std::vector<DiroWendrilProtectedSpan> DiroWendrilProtectedText::all(std::u16string_view text) {
  // Alternatives beginning with a whitespace group take that character into the match, so in "see
  // /tmp" the span starts at 3, on the space.
  static const WendrilPattern tokens(
      "https?://[^\\s]+|www\\.[^\\s]+|[A-Za-z0-9._%+\\-]+@[A-Za-z0-9.\\-]+\\.[A-Za-z]{2,}"
      "|(?:^|\\s)(?:\\.\\.?/|~/|/|\\$|--?[A-Za-z]|[@#])[^\\s]+|(?:^|\\s)[^\\s]*[0-9_][^\\s]*"
      "|(?:^|\\s)[^\\s]*(?:::|->)[^\\s]*|(?:^|\\s)(?:lol|lmao|haha|hahaha|finna|ain't|y'all)(?=\\s|$|[.!?])",
      WendrilPattern::Case::ignored);
  static const WendrilPattern emphasis("\\b[A-Za-z]*([A-Za-z])\\1\\1[A-Za-z]*\\b", WendrilPattern::Case::ignored);
  // Case must count here: the lower-to-upper step is what tells "fooBar" from a plain word.
  static const WendrilPattern identifier("\\b[a-z]+[A-Z][A-Za-z]*\\b", WendrilPattern::Case::sensitive);

  std::vector<DiroWendrilProtectedSpan> spans = literals(text);
  for (const WendrilPattern* pattern : {&tokens, &emphasis, &identifier}) {
    for (const Utf16Match& match : pattern->allMatches(text)) spans.push_back({match.start, match.end, true, true});
  }
  // The merge below looks back at the last kept span alone, so it relies on ascending starts.
  std::stable_sort(spans.begin(), spans.end(),
                   [](const DiroWendrilProtectedSpan& a, const DiroWendrilProtectedSpan& b) { return a.start < b.start; });

  std::vector<DiroWendrilProtectedSpan> merged;
  for (const DiroWendrilProtectedSpan& span : spans) {
    if (merged.empty() || span.start > merged.back().end) {
      merged.push_back(span);
      continue;
    }
    DiroWendrilProtectedSpan& kept = merged.back();
    // A shared edge is included if either span includes it; otherwise the flag comes from the span
    // that reaches furthest.
    if (span.start == kept.start) kept.includesStart = kept.includesStart || span.includesStart;
    if (span.end > kept.end) {
      kept.end = span.end;
      kept.includesEnd = span.includesEnd;
    } else if (span.end == kept.end) {
      kept.includesEnd = kept.includesEnd || span.includesEnd;
    }
  }
  return merged;
}

}  // namespace diro::correction
