/*
 * Finds the parts of a text that the correction rules must leave alone. Three scans (dialect
 * markers, quoted text and code, single tokens) each add raw spans without regard to the others,
 * so these may overlap. FromRaw then sorts and merges them, and the range queries depend on that
 * merged order for their binary search.
 */
#include "protected_spans.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "text_bytes.h"

namespace diro::wendril {
namespace {

// Writing in these dialects is left exactly as written: "fixing" it would be wrong.
constexpr std::array<std::string_view, 9> kDialectMarkers = {
    "he be ", "she be ", "they be ", "we be ", "you be ", "i be ", "finna ", "ain't ", "y'all "};

// Compared with a whole lowercased token, unlike the dialect markers, which are searched for
// anywhere in the text.
constexpr std::array<std::string_view, 7> kInformalWords = {"lol",   "lmao", "haha", "hahaha",
                                                            "finna", "ain't", "y'all"};

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// One marker is enough to protect the whole text, from offset 0 to its end.
void AddDialectSpan(const std::string& text, std::vector<ProtectedSpan>& spans) {
  const std::string lower = AsciiLowercase(text);
  for (std::string_view marker : kDialectMarkers) {
    if (Contains(lower, marker)) {
      spans.push_back({0, text.size()});
      return;
    }
  }
}

// Backslashes escape each other in pairs: a quote after one backslash is escaped, a quote after
// two is not.
bool OddBackslashesBefore(const std::string& text, std::size_t position) {
  std::size_t count = 0;
  while (position > count && text[position - count - 1] == '\\') ++count;
  return count % 2 == 1;
}

std::size_t RunLength(const std::string& text, std::size_t position, char c) {
  std::size_t end = position;
  while (end < text.size() && text[end] == c) ++end;
  return end - position;
}

// Where a quoted string or code span opened at `open` ends (one past its closing mark, or the
// end of the text when it is never closed).
std::size_t QuotedSpanEnd(const std::string& text, std::size_t open, std::size_t openLength) {
  const char mark = text[open];
  std::size_t j = open + openLength;
  while (j < text.size()) {
    // An escaped mark does not close the span, and neither does the other kind of mark.
    if (text[j] != mark || OddBackslashesBefore(text, j)) {
      ++j;
      continue;
    }
    if (mark == '"') return j + 1;
    const std::size_t closeLength = RunLength(text, j, '`');
    // A run of one or two backticks is closed only by a run of the same length, so the single
    // backtick in "``a`b``" stays inside. An opening of three or more also accepts a longer
    // closing run.
    if (closeLength == openLength || (openLength >= 3 && closeLength >= openLength)) {
      return j + closeLength;
    }
    // The run is skipped as a whole; stepping by one byte would measure its tail as a shorter run
    // that might wrongly close the span.
    j += closeLength;
  }
  return text.size();
}

void AddQuotedSpans(const std::string& text, std::vector<ProtectedSpan>& spans) {
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if ((c != '`' && c != '"') || OddBackslashesBefore(text, i)) {
      ++i;
      continue;
    }
    const std::size_t openLength = c == '"' ? 1 : RunLength(text, i, '`');
    const std::size_t end = QuotedSpanEnd(text, i, openLength);
    spans.push_back({i, end});
    // Scanning resumes behind the span, so marks inside it open nothing. The end lies past the
    // opening mark even when the span is never closed, which keeps the loop moving.
    i = end;
  }
}

bool HasStretchedLetter(std::string_view lower) {
  for (std::size_t i = 2; i < lower.size(); ++i) {
    if (IsAsciiLetter(lower[i]) && lower[i] == lower[i - 1] && lower[i] == lower[i - 2]) return true;
  }
  return false;
}

// Expects a token of at least one byte, because the first and last bytes are read without a check;
// AddTokenSpans passes only such tokens.
bool IsTechnicalOrInformal(std::string_view token) {
  const std::string lower = AsciiLowercase(token);
  if (StartsWith(lower, "http://") || StartsWith(lower, "https://") || StartsWith(lower, "www.")) {
    return true;
  }
  // The full stop must come after the first "@"; one before it does not count.
  if (const std::size_t at = token.find('@'); at != std::string_view::npos &&
                                              token.find('.', at + 1) != std::string_view::npos) {
    return true;
  }
  if (StartsWith(token, "/") || StartsWith(token, "./") || StartsWith(token, "../") ||
      StartsWith(token, "~/")) {
    return true;
  }
  if (token.size() >= 2 && (token[0] == '$' || token[0] == '@' || token[0] == '#')) return true;
  if (StartsWith(token, "--") || (token.size() >= 2 && token[0] == '-' && IsAsciiLetter(token[1]))) {
    return true;
  }
  if (token.front() == '`' && token.back() == '`') return true;
  if (Contains(token, "::") || Contains(token, "->") || Contains(token, "_")) return true;
  // Two full stops anywhere are enough, so "1.2.3", "e.g." and "wait..." are all left as they are.
  if (std::count(token.begin(), token.end(), '.') >= 2) return true;
  // A lowercase start with a capital further on, as in "camelCase".
  if (IsAsciiLower(token[0]) &&
      std::any_of(token.begin() + 1, token.end(), [](char c) { return IsAsciiUpper(c); })) {
    return true;
  }
  if (std::find(kInformalWords.begin(), kInformalWords.end(), lower) != kInformalWords.end()) {
    return true;
  }
  if (HasStretchedLetter(lower)) return true;
  // The shortest match has four bytes, such as "v1.2".
  if (token.size() >= 4 && (token[0] == 'v' || token[0] == 'V') && IsAsciiDigit(token[1]) &&
      Contains(token, ".")) {
    return true;
  }
  // One byte outside ASCII protects the whole token, so "café" is never changed.
  return std::any_of(token.begin(), token.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

void AddTokenSpans(const std::string& text, std::vector<ProtectedSpan>& spans) {
  std::size_t i = 0;
  while (i < text.size()) {
    if (IsCSpace(text[i])) {
      ++i;
      continue;
    }
    // A token runs to the next white space, so punctuation attached to a word belongs to it and is
    // protected with it.
    std::size_t end = i;
    while (end < text.size() && !IsCSpace(text[end])) ++end;
    if (IsTechnicalOrInformal(std::string_view(text).substr(i, end - i))) spans.push_back({i, end});
    i = end;
  }
}

}  // namespace

ProtectedSpans ProtectedSpans::Find(const std::string& text) {
  std::vector<ProtectedSpan> spans;
  AddDialectSpan(text, spans);
  AddQuotedSpans(text, spans);
  AddTokenSpans(text, spans);
  return FromRaw(std::move(spans));
}

ProtectedSpans ProtectedSpans::FromRaw(std::vector<ProtectedSpan> spans) {
  std::sort(spans.begin(), spans.end(), [](const ProtectedSpan& a, const ProtectedSpan& b) {
    return a.start != b.start ? a.start < b.start : a.end < b.end;
  });
  ProtectedSpans merged;
  for (const ProtectedSpan& span : spans) {
    // Touching spans merge too: [0, 4) and [4, 6) become [0, 6). Taking the larger end matters
    // when a span lies inside the previous one, since its own end would shorten the result.
    if (!merged.spans_.empty() && span.start <= merged.spans_.back().end) {
      merged.spans_.back().end = std::max(merged.spans_.back().end, span.end);
    } else {
      merged.spans_.push_back(span);
    }
  }
  return merged;
}

// The merged spans are ascending in both start and end, so the first span that ends after
// `a` is the only one that can meet a range starting at `a`.
bool ProtectedSpans::MeetsRange(uint64_t a, uint64_t b) const {
  const auto first = std::partition_point(spans_.begin(), spans_.end(),
                                          [&](const ProtectedSpan& s) { return s.end <= a; });
  return first != spans_.end() && first->start < b;
}

bool ProtectedSpans::Covers(uint64_t p) const { return MeetsRange(p, p + 1); }

// The extra byte takes in the mark itself: for spaces at [4, 6) and a mark at 6 the range tested
// is [4, 7).
bool ProtectedSpans::MeetsRunBeforeMark(uint64_t s, uint64_t e) const { return MeetsRange(s, e + 1); }

}  // namespace diro::wendril
