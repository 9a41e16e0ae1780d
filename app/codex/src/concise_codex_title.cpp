/*
 * Turns the long title of a work into a short heading. White space is made regular, the text is
 * cut at the earliest strong separator, and a remainder that is still long is cut again at a
 * comma, at a phrase or after ten words. Each word left is then recased. Lengths and cut positions
 * are UTF-16 code units, while regex and string searches give byte offsets, so the helpers convert
 * between the two. Recasing has to come last, because the treatment of small words depends on
 * which word ends the title.
 */
#include <diro/codex/codex_records.h>
#include <diro/platform/pattern_cache.h>

#include "codex_text.h"
#include "utf16_units.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <string_view>

namespace diro::codex {

namespace {

using detail::firstUpper;
using detail::lowerCased;
using detail::trimmed;

// Strong separators, in the order they are tried; only each one's first match counts.
constexpr std::array<const char*, 15> kCutPatterns = {
    R"(\s*,?\s+or\s*,\s+)",
    R"(\s*:\s+)",
    R"(\s*;\s+)",
    R"(\s+grounded\s+upon\b)",
    R"(\s+tending\s+to\b)",
    R"(\s+begun\s+on\b)",
    R"(\s+preached\s+at\b)",
    R"(\s+delivered\s+at\b)",
    R"(\s+containing\b)",
    R"(\s+wherein\b)",
    R"(\s+whereunto\b)",
    R"(\s+shewing\b)",
    R"(\s+showing\b)",
    R"(\s+with\s+an?\s+(?:account|appendix|discourse)\b)",
    R"(\s*/\s*(?:by\b)?)",
};

// A separator that starts before unit 12 makes no cut: "Sermons: on Grace" matches the colon at 7
// and stays whole.
constexpr int kCutFrom = 12;
constexpr int kLongTitle = 72;
constexpr int kWordLimit = 10;

// Looked up with words already in lower case, so each entry must be lower case too.
const std::set<std::string>& smallWords() {
  static const std::set<std::string> words = {"a",  "an",   "and", "as", "at", "by",  "for", "from",
                                              "in", "of",   "on",  "or", "the", "to", "with"};
  return words;
}

int units(const std::string& text) { return detail::unitsBefore(text, text.size()); }

// The first `count` UTF-16 code units of `text`.
std::string firstUnits(const std::string& text, int count) {
  // A count past the end yields the whole text, because substr clamps it; the count must not be
  // negative.
  return detail::toUtf8(detail::toUtf16(text).substr(0, static_cast<std::size_t>(count)));
}

// The position (code units) of the first match, if any.
std::optional<int> firstMatch(const std::string& text, const std::regex& pattern) {
  std::smatch match;
  if (!std::regex_search(text, match, pattern)) return std::nullopt;
  // The match position is in bytes: in "é: x" the colon is at byte 2 but at unit 1.
  return detail::unitsBefore(text, static_cast<std::size_t>(match.position(0)));
}

std::vector<std::string> splitAtSpaces(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true) {
    // Two adjacent spaces give an empty word, and empty text gives one empty word, so the result
    // has at least one element.
    std::size_t space = text.find(' ', start);
    words.push_back(text.substr(start, space == std::string::npos ? space : space - start));
    if (space == std::string::npos) return words;
    start = space + 1;
  }
}

// Drops a trailing run of spaces, commas, semicolons, colons, full stops and dashes.
std::string withoutTrailingPunctuation(std::string text) {
  static const std::array<std::string_view, 7> marks = {",", ";", ":", ".", "-", "\u2013", "\u2014"};
  bool dropped = true;
  while (dropped && !text.empty()) {
    dropped = false;
    if (std::isspace(static_cast<unsigned char>(text.back()))) {
      text.pop_back();
      dropped = true;
      continue;
    }
    // The two long dashes take three bytes each in UTF-8, so whole marks are compared, not single
    // characters.
    for (std::string_view mark : marks) {
      if (text.size() >= mark.size() && text.compare(text.size() - mark.size(), mark.size(), mark) == 0) {
        text.resize(text.size() - mark.size());
        dropped = true;
        break;
      }
    }
  }
  return text;
}

std::string rewritten(const std::string& word, std::size_t position, std::size_t count) {
  const bool hasDigit = std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
  const bool roman = std::all_of(word.begin(), word.end(), [](char c) { return std::string_view("IVXLCDM").find(c) != std::string_view::npos; });
  if (word.empty() || hasDigit || roman) return word;
  std::string lower = lowerCased(word);
  if (lower == "sinne") lower = "sin";
  // The first and last words are capitalised even when small: "THE ART OF DYING" becomes "The Art
  // of Dying".
  if (position > 0 && position + 1 < count && smallWords().count(lower)) return lower;
  return firstUpper(lower);
}

}  // namespace

std::string conciseCodexTitle(const std::string& source) {
  static const std::regex spaceBeforeMark(R"(\s+([,.;:!?]))");
  static const std::regex phrase(R"(\s+(?:from|for|to|by)\s+the\b)", std::regex::ECMAScript | std::regex::icase);

  // Runs of white space are one space before any pattern sees the text, so that no match is
  // longer than a few characters (a pattern recurses once per character it matches).
  std::string text = detail::collapsedWhitespace(source, " ");
  text = trimmed(std::regex_replace(text, spaceBeforeMark, "$1"));
  if (text.empty()) return "Untitled Work";

  int end = units(text);
  for (const char* pattern : kCutPatterns) {
    std::optional<int> at = firstMatch(text, platform::diroPattern(pattern, false, false));
    // Each pattern searches the uncut text and the smallest position wins: in "A Treatise of
    // Prayer; wherein is shewn" the semicolon at 20 beats "wherein" at 21.
    if (at && *at >= kCutFrom && *at < end) end = *at;
  }
  text = trimmed(firstUnits(text, end));

  if (units(text) > kLongTitle) {
    std::size_t commaByte = text.find(',');
    std::optional<int> comma;
    if (commaByte != std::string::npos) comma = detail::unitsBefore(text, commaByte);
    std::optional<int> matched = firstMatch(text, phrase);
    std::vector<std::string> words = splitAtSpaces(text);
    // Only the first comma is considered. One at unit 10 is too early, so the phrase is tried
    // next, and the word limit applies only when both fail.
    if (comma && *comma >= 24 && *comma <= kLongTitle) {
      text = firstUnits(text, *comma);
    } else if (matched && *matched >= 24 && *matched <= 82) {
      text = firstUnits(text, *matched);
    } else if (words.size() > kWordLimit) {
      text.clear();
      for (int i = 0; i < kWordLimit; ++i) text += (i ? " " : "") + words[i];
    }
  }

  std::vector<std::string> words = splitAtSpaces(trimmed(withoutTrailingPunctuation(text)));
  std::string title;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i) title += ' ';
    title += rewritten(words[i], i, words.size());
  }
  return title;
}

}  // namespace diro::codex
