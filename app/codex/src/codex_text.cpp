/*
 * Changes case through GLib and scans page text by hand, byte by byte. The scans look for ASCII
 * characters, whose bytes never occur inside a multi-byte UTF-8 character, so the offsets they
 * report do not split one. The heading and contents scans share hasWordAt for caseless matching,
 * and reported positions are byte offsets into the given text.
 */
#include "codex_text.h"

#include <glib.h>

#include <string_view>

namespace diro::codex::detail {

namespace {

// Takes ownership of a string allocated by GLib, which must go back through g_free.
std::string taken(char* text) {
  std::string result(text);
  g_free(text);
  return result;
}

}  // namespace

std::string lowerCased(const std::string& text) {
  return taken(g_utf8_strdown(text.c_str(), static_cast<gssize>(text.size())));
}

// The result may be longer than the input, since "ß" becomes "SS".
std::string upperCased(const std::string& text) {
  return taken(g_utf8_strup(text.c_str(), static_cast<gssize>(text.size())));
}

std::string firstUpper(const std::string& word) {
  if (word.empty()) return word;
  gunichar first = g_utf8_get_char_validated(word.c_str(), static_cast<gssize>(word.size()));
  // These two values mark invalid and incomplete UTF-8; such a word is returned unchanged, since
  // g_utf8_next_char needs valid input.
  if (first == static_cast<gunichar>(-1) || first == static_cast<gunichar>(-2)) return word;
  char buffer[6];
  std::string result(buffer, g_unichar_to_utf8(g_unichar_toupper(first), buffer));
  return result + std::string(g_utf8_next_char(word.c_str()));
}

std::string trimmed(const std::string& text) {
  auto begin = text.find_first_not_of(" \t\r\n\f\v");
  if (begin == std::string::npos) return "";
  auto end = text.find_last_not_of(" \t\r\n\f\v");
  return text.substr(begin, end - begin + 1);
}

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isRoman(char c) {
  switch (c) {
    case 'I': case 'V': case 'X': case 'L': case 'C': case 'D': case 'M':
    case 'i': case 'v': case 'x': case 'l': case 'c': case 'd': case 'm':
      return true;
    default:
      return false;
  }
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Whether `text` has `word` (lower-case ASCII) at `at`, in any case.
bool hasWordAt(const std::string& text, std::size_t at, std::string_view word) {
  // `at` must not exceed the size, or the subtraction wraps. The caller that adds 9 has first
  // matched the nine characters of "table of ".
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[at + i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return true;
}

// The end of the heading's label when a heading starts at line start `line`, else npos.
std::size_t headingLabelEnd(const std::string& text, std::size_t line, std::size_t& labelStart) {
  std::size_t at = line;
  while (at < text.size() && isBlank(text[at])) ++at;
  if (!hasWordAt(text, at, "chapter")) return std::string::npos;
  labelStart = at;
  at += 7;
  const std::size_t blanks = at;
  while (at < text.size() && isBlank(text[at])) ++at;
  // At least one blank must separate word and number, so "chapterIV" is no heading.
  if (at == blanks || at == text.size()) return std::string::npos;
  // Roman letters when the number starts with one, else digits; taken whole (a shorter
  // number would be followed by another of its letters, never by what ends a heading).
  bool (*numeral)(char) = isRoman(text[at]) ? isRoman : isDigit;
  const std::size_t number = at;
  while (at < text.size() && numeral(text[at])) ++at;
  if (at == number) return std::string::npos;
  // "chapter ideas" reads "id" as Roman letters and stops at "e", so it is refused here; "CHAPTER
  // IV." passes, with the label ending before the dot.
  if (at < text.size() && !isSpace(text[at]) && text[at] != '.' && text[at] != ':') return std::string::npos;
  return at;
}

}  // namespace

// Runs at the start and end are replaced too, not dropped: " a \n b" with "-" gives "-a-b".
std::string collapsedWhitespace(const std::string& text, const std::string& with) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    if (!isSpace(text[at])) {
      result += text[at++];
      continue;
    }
    while (at < text.size() && isSpace(text[at])) ++at;
    result += with;
  }
  return result;
}

std::vector<ChapterHeadingLine> chapterHeadingLines(const std::string& text, std::size_t limit) {
  std::vector<ChapterHeadingLine> found;
  // For "x\nCHAPTER IV. Home" the entry starts at 2, with the label "CHAPTER IV". "\r\n" counts as
  // two line ends, which adds an empty line that matches nothing and leaves the offsets right.
  for (std::size_t line = 0; line <= text.size() && found.size() < limit;) {
    std::size_t end = line;
    while (end < text.size() && !isLineEnd(text[end])) ++end;
    std::size_t labelStart = 0;
    if (std::size_t labelEnd = headingLabelEnd(text, line, labelStart); labelEnd != std::string::npos) {
      found.push_back({line, text.substr(labelStart, labelEnd - labelStart), text.substr(line, end - line)});
    }
    if (end == text.size()) break;
    line = end + 1;
  }
  return found;
}

bool hasContentsLine(const std::string& text) {
  auto contentsAt = [&text](std::size_t at) {
    return hasWordAt(text, at, "contents") && (at + 8 == text.size() || !isWordChar(text[at + 8]));
  };
  bool lineStarted = true;  // the text's start, or a line break since the last visible character
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (isSpace(text[at])) {
      lineStarted = lineStarted || isLineEnd(text[at]);
      continue;
    }
    if (lineStarted && (contentsAt(at) || (hasWordAt(text, at, "table of ") && contentsAt(at + 9)))) return true;
    // A visible character ends the chance until the next line break, so "The contents" does not
    // match.
    lineStarted = false;
  }
  return false;
}

std::vector<LineBreakRun> lineBreakRuns(const std::string& text) {
  std::vector<LineBreakRun> runs;
  auto breakAt = [&text](std::size_t at) -> std::size_t {  // the break's length at `at`, or 0
    if (at < text.size() && text[at] == '\n') return 1;
    // A "\r" without "\n" is no break here, unlike in isLineEnd.
    if (at + 1 < text.size() && text[at] == '\r' && text[at + 1] == '\n') return 2;
    return 0;
  };
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = at;
    while (end < text.size() && isBlank(text[end])) ++end;
    if (breakAt(end) == 0) {
      // No run starts anywhere in these blanks either: each would reach the same character.
      at = end + 1;
      continue;
    }
    while (std::size_t length = breakAt(end)) {
      end += length;
      while (end < text.size() && isBlank(text[end])) ++end;
    }
    // In "a \n\n b" the run starts at 1 and is 4 long, taking in the blanks on both sides.
    runs.push_back({at, end - at});
    at = end;
  }
  return runs;
}

}  // namespace diro::codex::detail
